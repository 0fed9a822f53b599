#pragma once

// One animation key as read from the file: nine floats, in file order.
struct CameraFrame {
    float time;         // seconds on the animation's own clock
    float location[3];  // X, Y, Z in file units
    float rotation[4];  // quaternion, scalar first: W, X, Y, Z
    float fov;          // radians
};

static_assert(sizeof(CameraFrame) == 36);
