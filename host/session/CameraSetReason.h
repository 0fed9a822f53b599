#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DispatchedSettings.h"
#include "hostsim/Game.h"

// Why the plug-in set the camera on no frame, as far as the host can tell
// from the frames it rendered and the lines it dispatched: no replay, no
// animation, no keys, not activated, no key due at the animation time, or a
// scale that makes every pose not finite.
class CameraSetReason {
public:
    // Every rendered frame, in order, with its animation time and the
    // settings as of that frame.
    void addFrame(const hostsim::FrameRecord& record, float animationTime,
                  const DispatchedSettings& settings);

    // The reason, in a clause ("the plug-in was not activated
    // (flycue_activate)"); empty when the camera was set or no reason is known.
    std::string text(const DispatchedSettings& settings) const;

private:
    // What kept each frame of a replay from being set, in the order it is
    // looked for.
    enum Cause { noAnimation, noKeys, notActivated, noKeyDue, scaleNotFinite, unknown, causes };

    std::uint64_t frames_ = 0;
    std::uint64_t inReplay_ = 0;
    std::uint64_t set_ = 0;
    std::array<std::uint64_t, causes> counts_{};
    float timeLow_ = 0.0f, timeHigh_ = 0.0f;  // of the frames with no key due
    float scale_ = 0.0f;                      // the last scale that was not finite
};
