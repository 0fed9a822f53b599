#pragma once

#include <cstdint>

#include "CameraFrame.h"
#include "math/PoseValues.h"
#include "math/Quat.h"

namespace posemath {

// The conversion of an animation key into the game's camera pose. Every
// operation is single precision with one rounding per step, in the order the
// formulas in PoseMath.cpp are written: the Linux and Windows builds give the
// same bits for the same key. Pure functions; nothing is allocated.

struct CameraPose {
    Vector location;
    Rotator rotation;
    float fov;  // degrees
};

// The fields of view the game can draw lie strictly between these, in degrees.
inline constexpr float drawableFovLow = 0.0f;
inline constexpr float drawableFovHigh = 180.0f;
constexpr bool isDrawableFov(float degrees) {
    return degrees > drawableFovLow && degrees < drawableFovHigh;
}

// The turn from the game camera's axes (forward +X, right +Y, up +Z) to the
// file camera's (-Z, -X, +Y in the mirrored frame).
inline constexpr Rotator cameraAxisCorrection{-16384, 16384, 0};

// Half of a rotator angle, in radians: what rotatorToQuat takes the sine and
// cosine of.
float halfAngle(std::int32_t units);
// Yaw ⊗ Pitch ⊗ Roll; 65536 rotator units to the full turn, never normalised.
Quat rotatorToQuat(Rotator r);
// The Hamilton product a ⊗ b.
Quat quatMultiply(Quat a, Quat b);
// q ⊗ v ⊗ q*, with the conjugate not divided by the squared length.
Vector rotateVector(Vector v, Quat q);
// What quatToRotator takes the arc sine and arc cosine of, and the signs
// that choose the quadrants of yaw and roll.
struct RotatorArguments {
    float pitchSine;   // of the forward axis's elevation
    float yawSine;     // of the forward axis's heading, in the horizontal
    float rollCosine;  // of the angle between the right axis and the horizontal
    bool facingBack;   // the forward axis points to -X
    bool rightDown;    // the right axis points below the horizontal
    bool upsideDown;   // the up axis points below the horizontal
};
RotatorArguments rotatorArguments(Quat q);
// Pitch in [-16384, 16384], Yaw and Roll in [-32768, 32768]; -2147483648 for
// an angle that comes out NaN (a zero, NaN or infinite quaternion).
Rotator quatToRotator(Quat q);
// The key's orientation in the game: the file quaternion mirrored with the
// file's X axis, corrected for the camera's axes, turned by the animation
// rotation.
Quat keyOrientation(CameraFrame key, Rotator animationRotation);
// The key's location (file X mirrored, scaled, turned by the animation
// rotation), its orientation in the game's camera axes, and its fov in degrees.
CameraPose keyToCameraPose(CameraFrame key, float animationScale, Rotator animationRotation);
// Whether the game camera can take the pose: a finite location and field of
// view, and no angle that came out NaN (-2147483648). A key whose pose is
// not is never set: the frame leaves the camera as it is.
bool isFinitePose(const CameraPose& pose);

}  // namespace posemath
