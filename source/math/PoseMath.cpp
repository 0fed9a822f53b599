#include "math/PoseMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "math/Trig.h"

namespace posemath {

// Bit-exactness: every expression below is evaluated in float, one rounding
// per operation (the build forbids contraction into fused multiply-adds and
// x87 excess precision), sums left to right and three-factor products as
// (a * b) * c, exactly as written. Reordering terms, hoisting a reciprocal or
// "simplifying" a product by a zero changes last bits, signs of zeros or
// whether a NaN propagates. Sine, cosine, arc sine and arc cosine are the
// project's own correctly rounded ones, so no platform library enters.

namespace {

// Constants by bit pattern: their decimal spellings are near neighbours that
// a compiler might read differently.
constexpr float halfAngleFactor = std::bit_cast<float>(0x38490FDEu);  // 3 ulp above pi/65536
constexpr float piPrime = std::bit_cast<float>(0x40490FDAu);          // 1 ulp below pi
constexpr float halfPiPrime = std::bit_cast<float>(0x3FC90FDAu);      // 1 ulp below pi/2
constexpr float degreesFactor = std::bit_cast<float>(0x42652EE0u);    // 1 ulp below 180/pi
constexpr float pitchScale = std::bit_cast<float>(0x46800000u);       // 16384
constexpr float yawRollScale = std::bit_cast<float>(0x47000000u);     // 32768
constexpr float negation = std::bit_cast<float>(0xBF800000u);         // -1

constexpr std::int32_t invalidAngle = INT32_MIN;

// Truncation toward zero; NaN and anything outside the int32 range give
// -2147483648 (what x86's cvttss2si yields, but a plain cast of such a value
// is undefined behaviour, so the range is tested first).
std::int32_t toRotatorUnits(float angle) {
    if (angle >= -2147483648.0f && angle < 2147483648.0f) {
        return static_cast<std::int32_t>(angle);
    }
    return invalidAngle;
}

// Rounding can push a cosine or sine just past 1 (a level camera's roll on
// about one frame in five); that is clamped so it does not turn into a NaN
// angle. A NaN or infinite argument is left alone so degenerate poses still
// give -2147483648.
float clampOvershoot(float x) {
    if (std::isfinite(x)) {
        if (x > 1.0f) {
            return 1.0f;
        }
        if (x < -1.0f) {
            return -1.0f;
        }
    }
    return x;
}

float asinOf(float x) {
    return crAsin(clampOvershoot(x));
}
float acosOf(float x) {
    return crAcos(clampOvershoot(x));
}

// Divides by the length rather than multiplying by its reciprocal.
Vector normalised(Vector v) {
    float length = std::sqrt((v.X * v.X + v.Y * v.Y) + v.Z * v.Z);
    return {v.X / length, v.Y / length, v.Z / length};
}

}  // namespace

float halfAngle(std::int32_t units) {
    return static_cast<float>(units) * halfAngleFactor;
}

Quat rotatorToQuat(Rotator r) {
    // One sine-and-cosine evaluation per half angle: the same bits as crSin
    // and crCos, from one argument reduction each.
    SinCos pitch = crSinCos(halfAngle(r.Pitch));
    SinCos yaw = crSinCos(halfAngle(r.Yaw));
    SinCos roll = crSinCos(halfAngle(r.Roll));
    float SP = pitch.sin, CP = pitch.cos;
    float SY = yaw.sin, CY = yaw.cos;
    float SR = roll.sin, CR = roll.cos;
    Quat q;
    q.X = (CR * SP) * SY - (SR * CP) * CY;
    // Starts from the negated CR: the zero rotator gives Y = -0.0.
    q.Y = ((-CR) * SP) * CY - (SR * CP) * SY;
    q.Z = (CR * CP) * SY - (SR * SP) * CY;
    q.W = (CR * CP) * CY + (SR * SP) * SY;
    return q;
}

namespace {

// The products keyToCameraPose strings together, kept inline within this unit.
[[gnu::always_inline]] inline Quat multiply(Quat a, Quat b) {
    Quat q;
    q.X = a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y;
    q.Y = a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X;
    q.Z = a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W;
    q.W = a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z;
    return q;
}

[[gnu::always_inline]] inline Vector rotate(Vector v, Quat q) {
    // Both products in full, zero W terms included: a non-finite component
    // of q must reach every result as NaN.
    Quat pure{v.X, v.Y, v.Z, 0.0f};
    Quat conjugate{-q.X, -q.Y, -q.Z, q.W};
    Quat turned = multiply(multiply(q, pure), conjugate);
    return {turned.X, turned.Y, turned.Z};
}

}  // namespace

Quat quatMultiply(Quat a, Quat b) {
    return multiply(a, b);
}

Vector rotateVector(Vector v, Quat q) {
    return rotate(v, q);
}

namespace {

[[gnu::always_inline]] inline RotatorArguments argumentsOf(Quat q) {
    Vector f = normalised(rotate({1.0f, 0.0f, 0.0f}, q));
    Vector r = normalised(rotate({0.0f, 1.0f, 0.0f}, q));
    Vector u = normalised(rotate({0.0f, 0.0f, 1.0f}, q));

    RotatorArguments args;
    args.pitchSine = f.Z;
    args.yawSine = f.Y / std::sqrt(f.X * f.X + f.Y * f.Y);
    // The horizontal at right angles to the view: on the camera's right when
    // upright, on its left when upside down. H's zero components stay in the
    // products for the signs of zeros and for NaN propagation.
    args.upsideDown = u.Z < 0.0f;
    Vector h{0.0f, 0.0f, args.upsideDown ? -1.0f : 1.0f};
    Vector horizontal{(f.Y * h.Z - f.Z * h.Y) * negation, (f.Z * h.X - f.X * h.Z) * negation,
                      (f.X * h.Y - f.Y * h.X) * negation};
    Vector l = normalised(horizontal);
    args.rollCosine = (l.X * r.X + l.Y * r.Y) + l.Z * r.Z;
    args.facingBack = f.X < 0.0f;
    args.rightDown = r.Z < 0.0f;
    return args;
}

}  // namespace

RotatorArguments rotatorArguments(Quat q) {
    return argumentsOf(q);
}

Rotator quatToRotator(Quat q) {
    RotatorArguments args = argumentsOf(q);

    Rotator result;
    result.Pitch = toRotatorUnits((asinOf(args.pitchSine) / halfPiPrime) * pitchScale);

    float yaw = asinOf(args.yawSine);
    if (args.facingBack) {
        // Facing -X gives +32768, not -32768.
        yaw = yaw >= 0.0f ? piPrime - yaw : -piPrime - yaw;
    }
    result.Yaw = toRotatorUnits((yaw / piPrime) * yawRollScale);

    float rho = acosOf(args.rollCosine);
    float roll;
    if (!args.rightDown) {
        roll = args.upsideDown ? rho + (-piPrime) : -rho;
    } else {
        roll = args.upsideDown ? piPrime - rho : rho;
    }
    result.Roll = toRotatorUnits((roll / piPrime) * yawRollScale);
    return result;
}

namespace {

// Mirroring the file's X axis negates Y and Z of a rotation.
[[gnu::always_inline]] inline Quat orientationOf(CameraFrame key, Quat qa) {
    Quat p{key.rotation[1], -key.rotation[2], -key.rotation[3], key.rotation[0]};
    // The same quaternion on every call: computed on the first.
    static const Quat c = rotatorToQuat(cameraAxisCorrection);
    return multiply(qa, multiply(p, c));
}

}  // namespace

Quat keyOrientation(CameraFrame key, Rotator animationRotation) {
    return orientationOf(key, rotatorToQuat(animationRotation));
}

CameraPose keyToCameraPose(CameraFrame key, float animationScale, Rotator animationRotation) {
    float s = animationScale;
    Quat qa = rotatorToQuat(animationRotation);

    // Mirroring the file's X axis negates X of a location.
    Vector v{(-s) * key.location[0], s * key.location[1], s * key.location[2]};

    CameraPose pose;
    pose.location = rotate(v, qa);
    pose.rotation = quatToRotator(orientationOf(key, qa));
    pose.fov = key.fov * degreesFactor;
    return pose;
}

bool isFinitePose(const CameraPose& pose) {
    return std::isfinite(pose.location.X) && std::isfinite(pose.location.Y) &&
           std::isfinite(pose.location.Z) && std::isfinite(pose.fov) &&
           pose.rotation.Pitch != invalidAngle && pose.rotation.Yaw != invalidAngle &&
           pose.rotation.Roll != invalidAngle;
}

}  // namespace posemath
