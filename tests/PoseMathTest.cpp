#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "math/PoseMath.h"
#include "support/FloatBits.h"

namespace {

using posemath::CameraPose;
using posemath::keyToCameraPose;
using posemath::Quat;
using posemath::quatMultiply;
using posemath::quatToRotator;
using posemath::rotateVector;
using posemath::Rotator;
using posemath::rotatorToQuat;
using posemath::Vector;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr std::int32_t invalidAngle = INT32_MIN;
constexpr double pi = 3.14159265358979323846;

// Bit-for-bit, so -0.0 differs from 0.0 and a NaN only matches a NaN.
void expectSameBits(Quat actual, Quat expected) {
    EXPECT_EQ(bitsOf(actual.X), bitsOf(expected.X)) << "X " << actual.X;
    EXPECT_EQ(bitsOf(actual.Y), bitsOf(expected.Y)) << "Y " << actual.Y;
    EXPECT_EQ(bitsOf(actual.Z), bitsOf(expected.Z)) << "Z " << actual.Z;
    EXPECT_EQ(bitsOf(actual.W), bitsOf(expected.W)) << "W " << actual.W;
}

void expectRotator(Rotator actual, Rotator expected) {
    EXPECT_EQ(actual.Pitch, expected.Pitch);
    EXPECT_EQ(actual.Yaw, expected.Yaw);
    EXPECT_EQ(actual.Roll, expected.Roll);
}

// An angle difference in rotator units, taken to (-32768, 32768].
std::int64_t turnDifference(std::int64_t a, std::int64_t b) {
    std::int64_t d = (a - b) % 65536;
    if (d > 32768) {
        d -= 65536;
    } else if (d <= -32768) {
        d += 65536;
    }
    return d;
}

// Double-precision reference with rotation matrices, independent of the
// quaternion code.
struct Vec3 {
    double x, y, z;
};

struct Mat3 {
    double m[3][3];
};

Vec3 apply(const Mat3& a, Vec3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                c.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        }
    }
    return c;
}

// Right-handed rotations by angle a about the axes.
Mat3 aboutX(double a) {
    return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
}
Mat3 aboutY(double a) {
    return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
}
Mat3 aboutZ(double a) {
    return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
}

// The game's rotator: positive Pitch lifts +X toward +Z, positive Yaw turns
// +X toward +Y, positive Roll lowers +Y toward -Z; roll first, yaw last.
Mat3 rotatorMatrix(Rotator r) {
    const double unit = 2.0 * pi / 65536.0;
    return aboutZ(r.Yaw * unit) * aboutY(-r.Pitch * unit) * aboutX(-r.Roll * unit);
}

