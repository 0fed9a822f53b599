#include "CameraAxes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// A rotator angle in radians. Whole turns are taken off in integers first, so
// that any 32-bit value gives an angle in [0, 2 pi).
double rotatorRadians(std::int32_t units) {
    std::int64_t inTurn = ((static_cast<std::int64_t>(units) % 65536) + 65536) % 65536;
    return static_cast<double>(inTurn) * (2.0 * std::numbers::pi / 65536.0);
}

}  // namespace

CameraAxes cameraAxes(const Rotator& rotation) {
    double pitch = rotatorRadians(rotation.Pitch);
    double yaw = rotatorRadians(rotation.Yaw);
    double roll = rotatorRadians(rotation.Roll);
    double sp = std::sin(pitch), cp = std::cos(pitch);
    double sy = std::sin(yaw), cy = std::cos(yaw);
    double sr = std::sin(roll), cr = std::cos(roll);
    return {{cp * cy, cp * sy, sp},
            {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp},
            {-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp}};
}
