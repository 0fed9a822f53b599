#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/PoseMath.h"
#include "math/Trig.h"
#include "support/FloatBits.h"
#include "support/MpfrReference.h"

// Every result is compared bit for bit with MPFR's correctly rounded binary32
// value: precision 24, the binary32 exponent range and subnormals.

namespace {

using posemath::crCos;
using posemath::crSin;
using posemath::crSinCos;
using posemath::halfAngle;
using posemath::SinCos;

// A sanitizer build looks for faults of memory and undefined behaviour on the
// same ground, unoptimised and checked: it takes every fifth point of each
// sample, and the release build proves the rounding at every point. Five is
// odd, so the odd strides stay odd and every residue of the low bits still
// comes up.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kThinning = 5;
#else
constexpr int kThinning = 1;
#endif

// The plug-in's half angle of a rotator angle r, whose sine and cosine the
// pose conversion takes.
float angleOf(std::int64_t r) {
    return halfAngle(static_cast<std::int32_t>(r));
}

// Counts mismatches and keeps the first few, so that a fault shows as one
// failed expectation with examples rather than millions.
class Checker {
public:
    void check(const TrigFunction& f, float x) { compare(f, x, reference_(f.exact, x)); }

    // x and -x. Rounding to nearest is symmetric, so for an odd or even
    // function one MPFR evaluation gives both expected results.
    void checkSigns(const TrigFunction& f, float x) {
        float expected = reference_(f.exact, x);
        compare(f, x, expected);
        switch (f.parity) {
            case Parity::odd:
                compare(f, -x, -expected);
                break;
            case Parity::even:
                compare(f, -x, expected);
                break;
            case Parity::none:
                check(f, -x);
                break;
        }
    }

    long mismatches() const { return mismatches_; }
    std::string report() const {
        return std::to_string(mismatches_) + " of " + std::to_string(checked_) + " differ" +
               examples_;
    }

private:
    void compare(const TrigFunction& f, float x, float expected) {
        ++checked_;
        float actual = f.ours(x);
        if (sameResult(expected, actual)) {
            return;
        }
        if (++mismatches_ <= kShown) {
            char line[160];
            std::snprintf(line, sizeof line, "\n  %s(%a) [%08x]: expected %a [%08x], got %a [%08x]",
                          f.name, x, bitsOf(x), expected, bitsOf(expected), actual, bitsOf(actual));
            examples_ += line;
        }
    }