// A unit quaternion, scalar first, as a matrix.
Mat3 quaternionMatrix(double w, double x, double y, double z) {
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    w /= n, x /= n, y /= n, z /= n;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

const Mat3 mirrorX{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// A key as Blender writes it: float components of a double quaternion.
CameraFrame keyWithRotation(double w, double x, double y, double z) {
    return {0.0f,
            {0.0f, 0.0f, 0.0f},
            {static_cast<float>(w), static_cast<float>(x), static_cast<float>(y),
             static_cast<float>(z)},
            1.0f};
}

TEST(PoseMathTest, ZeroRotatorGivesNegativeZeroY) {
    // The Y term starts from a negated cosine, so its zero is -0.0.
    expectSameBits(rotatorToQuat({0, 0, 0}), {0.0f, -0.0f, 0.0f, 1.0f});
}

// Correctly rounded references: the double result rounded once more is the
// float nearest the exact value unless that lies within 2^-29 of a tie.
float sinReference(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float cosReference(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
float asinReference(float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
}
float acosReference(float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

TEST(PoseMathTest, RotatorToQuatHalfAngles) {
    // A single angle leaves one sine and one cosine of float(units) * K,
    // K = 0x38490FDE three ulp above pi/65536: at a half turn that moves the
    // cosine from -4.4e-8 to -4.0e-7.
    const float K = 0x1.921fbcp-15f;
    struct Case {
        Rotator r;
        const char* guards;
    };
    const Case cases[] = {
        {{0, 32768, 0}, "yaw, a half turn"},
        {{0, 70000, 0}, "yaw beyond a turn"},
        {{16384, 0, 0}, "pitch straight up"},
        {{-1, 0, 0}, "pitch, one unit down"},
        {{0, 0, 5000}, "roll"},
        {{0, 0, INT32_MIN}, "roll, the far end of the range"},
        {{INT32_MAX, 0, 0}, "pitch: 2147483647 rounds to the float 2^31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        Quat q = rotatorToQuat(c.r);
        if (c.r.Pitch != 0) {
            float h = static_cast<float>(c.r.Pitch) * K;
            EXPECT_EQ(bitsOf(q.Y), bitsOf(-sinReference(h))) << q.Y;
            EXPECT_EQ(bitsOf(q.W), bitsOf(cosReference(h))) << q.W;
        } else if (c.r.Yaw != 0) {
            float h = static_cast<float>(c.r.Yaw) * K;
            EXPECT_EQ(bitsOf(q.Z), bitsOf(sinReference(h))) << q.Z;
            EXPECT_EQ(bitsOf(q.W), bitsOf(cosReference(h))) << q.W;
        } else {
            float h = static_cast<float>(c.r.Roll) * K;
            EXPECT_EQ(bitsOf(q.X), bitsOf(-sinReference(h))) << q.X;
            EXPECT_EQ(bitsOf(q.W), bitsOf(cosReference(h))) << q.W;
        }
    }
}

TEST(PoseMathTest, AngleConstantsReachTheLastUnit) {
    // Integer quaternions about one axis turn the unit axes exactly, to
    // (b² - a², 2ab) over a² + b²; these operands put the scaled angle so near
    // an integer that pi' = 0x40490FDA and pi'/2 = 0x3FC90FDA, one ulp below
    // the floats nearest pi and pi/2, decide the truncation.
    const float piPrime = 0x1.921fb4p1f;
    const float halfPiPrime = 0x1.921fb4p0f;
    auto component = [](float along, float across) {
        return along / std::sqrt(along * along + across * across);
    };

    // About Y: forward is (70613, 0, 13884).
    float fZ = component(13884.0f, 70613.0f);
    EXPECT_EQ(quatToRotator({0, -26, 0, 267}).Pitch,
              static_cast<std::int32_t>((asinReference(fZ) / halfPiPrime) * 16384.0f));

    // About Z: forward is (70613, 13884, 0), normalised, then its horizontal part.
    float fX = component(70613.0f, 13884.0f);
    float fY = component(13884.0f, 70613.0f);
    EXPECT_EQ(quatToRotator({0, 0, 26, 267}).Yaw,
              static_cast<std::int32_t>((asinReference(component(fY, fX)) / piPrime) * 32768.0f));

    // About X: right is (0, 11400, -8362) and the horizontal is +Y exactly.
    float rY = component(11400.0f, -8362.0f);
    EXPECT_EQ(quatToRotator({-37, 0, 0, 113}).Roll,
              static_cast<std::int32_t>((acosReference(rY) / piPrime) * 32768.0f));
}

TEST(PoseMathTest, QuatMultiplyBits) {
    const float e = 0x1p-24f;  // half an ulp of 1
    struct Case {
        Quat a, b, product;
        const char* guards;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, "i j = k: Hamilton's convention"},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}, "j i = -k: a is on the left"},
        {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, "j k = i"},
        {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, "k i = j"},
        {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, -1}, "i i = -1"},
        {{0, 0, 0, 2}, {1, 2, 3, 4}, {2, 4, 6, 8}, "a scalar scales every component"},
        // Products of halves, e and 2e whose sums carry their last bits: for
        // the components named, every other order or grouping of the four
        // terms gives a different result.
        {{0.5f, -1, e, 1},
         {1, -e, 0.5f, -1},
         {0x1p-48f, 0.75f, 1.5f, -1.5f},
         "terms left to right, not from the right or in pairs"},
        {{3, 2 * e, 0.5f, e},
         {1.5f, 1.5f, 0.5f, 0.5f},
         {0x1.800008p-1f, -0x1.7ffff8p-1f, 4.75f, -4.75f},
         "X and Y: left to right, nothing else"},
        {{-e, 3, 0.5f, -e},
         {0.5f, -0.5f, 1.5f, 1.5f},
         {4.75f, 4.75f, -0.75f, 0.75f},
         "Z and W: left to right, nothing else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        expectSameBits(quatMultiply(c.a, c.b), c.product);
    }
}

TEST(PoseMathTest, NoFusedMultiplyAdd) {
    // x² = 1 + 2^-11 + 2^-24 rounds (tie to even) to 1 + 2^-11, so the W
    // term x·x - x·x is +0.0 when each product is rounded and ±2^-24 when a
    // compiler fuses either product into the subtraction.
    const float x = 0x1.001p0f;
    Quat q{x, 0, 0, x};
    expectSameBits(quatMultiply(q, q), {0x1.002p1f, 0, 0, 0});
}

TEST(PoseMathTest, RotateVectorBits) {
    struct Case {
        Quat q;
        Vector v, turned;
        const char* guards;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {1, -2, 3}, {1, -2, 3}, "identity"},
        {{0, 0, 1, 0}, {1, 2, 3}, {-1, -2, 3}, "half turn about Z"},
        {{0, 0, 1, 1}, {1, 2, 3}, {-4, 2, 6}, "quarter turn about Z, length sqrt 2 scales by 2"},
        {{0, 0, 2, 0}, {1, 2, 3}, {-4, -8, 12}, "length 2 scales by 4"},
        {{0, 0, 0, 3}, {1, 2, 3}, {9, 18, 27}, "length 3 scales by 9: no division by the norm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        Vector turned = rotateVector(c.v, c.q);
        EXPECT_EQ(bitsOf(turned.X), bitsOf(c.turned.X)) << turned.X;
        EXPECT_EQ(bitsOf(turned.Y), bitsOf(c.turned.Y)) << turned.Y;
        EXPECT_EQ(bitsOf(turned.Z), bitsOf(c.turned.Z)) << turned.Z;
    }
}

TEST(PoseMathTest, NonFiniteQuaternionTurnsEveryComponentToNan) {
    // Holds only if the products are computed in full, zero terms included.
    const Quat quats[] = {{inf, 0, 0, 1}, {0, nan, 0, 1}, {0, 0, -inf, 0}, {0, 0, 0, inf}};
    for (const Quat& q : quats) {
        SCOPED_TRACE(testing::Message() << q.X << " " << q.Y << " " << q.Z << " " << q.W);
        Vector turned = rotateVector({1, 2, 3}, q);
        EXPECT_TRUE(std::isnan(turned.X));
        EXPECT_TRUE(std::isnan(turned.Y));
        EXPECT_TRUE(std::isnan(turned.Z));
    }
}

TEST(PoseMathTest, QuatToRotatorEdgeCases) {
    struct Case {
        Quat q;
        Rotator expected;
        const char* guards;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}, "identity"},
        {{0, 0, 0, -1}, {0, 0, 0}, "the sign of q does not matter"},
        {{0, 0, 1, 0}, {0, 32768, 0}, "half turn about Z: facing -X is +32768"},
        {{0, 0, 2, 0}, {0, 32768, 0}, "length 2: the axes are normalised"},
        {{0, 0, -1, 0}, {0, 32768, 0}, "sign -1"},
        {{1, 0, 0, 0}, {0, 0, -32768}, "half turn about X: upside down, right axis up"},
        {{0, 1, 0, 0}, {0, 32768, -32768}, "half turn about Y: upside down facing -X"},
        {{0, -1, 0, 1},
         {16384, invalidAngle, invalidAngle},
         "straight up exactly: yaw and roll are 0/0 and stay NaN"},
        {{0, -1, 0x1p-80f, 1},
         {16384, invalidAngle, invalidAngle},
         "straight up with a lean too small to square: an infinite yaw argument is not clamped"},
        {{0, 0, 1, 1}, {0, 16384, 0}, "facing +Y exactly: fX = 0 is not behind"},
        {{-1, 0, 0, 1}, {0, 0, 16384}, "rolled a quarter turn right: uZ = 0 counts as upright"},
        {{1, 0, 0, 1}, {0, 0, -16384}, "and left: rZ > 0"},
        {{0, 0, 0, 0}, {invalidAngle, invalidAngle, invalidAngle}, "zero quaternion"},
        {{nan, 0, 0, 1}, {invalidAngle, invalidAngle, invalidAngle}, "NaN component"},
        {{0, 0, inf, 1}, {invalidAngle, invalidAngle, invalidAngle}, "infinite component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        expectRotator(quatToRotator(c.q), c.expected);
    }
}

// How far a round trip may move each angle: truncation takes one unit toward
// zero; next to the ends of the arc sine (yaw near ±16384) and the arc cosine
// (roll near 0 or a half turn) the spacing of floats near ±1 costs a few
// units; near Pitch ±16384 yaw and roll lose more.
struct RoundTripBounds {
    int pitch, yaw, roll;
};

RoundTripBounds roundTripBounds(Rotator r) {
    std::int64_t fromVertical = 16384 - std::abs(r.Pitch);
    std::int64_t yawFromSide = std::abs(turnDifference(std::abs(turnDifference(r.Yaw, 0)), 16384));
    std::int64_t rollFromLevel =
        std::min(std::abs(turnDifference(r.Roll, 0)), std::abs(turnDifference(r.Roll, 32768)));
    if (fromVertical < 384) {
        return {fromVertical < 8 ? 4 : 1, 16, 16};
    }
    return {1, yawFromSide < 16 ? 8 : 1, rollFromLevel < 32 ? 8 : 1};
}

TEST(PoseMathTest, RotatorRoundTripWithinTruncation) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::int32_t> pitch(-16383, 16383);
    std::uniform_int_distribution<std::int32_t> yawOrRoll(-32768, 32768);
    std::uniform_int_distribution<std::int32_t> nearLevel(-40, 40);
    int failures = 0;
    for (int i = 0; i < 200000 && failures < 10; ++i) {
        Rotator r{pitch(random), yawOrRoll(random), yawOrRoll(random)};
        if (i % 4 == 1) {
            r.Roll = nearLevel(random) + (i % 8 == 1 ? 0 : 32768);  // small rolls lose most
        } else if (i % 4 == 2) {
            r.Yaw = nearLevel(random) + (i % 8 == 2 ? 16384 : -16384);
        }
        Rotator back = quatToRotator(rotatorToQuat(r));
        RoundTripBounds bounds = roundTripBounds(r);
        bool pitchOk = std::abs(back.Pitch - r.Pitch) <= bounds.pitch &&
                       std::abs(back.Pitch) <= 16384 &&
                       (bounds.pitch > 1 || std::abs(back.Pitch) <= std::abs(r.Pitch));
        bool yawOk =
            std::abs(turnDifference(back.Yaw, r.Yaw)) <= bounds.yaw && std::abs(back.Yaw) <= 32768;
        bool rollOk = std::abs(turnDifference(back.Roll, r.Roll)) <= bounds.roll &&
                      std::abs(back.Roll) <= 32768;
        if (!pitchOk || !yawOk || !rollOk) {
            ++failures;
            ADD_FAILURE() << r.Pitch << " " << r.Yaw << " " << r.Roll << " came back as "
                          << back.Pitch << " " << back.Yaw << " " << back.Roll;
        }
    }
}

TEST(PoseMathTest, RotatorBeyondTheRangeComesBackEquivalent) {
    // Rotators are never normalised: Pitch past ±16384 returns inside the
    // range with Yaw and Roll turned by half a turn; whole turns vanish.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> beyond(16384 + 400, 32768 - 400);
    std::uniform_int_distribution<std::int32_t> wide(-200000, 200000);
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        std::int32_t sign = i % 2 == 0 ? 1 : -1;
        std::int32_t turns = 65536 * (i % 3 - 1);
        Rotator r{sign * beyond(random) + turns, wide(random), wide(random)};
        Rotator equivalent{sign * 32768 - (r.Pitch - turns), r.Yaw + 32768, r.Roll + 32768};
        Rotator back = quatToRotator(rotatorToQuat(r));
        RoundTripBounds bounds = roundTripBounds(equivalent);
        if (std::abs(back.Pitch - equivalent.Pitch) > bounds.pitch ||
            std::abs(turnDifference(back.Yaw, equivalent.Yaw)) > bounds.yaw ||
            std::abs(turnDifference(back.Roll, equivalent.Roll)) > bounds.roll) {
            ++failures;
            ADD_FAILURE() << r.Pitch << " " << r.Yaw << " " << r.Roll << " came back as "
                          << back.Pitch << " " << back.Yaw << " " << back.Roll;
        }
    }
}

