#pragma once

#include <iosfwd>
#include <memory>
#include <optional>

#include "ArenaModel.h"
#include "OutputFile.h"
#include "PictureLegend.h"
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
    // Every rendered frame, in order, with the animation time the plug-in
    // worked with on it (its clock less its start time).
    void addFrame(const hostsim::FrameRecord& record, float animationTime);
    // Writes and closes everything; false, reported on err naming the file,
    // when an output could not be written.
    bool finish(const PictureLegend& legend, std::ostream& err);

private:
    ViewOptions options_;
    const ArenaModel* arena_ = nullptr;
    std::optional<ViewSheet> sheet_;
    OutputFile sheetFile_;
    std::optional<ViewPoints> points_;
    std::unique_ptr<ViewVideo> video_;
};
