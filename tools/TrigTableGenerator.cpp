// Computes the tables of the correctly rounded trig functions with MPFR and
// either writes them as the text of TrigTables.h or checks the tables the
// build holds against them, bit for bit:
//
//   trig-table-generator --check   exit status 0 when TrigTables.h agrees
//   trig-table-generator           the header's text on standard output:
//     trig-table-generator | clang-format --assume-filename=source/math/TrigTables.h
//     writes TrigTables.h as committed
//
// Each double-double is the double nearest the exact value and the double
// nearest what that leaves; each single coefficient the nearest double.
//
// The tables it writes stay in source/math/TrigTables.h, beside Trig.cpp that
// reads them; this program is a build-time tool (it needs MPFR, which the
// module never links), so it lives in tools/, out of the module's sources.

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "math/TrigTables.h"

namespace {

using posemath::trigtables::AsinRow;
using posemath::trigtables::DoubleDouble;

// Far more than the 106 bits a double-double holds, so that every rounding
// below is of a value exact to well past its last bit.
constexpr mpfr_prec_t kPrecision = 400;

class Real {
public:
    Real() { mpfr_init2(value_, kPrecision); }
    ~Real() { mpfr_clear(value_); }
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    mpfr_ptr operator*() { return value_; }

private:
    mpfr_t value_;
};

DoubleDouble nearest(mpfr_ptr x) {
    Real rest;
    double hi = mpfr_get_d(x, MPFR_RNDN);
    mpfr_sub_d(*rest, x, hi, MPFR_RNDN);
    return {hi, mpfr_get_d(*rest, MPFR_RNDN)};
}

struct Tables {
    std::uint32_t invTwoPi[9];
    DoubleDouble piOver64;
    DoubleDouble piOver2;
    DoubleDouble pi;
    DoubleDouble sinTable[33];
    AsinRow asinRows[31];
};

// The bits of 1/(2 pi) in 32-bit words after the binary point, word 0 the
// zeros in front of it; pi, pi/2 and pi/64; sin(j pi/64) for j = 0..32.
void constants(Tables& t) {
    Real pi, x, whole;
    mpfr_const_pi(*pi, MPFR_RNDN);
    t.piOver64 = (mpfr_div_ui(*x, *pi, 64, MPFR_RNDN), nearest(*x));
    t.piOver2 = (mpfr_div_ui(*x, *pi, 2, MPFR_RNDN), nearest(*x));
    t.pi = nearest(*pi);
    mpfr_mul_ui(*x, *pi, 2, MPFR_RNDN);
    mpfr_ui_div(*x, 1, *x, MPFR_RNDN);
    t.invTwoPi[0] = 0;
    for (int w = 1; w < 9; ++w) {
        mpfr_mul_2ui(*x, *x, 32, MPFR_RNDN);
        mpfr_floor(*whole, *x);
        t.invTwoPi[w] = static_cast<std::uint32_t>(mpfr_get_ui(*whole, MPFR_RNDN));
        mpfr_sub(*x, *x, *whole, MPFR_RNDN);
    }
    for (unsigned j = 0; j <= 32; ++j) {
        mpfr_mul_ui(*x, *pi, j, MPFR_RNDN);
        mpfr_div_ui(*x, *x, 64, MPFR_RNDN);
        mpfr_sin(*x, *x, MPFR_RNDN);
        t.sinTable[j] = nearest(*x);
    }
}

// The Taylor expansion of asin about c = (2k + 1)/128. Its slope is
// h = (1 - (c + d)^2)^(-1/2) = (a0 + a1 d + a2 d^2)^(-1/2), whose series
// follows from n a0 h_n = sum over k of ((p + 1) k - n) a_k h_(n-k) with
// p = -1/2; asin's coefficient of d^m is h_(m-1) / m.
void asinRows(Tables& t) {
    for (int k = 1; k <= 31; ++k) {
        Real c, a0, a1, term, sum;
        Real h[11];
        mpfr_set_ui(*c, static_cast<unsigned long>(2 * k + 1), MPFR_RNDN);
        mpfr_div_ui(*c, *c, 128, MPFR_RNDN);
        mpfr_sqr(*a0, *c, MPFR_RNDN);
        mpfr_ui_sub(*a0, 1, *a0, MPFR_RNDN);
        mpfr_mul_si(*a1, *c, -2, MPFR_RNDN);
        mpfr_rec_sqrt(*h[0], *a0, MPFR_RNDN);
        for (int n = 1; n <= 10; ++n) {
            // k = 1: (1/2 - n) a1 h_(n-1); k = 2, with a2 = -1: (n - 1) h_(n-2).
            mpfr_mul(*sum, *a1, *h[n - 1], MPFR_RNDN);
            mpfr_mul_d(*sum, *sum, 0.5 - n, MPFR_RNDN);
            if (n >= 2) {
                mpfr_mul_ui(*term, *h[n - 2], static_cast<unsigned long>(n - 1), MPFR_RNDN);
                mpfr_add(*sum, *sum, *term, MPFR_RNDN);
            }
            mpfr_div(*sum, *sum, *a0, MPFR_RNDN);
            mpfr_div_ui(*h[n], *sum, static_cast<unsigned long>(n), MPFR_RNDN);
        }
        AsinRow& row = t.asinRows[k - 1];
        mpfr_asin(*term, *c, MPFR_RNDN);
        row.value = nearest(*term);
        row.slope = nearest(*h[0]);
        for (int m = 2; m <= 11; ++m) {
            mpfr_div_ui(*term, *h[m - 1], static_cast<unsigned long>(m), MPFR_RNDN);
            row.higher[m - 2] = mpfr_get_d(*term, MPFR_RNDN);
        }
    }
}

std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

std::string pair(DoubleDouble d) {
    return "{" + hex(d.hi) + ", " + hex(d.lo) + "}";
}

std::string header(const Tables& t) {
    std::string s =
        "#pragma once\n\n"
        "#include <cstdint>\n\n"
        "// The tables of the correctly rounded trig functions, written by\n"
        "// tools/TrigTableGenerator.cpp from MPFR; the TrigTables test holds them to it.\n"
        "namespace posemath::trigtables {\n\n"
        "// hi + lo, with |lo| at most about one ulp of hi.\n"
        "struct DoubleDouble {\n    double hi;\n    double lo;\n};\n\n"
        "// Taylor coefficients of asin about c = (2k + 1)/128: the value and slope\n"
        "// as double-doubles, then the coefficients of d^2..d^11.\n"
        "struct AsinRow {\n    DoubleDouble value;\n    DoubleDouble slope;\n"
        "    double higher[10];\n};\n\n"
        "inline constexpr DoubleDouble piOver64 = " +
        pair(t.piOver64) + ";\ninline constexpr DoubleDouble piOver2 = " + pair(t.piOver2) +
        ";\ninline constexpr DoubleDouble pi = " + pair(t.pi) +
        ";\n\n"
        "// Bits of 1/(2 pi): word w holds bits 32w - 31 to 32w after the binary point,\n"
        "// word 0 the zeros in front of it.\n"
        "inline constexpr std::uint32_t invTwoPi[9] = {";
    for (int w = 0; w < 9; ++w) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08x", static_cast<unsigned>(t.invTwoPi[w]));
        s += std::string(w > 0 ? ", " : "") + word;
    }
    s += "};\n\n// sin(j pi/64) for j = 0..32.\ninline constexpr DoubleDouble sinTable[33] = {\n";
    for (const DoubleDouble& d : t.sinTable) {
        s += pair(d) + ",\n";
    }
    s += "};\n\n// k = 1..31.\ninline constexpr AsinRow asinRows[31] = {\n";
    for (const AsinRow& row : t.asinRows) {
        s += "{" + pair(row.value) + ",\n" + pair(row.slope) + ",\n{";
        for (int i = 0; i < 10; ++i) {
            s += (i > 0 ? ", " : "") + hex(row.higher[i]);
        }
        s += "}},\n";
    }
    s += "};\n\n}  // namespace posemath::trigtables\n";
    return s;
}

bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every entry of the build's tables against the computed one.
int check(const Tables& t) {
    namespace built = posemath::trigtables;
    std::vector<std::string> differences;
    auto compare = [&](const std::string& name, double expected, double actual) {
        if (!same(expected, actual)) {
            differences.push_back(name + ": " + hex(actual) + ", computed " + hex(expected));
        }
    };
    auto comparePair = [&](const std::string& name, DoubleDouble expected, DoubleDouble actual) {
        compare(name + ".hi", expected.hi, actual.hi);
        compare(name + ".lo", expected.lo, actual.lo);
    };
    comparePair("piOver64", t.piOver64, built::piOver64);
    comparePair("piOver2", t.piOver2, built::piOver2);
    comparePair("pi", t.pi, built::pi);
    for (int w = 0; w < 9; ++w) {
        if (t.invTwoPi[w] != built::invTwoPi[w]) {
            differences.push_back("invTwoPi[" + std::to_string(w) + "]");
        }
    }
    for (int j = 0; j <= 32; ++j) {
        comparePair("sinTable[" + std::to_string(j) + "]", t.sinTable[j], built::sinTable[j]);
    }
    for (int k = 0; k < 31; ++k) {
        std::string name = "asinRows[" + std::to_string(k) + "]";
        comparePair(name + ".value", t.asinRows[k].value, built::asinRows[k].value);
        comparePair(name + ".slope", t.asinRows[k].slope, built::asinRows[k].slope);
        for (int i = 0; i < 10; ++i) {
            compare(name + ".higher[" + std::to_string(i) + "]", t.asinRows[k].higher[i],
                    built::asinRows[k].higher[i]);
        }
    }
    for (const std::string& difference : differences) {
        std::fprintf(stderr, "TrigTables.h differs: %s\n", difference.c_str());
    }
    if (!differences.empty()) {
        std::fprintf(stderr, "%zu entries differ: regenerate TrigTables.h\n", differences.size());
        return 1;
    }
    std::printf("TrigTables.h agrees with MPFR\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool checking = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    if (argc > 2 || (argc == 2 && !checking)) {
        std::fprintf(stderr, "usage: trig-table-generator [--check]\n");
        return 2;
    }
    Tables tables{};
    constants(tables);
    asinRows(tables);
    if (checking) {
        return check(tables);
    }
    std::string text = header(tables);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "trig-table-generator: cannot write the header\n");
        return 1;
    }
    return 0;
}
