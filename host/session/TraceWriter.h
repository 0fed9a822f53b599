#pragma once

#include <fstream>
#include <string>

#include "hostsim/Game.h"

// Writes one CSV row per rendered frame: what the host reported and the
// camera's pose after the drawables ran.
class TraceWriter {
public:
    // Returns false when the file cannot be created.
    bool open(const std::string& path);
    void write(const hostsim::FrameRecord& record);
    // Finishes the file; false when any row could not be written.
    bool close();

private:
    std::ofstream out_;
};