TEST(PoseMathTest, CameraMatchesTheMirroredBlenderCamera) {
    std::mt19937 random(12345);
    std::normal_distribution<double> component(0.0, 1.0);
    std::uniform_real_distribution<double> length(0.5, 2.0);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f);
    std::uniform_int_distribution<std::int32_t> angle(-100000, 100000);
    const double nearVertical = std::cos(pi / 180.0);
    int checked = 0;
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        double w = component(random), x = component(random), y = component(random),
               z = component(random);
        double k = length(random) / std::sqrt(w * w + x * x + y * y + z * z);
        CameraFrame key = keyWithRotation(k * w, k * x, k * y, k * z);  // not of unit length
        key.location[0] = place(random), key.location[1] = place(random),
        key.location[2] = place(random);
        Rotator animation{angle(random), angle(random), angle(random)};
        if (i % 3 == 0) {
            animation = {0, 0, 0};
        }
        const float scale = 37.5f;
        CameraPose pose = keyToCameraPose(key, scale, animation);

        // Blender's camera looks along its own -Z with +Y up; the game's
        // looks along +X with +Z up.
        Mat3 world = rotatorMatrix(animation) * mirrorX;
        Mat3 file =
            quaternionMatrix(key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]);
        Vec3 forward = apply(world, apply(file, {0, 0, -1}));
        Vec3 up = apply(world, apply(file, {0, 1, 0}));
        Vec3 location = apply(
            world, {scale * key.location[0], scale * key.location[1], scale * key.location[2]});
        Mat3 camera = rotatorMatrix(pose.rotation);
        Vec3 gameForward = apply(camera, {1, 0, 0});
        Vec3 gameUp = apply(camera, {0, 0, 1});

        SCOPED_TRACE(testing::Message()
                     << "key " << key.rotation[0] << " " << key.rotation[1] << " "
                     << key.rotation[2] << " " << key.rotation[3] << ", animation "
                     << animation.Pitch << " " << animation.Yaw << " " << animation.Roll);
        // K lies 3 ulp above pi/65536: over 100000 units that turns a point by
        // about 2e-6 radians.
        double reach = 1e-5 * std::sqrt(location.x * location.x + location.y * location.y +
                                        location.z * location.z);
        bool locationOk = std::abs(pose.location.X - location.x) < reach &&
                          std::abs(pose.location.Y - location.y) < reach &&
                          std::abs(pose.location.Z - location.z) < reach;
        EXPECT_TRUE(locationOk) << pose.location.X << " " << pose.location.Y << " "
                                << pose.location.Z << " vs " << location.x << " " << location.y
                                << " " << location.z;
        if (std::abs(forward.z) > nearVertical) {
            continue;
        }
        ++checked;
        bool axesOk = std::abs(gameForward.x - forward.x) < 1e-3 &&
                      std::abs(gameForward.y - forward.y) < 1e-3 &&
                      std::abs(gameForward.z - forward.z) < 1e-3 &&
                      std::abs(gameUp.x - up.x) < 1e-3 && std::abs(gameUp.y - up.y) < 1e-3 &&
                      std::abs(gameUp.z - up.z) < 1e-3;
        if (!locationOk || !axesOk) {
            ++failures;
        }
        EXPECT_TRUE(axesOk) << "rotator " << pose.rotation.Pitch << " " << pose.rotation.Yaw << " "
                            << pose.rotation.Roll;
    }
    EXPECT_GT(checked, 19000);
}

