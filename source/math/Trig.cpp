#include "math/Trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/TrigTables.h"

namespace posemath {

// Every function works the same way: reduce the argument exactly (or to
// about 2^-100), evaluate as an unevaluated sum of two doubles whose relative
// error is below 2^-61 (2^-37 of a float ulp), and round that sum once to
// float. A midpoint between two floats that close to the exact value would be
// a hard case needing a table of exceptions; there is none: over all floats
// the closest lies 2^-33.5 ulp away (acos; 2^-30.4 to 2^-31.9 for the others),
// and tests/trig_exhaustive.cpp checks every float against MPFR. Only + - * /
// and sqrt on double are used, without fused multiply-add, so every IEEE-754
// build gives the same bits.

namespace {

// hi + lo, with |lo| at most about one ulp of hi.
using Dd = trigtables::DoubleDouble;
using trigtables::AsinRow;

Dd neg(Dd a) {
    return {-a.hi, -a.lo};
}

// Exact sum, whatever the magnitudes (Knuth).
Dd twoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Exact sum when a's exponent is at least b's (Dekker).
Dd fastTwoSum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// Exact product without fused multiply-add: Veltkamp's split of each factor
// into 26-bit halves makes every partial product exact (Dekker).
Dd split(double a) {
    double c = 134217729.0 * a;  // 2^27 + 1
    double h = c - (c - a);
    return {h, a - h};
}

Dd twoProd(double a, double b) {
    double p = a * b;
    Dd x = split(a);
    Dd y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// Rounds hi + lo (hi the double nearest the sum) once to float. Rounding the
// sum to double first and then to float could round twice; rounding to odd at
// 53 bits keeps enough of lo for the second rounding to 24 bits (or fewer, for
// a subnormal float) to be the correct one.
float roundToFloat(Dd v) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v.hi);
    std::uint64_t even = (v.lo != 0) & ((bits & 1) == 0);
    std::uint64_t inwards = (v.lo > 0) != (v.hi > 0);
    bits += even - 2 * (even & inwards);
    return static_cast<float>(std::bit_cast<double>(bits));
}

float quietNaN() {
    return std::numeric_limits<float>::quiet_NaN();
}

// The tables come from MPFR, through tools/TrigTableGenerator.cpp.
constexpr const Dd& kPiOver64 = trigtables::piOver64;
constexpr const Dd& kPiOver2 = trigtables::piOver2;
constexpr const Dd& kPi = trigtables::pi;

// Bits of 1/(2 pi), word 0 the zeros in front of the binary point, so the
// window for the smallest reduced argument (2^-6) starts inside the table.
// 256 bits cover the largest float.
constexpr const auto& kInvTwoPi = trigtables::invTwoPi;

// x = (j + 128 n) pi/64 + t with |t| <= pi/128.
struct Reduced {
    unsigned j;
    Dd t;
};

// Payne-Hanek reduction, for any finite ax >= 2^-6 (used from 2^17 on).
// With ax = m 2^e (m an integer below 2^24), the bits of 1/(2 pi) above
// 2^-(e+1) only add whole turns, so the 128 bits after them, times m, give
// the fraction of a turn to 2^-104 (2^-101 in t). No float comes closer than
// 2^-35 to a multiple of pi/64 (a search over all floats), so t keeps a
// relative error below 2^-66.
Reduced reducePayneHanek(float ax) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(ax);
    std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    int e = static_cast<int>(bits >> 23) - 150;
    int first = e + 32;  // table bit index of the bit worth 2^-(e+1)
    const std::uint32_t* words = kInvTwoPi + (first >> 5);
    int s = first & 31;
    std::uint64_t w[4];
    for (int i = 0; i < 4; ++i) {
        std::uint64_t pair = (static_cast<std::uint64_t>(words[i]) << 32) | words[i + 1];
        w[i] = (pair >> (32 - s)) & 0xffffffffu;
    }
    // m times the window, modulo 2^128: the fraction of a turn in 32-bit limbs.
    std::uint64_t r[4];
    std::uint64_t carry = 0;
    for (int i = 3; i >= 0; --i) {
        std::uint64_t p = m * w[i] + carry;
        r[i] = p & 0xffffffffu;
        carry = p >> 32;
    }
    // The nearest multiple of pi/64 (top 7 bits, rounded), and the signed rest
    // in units of 2^-121 of pi/64: its top 64 bits, then the low 64.
    std::uint64_t j = (r[0] + 0x1000000u) >> 25;
    auto top = static_cast<std::int64_t>(((r[0] << 32) | r[1]) - (j << 57));
    std::uint64_t low = (r[2] << 32) | r[3];
    // Three pieces of at most 53 bits each convert exactly, and f is their
    // sum to about 2^-105 of itself.
    double a = static_cast<double>(top >> 11) * 0x1p-46;
    double b = static_cast<double>(static_cast<std::int64_t>(
                   static_cast<std::uint64_t>((top & 0x7ff) << 42) | (low >> 22))) *
               0x1p-99;
    double c = static_cast<double>(static_cast<std::int64_t>(low & 0x3fffff)) * 0x1p-121;
    Dd f = twoSum(a, b);
    f.lo += c;
    Dd p = twoProd(f.hi, kPiOver64.hi);
    Dd t = fastTwoSum(p.hi, p.lo + (f.hi * kPiOver64.lo + f.lo * kPiOver64.hi));
    return {static_cast<unsigned>(j & 127), t};
}

