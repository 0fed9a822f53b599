/*
 * Sorts frames by how the replay time moved since the last one.
 */
#include "CaptureCursor.h"

#include <cmath>

#include "CaptureFile.h"

CaptureFrame CaptureCursor::next(float replayTime) {
    if (!std::isfinite(replayTime)) {
        placed_ = false;
        return CaptureFrame::none;
    }
    if (placed_ && replayTime == last_) {
        return CaptureFrame::none;
    }
    // From 1.0, a time of 1.25 is sampled; 1.5 or 0.5 settles.
    bool step = placed_ && replayTime > last_ && replayTime - last_ <= captureSegmentGap;
    placed_ = true;
    last_ = replayTime;
    return step ? CaptureFrame::sample : CaptureFrame::settle;
}
