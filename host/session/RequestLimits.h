#pragma once

#include <cstdint>

// The most the host program does for one request, so that no line of a
// script or of the console can ask for work without end. A day of playback at
// the highest frame rate is far beyond any replay, and still finishes.
namespace requestLimits {

// --render-fps and --replay-hz: above any display's refresh rate.
constexpr double maxRate = 1000.0;
// --render-fps: the longest request renders at least one frame.
constexpr double minRenderFps = 1.0 / 86400.0;
// replay_play: a day of replay time.
constexpr double maxPlaySeconds = 86400.0;
// render: a day's frames at the highest rate.
constexpr std::uint64_t maxFrames = 86'400'000;

}  // namespace requestLimits