// Cody-Waite reduction for 2^-6 <= ax < 2^17, the range angles usually
// come from: k = round(ax 64/pi) has at most 22 bits, and pi/64 is split into
// C1 and C2 of 31 bits (so k C1 and k C2 are exact) and C3, their sum within
// 2^-124 of pi/64. ax - k C1 is exact too: both are multiples of 2^-35 and
// their difference is below 2^-5. The error left, under 2^-100, is below
// 2^-67 of t, as no float in this range comes closer than 2^-33 to a multiple
// of pi/64 (a search over all floats).
Reduced reduceCodyWaite(double ax) {
    constexpr double kC1 = 0x1.921fb544p-5;
    constexpr double kC2 = 0x1.0b4611a4p-39;
    constexpr double kC3 = 0x1.13198a2e03707p-70;
    // Adding and taking away 1.5 2^52 rounds to an integer.
    double k = (ax * 0x1.45f306dc9c883p+4 + 0x1.8p52) - 0x1.8p52;
    Dd h = twoSum(ax - k * kC1, -(k * kC2));
    Dd t = fastTwoSum(h.hi, h.lo - k * kC3);
    return {static_cast<unsigned>(static_cast<std::int64_t>(k)) & 127, t};
}

Reduced reduce(float ax) {
    // Below 2^-6 the argument is its own remainder, exactly.
    if (ax < 0x1p-6f) {
        return {0, {ax, 0.0}};
    }
    if (ax < 0x1p17f) {
        return reduceCodyWaite(ax);
    }
    return reducePayneHanek(ax);
}

// sin(j pi/64) for j = 0..32, as double-doubles.
constexpr const auto& kSinTable = trigtables::sinTable;

// sin(j pi/64 + t) = S cos t + C sin t = S + C t + S (cos t - 1) + C (sin t - t),
// S and C the table's sine and cosine of j pi/64. S + C t is formed as a
// double-double; the two corrections are under 2^-10.7 of the result (which
// is at least S/2 and at least t/2), so plain double leaves them an error near
// 2^-62 of it. Taylor terms to t^8 and t^9 leave out less than 2^-75 for
// |t| <= pi/128.
// The two corrections depend on t alone: a sine and a cosine of the same
// argument share them.
struct Corrections {
    double cosM1;  // cos t - 1
    double sinMt;  // sin t - t
};

Corrections correctionsOf(Dd t) {
    double u = t.hi * t.hi;
    return {u * (-0.5 + u * (1.0 / 24 + u * (-1.0 / 720 + u * (1.0 / 40320)))),
            t.hi * u * (-1.0 / 6 + u * (1.0 / 120 + u * (-1.0 / 5040 + u * (1.0 / 362880))))};
}

