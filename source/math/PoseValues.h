#pragma once

#include <cstdint>

namespace posemath {

// A location in game units and an orientation in rotator units (65536 to the
// full turn): what the pose arithmetic takes and gives. Shaped as the
// platform SDK's Vector and Rotator but not those types, so that the rules
// build without any SDK; the plug-in converts at its edge (GameValues.h).
struct Vector {
    float X, Y, Z;
};

struct Rotator {
    std::int32_t Pitch, Yaw, Roll;
};

}  // namespace posemath
