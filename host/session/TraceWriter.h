#pragma once

#include <string>

#include "OutputFile.h"

#include "hostsim/Game.h"

// Writes one CSV row per rendered frame: what the host reported and the
// camera's pose after the drawables ran. The file takes its name once it is
// closed; until then the rows go beside it.
class TraceWriter {
public:
    // Returns false when the file cannot be created.
    bool open(const std::string& path);
    void write(const hostsim::FrameRecord& record);
    // Finishes the file and puts it in place; false when any row could not be
    // written.
    bool close();

private:
    OutputFile out_;
};