TEST(PoseMathTest, KeyToCameraPoseCases) {
    CameraFrame key{0.0f, {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f};
    CameraPose pose = keyToCameraPose(key, 100.0f, {0, 0, 0});
    EXPECT_EQ(pose.location.X, -100.0f) << "the file's X axis is mirrored";
    EXPECT_EQ(pose.location.Y, 200.0f);
    EXPECT_EQ(pose.location.Z, 300.0f);
    EXPECT_EQ(bitsOf(pose.fov), 0x42652EE0u) << "one ulp below the float nearest 180/pi";
    EXPECT_EQ(pose.rotation.Pitch, -16384) << "the identity key looks straight down";

    key.location[0] = 1.0f, key.location[1] = 0.0f, key.location[2] = 0.0f;
    pose = keyToCameraPose(key, 100.0f, {0, 16384, 0});
    EXPECT_NEAR(pose.location.X, 0.0f, 1e-3f) << "yaw turns +X toward +Y, so -X toward -Y";
    EXPECT_NEAR(pose.location.Y, -100.0f, 1e-3f);
    EXPECT_NEAR(pose.location.Z, 0.0f, 1e-3f);

    const double h = std::sqrt(0.5);
    pose = keyToCameraPose(keyWithRotation(h, h, 0.0, 0.0), 100.0f, {0, 0, 0});
    EXPECT_LE(std::abs(pose.rotation.Pitch), 1) << "a quarter turn about the file's X is level";
    EXPECT_LE(std::abs(pose.rotation.Yaw - 16384), 1) << "and faces the game's +Y";
    EXPECT_LE(std::abs(pose.rotation.Roll), 1);
}

TEST(PoseMathTest, LevelCamerasKeepTheirRoll) {
    // A camera whose horizon is level (what Blender's "track to" gives) takes
    // the roll's arc cosine of a value rounding to about 1, on either side.
    // Above 1 it is clamped; below, the floats 1 - 2^-24 and 1 - 2^-23 give
    // 3.6 and 5.1 units, truncated toward zero: within 5 units of level, or
    // 6 of a half turn. Never -2147483648, never flipped.
    int frames = 0;
    for (int yawDegrees = 0; yawDegrees < 360; yawDegrees += 5) {
        for (int tiltDegrees = -85; tiltDegrees <= 85; tiltDegrees += 5) {
            double yaw = yawDegrees * pi / 180.0;
            double tilt = (90 + tiltDegrees) * pi / 180.0;  // 90 about X: level, facing +Y
            double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
            double ct = std::cos(tilt / 2), st = std::sin(tilt / 2);
            // About Z by yaw after about X by tilt; upside down adds a half
            // turn about the camera's own view axis.
            double w = cy * ct, x = cy * st, y = sy * st, z = sy * ct;
            SCOPED_TRACE(testing::Message() << "yaw " << yawDegrees << ", tilt " << tiltDegrees);
            Rotator upright = keyToCameraPose(keyWithRotation(w, x, y, z), 100.0f, {}).rotation;
            Rotator upsideDown =
                keyToCameraPose(keyWithRotation(-z, y, -x, w), 100.0f, {}).rotation;
            EXPECT_LE(std::abs(upright.Roll), 5) << upright.Roll;
            EXPECT_GE(std::abs(upsideDown.Roll), 32768 - 6) << upsideDown.Roll;
            EXPECT_LE(std::abs(upsideDown.Roll), 32768) << upsideDown.Roll;
            ++frames;
        }
    }
    EXPECT_EQ(frames, 72 * 35);
}

TEST(PoseMathTest, DegenerateKeysStillGiveInvalidAngles) {
    // The clamp leaves NaN alone: a zero or NaN key has no orientation.
    for (float w : {0.0f, nan}) {
        SCOPED_TRACE(w);
        CameraFrame key{0.0f, {1.0f, 2.0f, 3.0f}, {w, 0.0f, 0.0f, 0.0f}, 1.0f};
        expectRotator(keyToCameraPose(key, 100.0f, {}).rotation,
                      {invalidAngle, invalidAngle, invalidAngle});
    }
    expectRotator(quatToRotator({0, 0, 0, 0}), {invalidAngle, invalidAngle, invalidAngle});
}

}  // namespace
