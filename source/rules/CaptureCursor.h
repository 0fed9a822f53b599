#pragma once

// Which of a replay's frames a capture samples. The game reports the replay
// time in steps of its ticks but moves the actors on every rendered frame,
// so a sample is true to its time only on the frame on which the time moves
// on by a tick: the first frame after a start or a seek shows the tick it
// reached with the actors already a frame further. That frame, and the first
// after any frame without the replay or with a time that is not finite, only
// settles the capture on the replay (the drawable asks then which replay it
// is); each step of the time after it is sampled.

// What one frame's replay time calls for.
enum class CaptureFrame {
    none,    // the time did not move (a pause), or is not finite
    settle,  // a first frame: the time noted, no sample
    sample,  // the time moved on by a step of the replay
};

class CaptureCursor {
public:
    // The frame's replay time. A time that goes back, or on by more than
    // captureSegmentGap (the gap at which the capture file starts a new
    // segment), is a seek.
    CaptureFrame next(float replayTime);
    // A frame on which the replay was not shown, or on which the drawable
    // could not tell which replay it was: the next one settles again.
    void lose() { placed_ = false; }

private:
    bool placed_ = false;
    float last_ = 0.0f;  // the replay time on the last frame, once placed
};