Dd sinOfReduced(unsigned j, Dd t, Corrections k) {
    // Quarter turn q = j / 32 and i = j mod 32: by symmetry sin(j pi/64) is
    // +-sin(i pi/64) or +-sin((32 - i) pi/64), and cos(j pi/64) the other one.
    // Selected by index and by sign factors, not by branches on j.
    static constexpr double kSign[2] = {1.0, -1.0};
    unsigned i = j & 31;
    unsigned odd = (j >> 5) & 1;
    Dd s = kSinTable[odd != 0 ? 32 - i : i];
    Dd c = kSinTable[odd != 0 ? i : 32 - i];
    double sSign = kSign[(j >> 6) & 1];
    double cSign = kSign[((j + 32) >> 6) & 1];
    s = {s.hi * sSign, s.lo * sSign};
    c = {c.hi * cSign, c.lo * cSign};
    Dd ct = twoProd(c.hi, t.hi);
    Dd sum = twoSum(s.hi, ct.hi);
    double rest = sum.lo + ((s.lo + (ct.lo + (c.hi * t.lo + c.lo * t.hi))) +
                            (s.hi * k.cosM1 + c.hi * k.sinMt));
    return fastTwoSum(sum.hi, rest);
}

// Taylor coefficients of asin about c = (2k + 1)/128, k = 1..31: the value
// and slope as double-doubles, then the coefficients of d^2..d^11.
constexpr const auto& kAsinRows = trigtables::asinRows;

// asin(s) for 0 <= s <= 1/2. Below 1/64 the odd series about 0, whose terms
// after s are under 2^-14 of the result; above, the Taylor expansion about the
// middle of s's interval of width 1/64, where |d| <= 1/128 and the terms after
// the linear one are under 2^-13 of the result. Either way only the leading
// term(s) need double-double, and the terms left out weigh less than 2^-75.
Dd asinCore(Dd s) {
    int k = static_cast<int>(s.hi * 64.0);
    if (k == 0) {
        double u = s.hi * s.hi;
        double tail = s.hi * u *
                      (0x1.5555555555555p-3 +
                       u * (0x1.3333333333333p-4 +
                            u * (0x1.6db6db6db6db7p-5 +
                                 u * (0x1.f1c71c71c71c7p-6 + u * 0x1.6e8ba2e8ba2e9p-6))));
        return fastTwoSum(s.hi, s.lo + tail);
    }
    if (k > 31) {
        k = 31;  // s == 1/2 lies at the end of the last interval
    }
    const AsinRow& row = kAsinRows[k - 1];
    // Exact: s and the centre are within a factor of two of each other.
    double d = s.hi - (2 * k + 1) / 128.0;
    // The higher terms see s.lo too, rounded into e: through the square term
    // it is still worth up to 2^-62 of the result near s = 1/2. Estrin's
    // scheme for shorter dependency chains than Horner's; as every term is far
    // below the linear one, the order costs no accuracy.
    double e = d + s.lo;
    const double* h = row.higher;
    double e2 = e * e;
    double e4 = e2 * e2;
    double q = (h[0] + h[1] * e) + e2 * (h[2] + h[3] * e) +
               e4 * ((h[4] + h[5] * e) + e2 * (h[6] + h[7] * e) + e4 * (h[8] + h[9] * e));
    Dd p = twoProd(row.slope.hi, d);
    Dd sum = twoSum(row.value.hi, p.hi);
    double rest =
        sum.lo + (row.value.lo + (p.lo + (row.slope.hi * s.lo + row.slope.lo * d)) + e2 * q);
    return fastTwoSum(sum.hi, rest);
}

// sqrt(z) as a double-double: the residual z - h^2 is exact, and one Newton
// step on it leaves an error near 2^-100.
Dd sqrtDd(double z) {
    if (z == 0) {
        return {0.0, 0.0};
    }
    double h = std::sqrt(z);
    Dd sq = twoProd(h, h);
    return {h, ((z - sq.hi) - sq.lo) / (2 * h)};
}

// asin(ax) = pi/2 - 2 asin(sqrt((1 - ax)/2)) and acos(ax) = 2 asin(...) for
// 1/2 < ax <= 1: towards 1 the slope of asin grows without bound, which no
// short expansion follows, while the square root (at most 1/2, and of an
// exact (1 - ax)/2) keeps asinCore's argument where it converges fast.
Dd asinOfHalfComplement(double ax) {
    return asinCore(sqrtDd((1.0 - ax) * 0.5));
}

