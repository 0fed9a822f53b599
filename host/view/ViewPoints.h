#pragma once

#include <string>

#include "ArenaModel.h"
#include "OutputFile.h"
#include "hostsim/Game.h"

// Writes where the camera view puts each vertex of the arena, on every frame
// the plug-in set the camera: a CSV row per vertex in front of the near
// plane, in window coordinates (0 to 1 from the left and from the top) at
// full double precision, so that another program can compare them.
class ViewPoints {
public:
    // Returns false when the file cannot be created.
    bool open(const std::string& path);
    void addFrame(const hostsim::FrameRecord& record, float animationTime, const ArenaModel& arena,
                  double aspect);
    // Closes the file and puts it in place; false when anything could not be
    // written.
    bool finish();

private:
    OutputFile out_;
};
