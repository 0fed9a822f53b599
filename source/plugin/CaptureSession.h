#pragma once

#include <filesystem>
#include <string>

#include "CaptureCursor.h"
#include "CaptureFile.h"
#include "CaptureRecording.h"

class ReplayWrapper;

// A capture from flycue_capture_start to the flycue_capture_stop that writes
// it: where it goes, the replay it is of and its samples.
struct CaptureSession {
    enum class Phase {
        none,     // no capture
        running,  // the drawable samples each new replay time
        stopped,  // no more samples (the maximum, memory, or a write that failed);
                  // flycue_capture_stop writes the ones taken
    };
    Phase phase = Phase::none;
    std::filesystem::path target;
    ReplayIdentity replay;
    CaptureCursor cursor;
    CaptureRecording recording;
    // Made when the capture starts, so that reporting exhausted memory needs none.
    std::string outOfMemoryLine;
};

// What the replay file shown says about itself; a text the game hands out
// null is empty.
ReplayIdentity replayIdentity(ReplayWrapper& file);
