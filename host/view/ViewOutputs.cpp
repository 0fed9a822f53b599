/*
 * Runs the camera view's optional outputs side by side through a session: start, then addFrame for
 * each frame, then finish. An output that was not asked for stays empty, and the later calls pass
 * over it. Files are opened at the start, so a path that cannot be created is reported before any
 * frame is handled.
 */
#include "ViewOutputs.h"

#include <ostream>

#include <fmt/format.h>

#include "ConsoleFormat.h"

bool ViewOutputs::start(const ViewOptions& options, double renderFps, std::ostream& err) {
    options_ = options;
    // With nothing asked for, arena_ stays null, which is what makes addFrame return at once.
    if (!options_.any()) {
        return true;
    }
    std::string error;
    arena_ = standardArena(error);
    if (arena_ == nullptr) {
        err << "flycue-host: " << error << '\n';
        return false;
    }
    if (!options_.sheetPath.empty()) {
        if (!sheetFile_.open(options_.sheetPath)) {
            err << fmt::format("flycue-host: cannot create the camera view file {}\n",
                               QuotedText{options_.sheetPath});
            return false;
        }
        // Made only once its file is open; the sheet gathers frames in memory until finish.
        sheet_.emplace(options_.every, options_.aspect());
    }
    if (!options_.pointsPath.empty()) {
        // Exists before its file is opened. If the opening fails, finish still finds it, and
        // ViewPoints::finish counts an unopened file as success.
        points_.emplace();
        if (!points_->open(options_.pointsPath)) {
            err << fmt::format("flycue-host: cannot create the view points file {}\n",
                               QuotedText{options_.pointsPath});
            return false;
        }
    }
    if (!options_.videoPath.empty()) {
        video_ = std::make_unique<ViewVideo>(options_.videoPath, options_.aspect(), renderFps,
                                             options_.encoderWait, err);
        if (!video_->start(*arena_)) {
            err << "flycue-host: " << video_->error() << '\n';
            return false;
        }
    }
    return true;
}

void ViewOutputs::addFrame(const hostsim::FrameRecord& record, float animationTime) {
    if (arena_ == nullptr) {
        return;
    }
    if (sheet_) {
        sheet_->addFrame(record, animationTime);
    }
    if (points_) {
        points_->addFrame(record, animationTime, *arena_, options_.aspect());
    }
    if (video_) {
        video_->addFrame(record, animationTime);
    }
}

// One failure does not stop the rest: each output is still finished, and written remembers that
// something went wrong.
bool ViewOutputs::finish(const PictureLegend& legend, std::ostream& err) {
    bool written = true;
    if (sheet_ && sheetFile_.isOpen()) {
        // The sheet is turned into text only now, since the legend arrives with this call.
        sheetFile_.stream() << sheet_->svg(*arena_, legend);
        if (!sheetFile_.commit()) {
            err << fmt::format("flycue-host: writing the camera view file {} failed\n",
                               QuotedText{options_.sheetPath});
            written = false;
        }
    }
    if (points_ && !points_->finish()) {
        err << fmt::format("flycue-host: writing the view points file {} failed\n",
                           QuotedText{options_.pointsPath});
        written = false;
    }
    if (video_) {
        if (!video_->finish()) {
            err << "flycue-host: " << video_->error() << '\n';
            written = false;
        }
        // Dropped only after its error has been read, as the message belongs to the video.
        video_.reset();
    }
    // With the outputs gone, a further finish writes nothing and returns true.
    sheet_.reset();
    points_.reset();
    return written;
}
