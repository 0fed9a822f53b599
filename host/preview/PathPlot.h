#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PathSamples.h"
#include "PictureLegend.h"
#include "hostsim/Game.h"

// Collects what the plug-in did to the camera during a session and draws it
// over the standard arena: a panel from above and one from the side, as one
// SVG picture.
class PathPlot {
public:
    PathPlot();

    // Every rendered frame, in order, with the animation time the plug-in
    // worked with on it (its clock less its start time) and the settings it
    // worked with. A change of settings, and a jump of the clock (a seek),
    // starts a new part of the path that no line joins to the one before.
    void addFrame(const hostsim::FrameRecord& record, float animationTime,
                  const PictureLegend& settings);

    // legend: the settings at the session's end, shown when the camera was
    // never set; otherwise the legend lists the settings of each part.
    std::string svg(const PictureLegend& legend) const;

    // The parts the legend numbers; changes beyond them are counted only.
    static constexpr std::size_t maxSettingsShown = 8;

private:
    // A part of the session with one set of settings: they, and where and
    // when the camera was first set in it.
    struct SettingsPart {
        PictureLegend settings;
        std::optional<PathPoint> first;
    };

    PathSamples samples_;
    // The ball on the frames where the plug-in set the camera.
    PathSamples ball_;
    bool previousBall_ = false;
    std::uint64_t frames_ = 0;
    bool previousSet_ = false;
    float previousTime_ = 0.0f;
    float timeStep_ = 0.0f;  // the last step of the clock from a set frame to the next
    PictureLegend current_;  // the settings of the part in progress
    std::vector<SettingsPart> parts_;
    std::uint64_t partCount_ = 0;
};
