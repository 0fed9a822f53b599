#pragma once

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "math/PoseValues.h"

// The pose arithmetic's values as the SDK's own types and back, where the
// plug-in hands a pose to the game or reads one from it.
inline Vector toGame(posemath::Vector v) {
    return Vector(v.X, v.Y, v.Z);
}
inline Rotator toGame(posemath::Rotator r) {
    return Rotator(r.Pitch, r.Yaw, r.Roll);
}
inline posemath::Vector fromGame(const Vector& v) {
    return {v.X, v.Y, v.Z};
}
inline posemath::Rotator fromGame(const Rotator& r) {
    return {r.Pitch, r.Yaw, r.Roll};
}
