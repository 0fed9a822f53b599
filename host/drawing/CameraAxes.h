#pragma once

#include "hostsim/Game.h"

// A direction in game coordinates (forward +X, right +Y, up +Z), unit length.
struct GameDirection {
    double x, y, z;
};

// The camera's axes as the game reads its rotator: yaw about +Z, then pitch
// raising +X toward +Z, then roll lowering +Y toward -Z; 65536 units to the
// turn, any 32-bit value taken within its turn. In double precision, for the
// host's pictures: the module's own float arithmetic is posemath's.
struct CameraAxes {
    GameDirection forward, right, up;
};
CameraAxes cameraAxes(const Rotator& rotation);