// a - 2 b for the identities above (a = pi/2 or pi, 2 b <= pi/3): the result
// is at least half of 2 b, so b's relative error counts at most twice.
Dd minusTwice(Dd a, Dd b) {
    Dd sum = twoSum(a.hi, -2 * b.hi);
    return fastTwoSum(sum.hi, sum.lo + (a.lo - 2 * b.lo));
}

constexpr std::uint32_t kSignBit = 0x80000000u;

std::uint32_t bitsOf(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

float withSignOf(float v, float x) {
    return std::bit_cast<float>(bitsOf(v) ^ (bitsOf(x) & kSignBit));
}

bool isNaN(float x) {
    return (bitsOf(x) & ~kSignBit) > 0x7f800000u;
}

bool isInf(float x) {
    return (bitsOf(x) & ~kSignBit) == 0x7f800000u;
}

float absOf(float x) {
    return std::bit_cast<float>(bitsOf(x) & ~kSignBit);
}

// The double-doubles the functions round, for arguments past the special
// cases: sin and cos of ax >= 0, asin of 0 <= ax <= 1, acos of |x| <= 1.
Dd sinOfAbs(float ax) {
    Reduced r = reduce(ax);
    return sinOfReduced(r.j, r.t, correctionsOf(r.t));
}

Dd cosOfAbs(float ax) {
    Reduced r = reduce(ax);
    return sinOfReduced(r.j + 32, r.t, correctionsOf(r.t));
}

Dd asinOfAbs(double ax) {
    return ax <= 0.5 ? asinCore({ax, 0.0}) : minusTwice(kPiOver2, asinOfHalfComplement(ax));
}

Dd acosOf(double x) {
    double ax = x < 0 ? -x : x;
    if (ax <= 0.5) {
        // pi/2 -+ asin(ax), at least pi/3, so nothing cancels.
        Dd a = asinCore({ax, 0.0});
        if (x > 0) {
            a = neg(a);
        }
        Dd sum = twoSum(kPiOver2.hi, a.hi);
        return fastTwoSum(sum.hi, sum.lo + (kPiOver2.lo + a.lo));
    }
    Dd a = asinOfHalfComplement(ax);
    return x > 0 ? Dd{2 * a.hi, 2 * a.lo} : minusTwice(kPi, a);
}

}  // namespace

float crSin(float x) {
    if (isNaN(x)) {
        return x + x;
    }
    if (isInf(x)) {
        return quietNaN();
    }
    if (x == 0) {
        return x;  // keeps the sign of zero
    }
    // sin is odd and rounding to nearest symmetric, so the sign goes on last.
    return withSignOf(roundToFloat(sinOfAbs(absOf(x))), x);
}

float crCos(float x) {
    if (isNaN(x)) {
        return x + x;
    }
    if (isInf(x)) {
        return quietNaN();
    }
    return roundToFloat(cosOfAbs(absOf(x)));
}

SinCos crSinCos(float x) {
    if (isNaN(x)) {
        return {x + x, x + x};
    }
    if (isInf(x)) {
        return {quietNaN(), quietNaN()};
    }
    // One reduction and one pair of corrections for both; each then rounds
    // exactly as crSin and crCos do.
    Reduced r = reduce(absOf(x));
    Corrections k = correctionsOf(r.t);
    float cosine = roundToFloat(sinOfReduced(r.j + 32, r.t, k));
    if (x == 0) {
        return {x, cosine};  // keeps the sign of zero
    }
    return {withSignOf(roundToFloat(sinOfReduced(r.j, r.t, k)), x), cosine};
}

float crAsin(float x) {
    if (isNaN(x)) {
        return x + x;
    }
    double ax = absOf(x);
    if (ax > 1) {
        return quietNaN();
    }
    return withSignOf(roundToFloat(asinOfAbs(ax)), x);
}

float crAcos(float x) {
    if (isNaN(x)) {
        return x + x;
    }
    if (absOf(x) > 1) {
        return quietNaN();
    }
    return roundToFloat(acosOf(x));
}

}  // namespace posemath
