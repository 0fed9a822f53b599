#pragma once

// Generated from blender/flycue/io/shared_values.json by tools/shared_values_header.py:
// change the values there and run it. The values the plug-in, the host program, the
// checker and the Blender add-on share; the add-on reads the same file.

#include <string_view>

namespace sharedvalues {

// The animation's scale until flycue_scale sets one: game units per file unit (a Blender metre).
inline constexpr float animationScale = 100.0f;

// The frames the game renders per second unless told otherwise: the checker holds key spacing to
// it, the host program renders at it and the add-on exports keys at it.
inline constexpr double renderFps = 60.0;

// The replay's ticks per second unless it says otherwise: the steps in which the replay time moves.
inline constexpr double recordFps = 30.0;

// The game window's width to height unless told otherwise.
inline constexpr double aspectWidth = 16.0;
inline constexpr double aspectHeight = 9.0;

// The ball's radius, game units.
inline constexpr float ballRadius = 92.75f;

// A car's hitbox (an Octane's): its length, width and height, and where its centre lies from the
// car's origin along the car's own axes (forward, right, up); game units.
inline constexpr float carHitboxSize[3] = {118.0074f, 84.1994f, 36.1591f};
inline constexpr float carHitboxOffset[3] = {13.8757f, 0.0f, 20.755f};

// The capture file's "format" and "version", and its "columns": the numbers of one row.
inline constexpr std::string_view captureFormat = "flycue capture";
inline constexpr int captureVersion = 1;
inline constexpr std::string_view captureColumns[] = {
    "time", "x", "y", "z", "pitch", "yaw", "roll",
};

}  // namespace sharedvalues