    static constexpr long kShown = 8;
    Binary32 reference_;
    long checked_ = 0;
    long mismatches_ = 0;
    std::string examples_;
};

TEST(TrigTest, SinCosAtEveryAngleOfTheInnermostTurns) {
    Checker checker;
    // float(-r) * K is exactly -(float(r) * K).
    for (std::int64_t r = 0; r <= (1 << 20); r += kThinning) {
        checker.checkSigns(kSin, angleOf(r));
        checker.checkSigns(kCos, angleOf(r));
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, SinCosAcrossTheWholeIntegerAngleRange) {
    Checker checker;
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    // An odd stride, so every residue of the low bits comes up.
    for (std::int64_t r = lowest; r <= highest; r += 4093 * kThinning) {
        checker.check(kSin, angleOf(r));
        checker.check(kCos, angleOf(r));
    }
    for (std::int64_t r : {lowest, lowest + 1, highest - 1, highest}) {
        checker.check(kSin, angleOf(r));
        checker.check(kCos, angleOf(r));
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

// Both signs of each from MPFR, not from symmetry: special values are where
// signs go wrong.
void checkSinCosBothSigns(Checker& checker, float x) {
    for (float signedX : {x, -x}) {
        checker.check(kSin, signedX);
        checker.check(kCos, signedX);
    }
}

void checkAsinAcosBothSigns(Checker& checker, float x) {
    for (float signedX : {x, -x}) {
        checker.check(kAsin, signedX);
        checker.check(kAcos, signedX);
    }
}

TEST(TrigTest, SinCosOfSpecialAndExtremeFloats) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {0.0f, inf, std::numeric_limits<float>::quiet_NaN(),
                           fromBits(0x00000001u),  // smallest subnormal
                           fromBits(0x007fffffu),  // largest subnormal
                           std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                           // Where the reduction changes method.
                           0x1p-6f, 0x1p17f,
                           // The floats closest to a multiple of pi/64, below 2^17 and of all.
                           0x1.f9cbe2p+2f, 0x1.f37c8ap+90f};
    Checker checker;
    for (float x : cases) {
        checkSinCosBothSigns(checker, x);
        checkSinCosBothSigns(checker, std::nextafter(x, 0.0f));
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, SinCosEitherSideOfEachTableInterval) {
    // The evaluation switches table entry where x is an odd multiple of pi/128.
    Checker checker;
    for (int i = 1; i < 1024; i += 2) {
        float x = static_cast<float>(i * (3.14159265358979323846 / 128));
        for (float near : {std::nextafter(x, 0.0f), x, std::nextafter(x, 1e9f)}) {
            checkSinCosBothSigns(checker, near);
        }
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, ResultsClosestToARoundingBoundary) {
    // Of all floats, those whose exact result lies nearest the midpoint of two
    // floats (a search over every float found them).
    const std::uint32_t sinCos[] = {0x73243f06u, 0x46199998u, 0x55cafb2au, 0x67a9242bu,
                                    0x4371ade3u, 0x5f208d82u, 0x7a5aacdbu, 0x6446cec0u,
                                    0x6115cb11u, 0x59443c0au, 0x5f18b878u, 0x7a4b1a27u,
                                    0x5922aa80u, 0x7908cd73u, 0x61703976u, 0x3c107fe6u};
    const std::uint32_t asinAcos[] = {0x3f083a1au, 0x3de5fa1eu, 0x3d07959cu, 0x3d09bf86u,
                                      0x39e89768u, 0x3d17817cu, 0x3eb7f139u, 0x39826222u,
                                      0x328885a3u, 0xbc406ccdu, 0x3c8a2f9bu, 0xba9d5f75u,
                                      0x3b7d281bu, 0xbe668cd1u, 0xba66deedu};
    Checker checker;
    for (std::uint32_t bits : sinCos) {
        checkSinCosBothSigns(checker, fromBits(bits));
    }
    for (std::uint32_t bits : asinAcos) {
        checkAsinAcosBothSigns(checker, fromBits(bits));
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, SinCosOfASampleOfAllFloats) {
    Checker checker;
    // Every exponent, subnormals included, and both signs.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 16411 * kThinning) {
        float x = fromBits(static_cast<std::uint32_t>(bits));
        checker.check(kSin, x);
        checker.check(kCos, x);
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, SinCosGivesTheBitsOfSinAndOfCos) {
    // crSin and crCos are held to MPFR above; the pair from one reduction
    // must give their bits, on each reduction's ground and at the edges.
    std::vector<float> arguments;
    for (std::int64_t r = -(1 << 20); r <= (1 << 20); r += kThinning) {
        arguments.push_back(angleOf(r));
    }
    for (std::int64_t r = std::numeric_limits<std::int32_t>::min();
         r <= std::numeric_limits<std::int32_t>::max(); r += 4093 * kThinning) {
        arguments.push_back(angleOf(r));
    }
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 16411 * kThinning) {
        arguments.push_back(fromBits(static_cast<std::uint32_t>(bits)));
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float x :
         {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), fromBits(0x00000001u),
          fromBits(0x80000001u), 0x1p-6f, 0x1p17f, std::nextafter(0x1p-6f, 0.0f),
          std::nextafter(0x1p17f, 0.0f), std::numeric_limits<float>::max()}) {
        arguments.push_back(x);
    }
    long mismatches = 0;
    std::string examples;
    for (float x : arguments) {
        SinCos pair = crSinCos(x);
        if (!sameResult(crSin(x), pair.sin) || !sameResult(crCos(x), pair.cos)) {
            if (++mismatches <= 8) {
                char line[120];
                std::snprintf(line, sizeof line, "\n  crSinCos(%a) [%08x]: %a, %a", x, bitsOf(x),
                              pair.sin, pair.cos);
                examples += line;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << mismatches << " of " << arguments.size() << " differ" << examples;
}

TEST(TrigTest, AsinAcosOfASampleOfTheUnitInterval) {
    Checker checker;
    const std::uint32_t one = bitsOf(1.0f);
    // Every exponent by bit pattern, then uniformly by value for the upper
    // binades, where most of the evaluation's intervals lie.
    for (std::uint32_t bits = 0; bits <= one; bits += 1021 * kThinning) {
        checker.checkSigns(kAsin, fromBits(bits));
        checker.checkSigns(kAcos, fromBits(bits));
    }
    std::mt19937 random(20240611);
    for (int i = 0; i < 250'000 / kThinning; ++i) {
        auto r = static_cast<std::int32_t>(random());
        float x = static_cast<float>(r * 0x1p-31);
        checker.check(kAsin, x);
        checker.check(kAcos, x);
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, AsinAcosOfEveryFloatNearMinusOneZeroAndOne) {
    constexpr std::uint32_t kUlps = 4096;
    Checker checker;
    for (std::uint32_t i = 0; i <= kUlps; ++i) {
        // Up from zero through the subnormals, down from one, both signs.
        for (float x : {fromBits(i), fromBits(bitsOf(1.0f) - i)}) {
            checker.checkSigns(kAsin, x);
            checker.checkSigns(kAcos, x);
        }
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, AsinAcosOutsideTheUnitIntervalAndOfSpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {
        std::nextafter(1.0f, 2.0f),        1.5f, 2.0f,
        std::numeric_limits<float>::max(), inf,  std::numeric_limits<float>::quiet_NaN()};
    Checker checker;
    for (float x : cases) {
        checkAsinAcosBothSigns(checker, x);
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

TEST(TrigTest, AsinAcosEitherSideOfEachEvaluationInterval) {
    // The argument of the expansion, |x| up to 1/2 and sqrt((1 - |x|)/2) above,
    // changes interval at multiples of 1/64: x = k/64 and x = 1 - k^2/2048.
    Checker checker;
    for (int k = 1; k <= 32; ++k) {
        for (float x : {static_cast<float>(k) / 64.0f, 1.0f - static_cast<float>(k * k) / 2048}) {
            for (float near : {std::nextafter(x, 0.0f), x, std::nextafter(x, 1.0f)}) {
                checkAsinAcosBothSigns(checker, near);
            }
        }
    }
    EXPECT_EQ(checker.mismatches(), 0) << checker.report();
}

}  // namespace
