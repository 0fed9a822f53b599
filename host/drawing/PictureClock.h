#pragma once

#include "ReplayClock.h"
#include "hostsim/Game.h"

// The plug-in's own clock as the host's pictures follow it: the plug-in's
// replay clock rule, fed with what the host reported on every rendered frame,
// gives the time the plug-in worked with on that frame. One per session, so
// that every picture and the record of settings read the same time.
class PictureClock {
public:
    // Every rendered frame, in order; as the plug-in's, the clock moves only
    // while a replay is shown.
    void addFrame(const hostsim::FrameRecord& record) {
        if (record.inReplay) {
            clock_.advance(record.replayTime, record.secondsElapsed);
        }
    }
    // The plug-in's clock as of the last frame.
    float animationTime() const { return clock_.animationTime; }

private:
    ReplayClock clock_;
};
