#pragma once

#include <cstdint>
#include <string>

#include "PathSamples.h"
#include "ReplayClock.h"
#include "hostsim/Game.h"

// The legend's values, each as the plug-in printed it; empty when the session
// never showed it.
struct PathLegend {
    std::string file;
    std::string scale;
    std::string rotation;
    std::string startTime;
};

// Collects what the plug-in did to the camera during a session and draws it
// over the standard arena: a top view and a side view, as one SVG picture.
class PathPlot {
public:
    PathPlot();

    // Every rendered frame, in order. startTime is the plug-in's start time
    // during that frame, which turns the replay clock into animation time.
    void addFrame(const hostsim::FrameRecord& record, float startTime);

    std::string svg(const PathLegend& legend) const;

    // The plug-in's clock as of the last frame.
    float animationTime() const { return clock_.animationTime; }

private:
    PathSamples samples_;
    std::uint64_t frames_ = 0;
    bool previousSet_ = false;
    ReplayClock clock_;
};
