#pragma once

#include <cstdint>
#include <string>

#include "PathSamples.h"
#include "PictureLegend.h"
#include "hostsim/Game.h"

// Collects what the plug-in did to the camera during a session and draws it
// over the standard arena, with the ball's path over the same frames: a panel
// from above and one from the side, as one SVG picture.
class PathPlot {
public:
    PathPlot();

    // Every rendered frame, in order, with the animation time the plug-in
    // worked with on it (its clock less its start time).
    void addFrame(const hostsim::FrameRecord& record, float animationTime);

    std::string svg(const PictureLegend& legend) const;

private:
    PathSamples samples_;
    // The ball on the frames where the plug-in set the camera.
    PathSamples ball_;
    std::uint64_t frames_ = 0;
    bool previousSet_ = false;
    bool previousBall_ = false;
};
