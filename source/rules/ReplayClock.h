#pragma once

// The plug-in's smooth replay clock. The replay time moves in coarse steps;
// between two steps the clock runs on the server's seconds since the last
// step, so the camera moves on every rendered frame.
struct ReplayClock {
    // Takes one frame's two host clocks and returns the new animationTime.
    // A replay time that differs from the anchor (a NaN on either side
    // counts as different) re-anchors first.
    float advance(float replayTime, float secondsElapsed);

    float anchorSecondsElapsed = 0.0f;  // server clock at the last change of replay time
    float anchorReplayTime = 0.0f;      // that replay time
    float animationTime = 0.0f;         // the smoothed replay clock, seconds
};
