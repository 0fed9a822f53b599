#include "ReplayClock.h"

float ReplayClock::advance(float replayTime, float secondsElapsed) {
    // A negated equality, so that a NaN on either side re-anchors.
    if (!(replayTime == anchorReplayTime)) {
        anchorSecondsElapsed = secondsElapsed;
        anchorReplayTime = replayTime;
    }
    // Left to right in float: the sum is rounded before the anchor comes off.
    animationTime = (secondsElapsed + anchorReplayTime) - anchorSecondsElapsed;
    return animationTime;
}
