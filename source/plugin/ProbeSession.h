#pragma once

#include <chrono>
#include <filesystem>

#include "ProbeRecording.h"

// A probe from flycue_probe to the frame that fills it and writes its file.
struct ProbeSession {
    bool running = false;
    std::filesystem::path target;
    ProbeRecording recording;
    std::chrono::steady_clock::time_point started;
};
