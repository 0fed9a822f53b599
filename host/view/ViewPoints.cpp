/*
 * Writes a CSV table with a row for each arena vertex that projects into the window on a frame,
 * skipping frames where the plug-in set no camera or the pose cannot be drawn.
 */
#include "ViewPoints.h"

#include <fmt/format.h>

#include "CameraProblems.h"
#include "CameraView.h"
#include "FloatText.h"

bool ViewPoints::open(const std::string& path) {
    if (!out_.open(path)) {
        return false;
    }
    out_.stream() << "frame,replay_time,animation_time,vertex,x,y,depth\n";
    return true;
}

void ViewPoints::addFrame(const hostsim::FrameRecord& record, float animationTime,
                          const ArenaModel& arena, double aspect) {
    if (!record.cameraSet || cameraProblem(record.camera) != CameraProblem::none) {
        return;
    }
    CameraView view(record.camera, aspect);
    std::string rows;
    std::string head = fmt::format("{},{},{},", record.frame, shortestFloat(record.replayTime),
                                   shortestFloat(animationTime));
    for (std::size_t i = 0; i < arena.vertices.size(); ++i) {
        double depth = 0.0;
        // A vertex that does not project gets no row, but i still counts it, so numbers stay the
        // same across frames.
        if (auto point = view.project(arena.vertices[i], &depth)) {
            rows += head;
            // Seventeen significant digits let a double be read back exactly.
            rows += fmt::format("{},{:.17g},{:.17g},{:.17g}\n", i, point->x, point->y, depth);
        }
    }
    out_.stream() << rows;
}

bool ViewPoints::finish() {
    return !out_.isOpen() || out_.commit();
}
