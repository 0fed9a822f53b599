#pragma once

#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>

#include "ArenaModel.h"
#include "PathPlot.h"
#include "ReplayClock.h"
#include "ViewOptions.h"
#include "ViewPoints.h"
#include "ViewSheet.h"
#include "ViewVideo.h"
#include "hostsim/Game.h"

// The camera view's outputs of one session: the contact sheet, the video and
// the vertex table, fed with every rendered frame.
class ViewOutputs {
public:
    // Opens what the options ask for; false, reported on err, when one cannot
    // be created or started.
    bool start(const ViewOptions& options, double renderFps, std::ostream& err);
    // Every rendered frame, in order, with the plug-in's start time during it.
    void addFrame(const hostsim::FrameRecord& record, float startTime);
    // The plug-in's clock after the frames so far.
    float animationTime() const { return clock_.animationTime; }
    // Writes and closes everything; false, reported on err naming the file,
    // when an output could not be written.
    bool finish(const PathLegend& legend, std::ostream& err);

private:
    ViewOptions options_;
    const ArenaModel* arena_ = nullptr;
    // The plug-in's own clock rule, fed with what the host reported on each
    // frame, gives the animation time the plug-in worked with.
    ReplayClock clock_;
    std::optional<ViewSheet> sheet_;
    std::ofstream sheetFile_;
    std::optional<ViewPoints> points_;
    std::unique_ptr<ViewVideo> video_;
};
