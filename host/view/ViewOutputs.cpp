#include "ViewOutputs.h"

#include <ostream>

bool ViewOutputs::start(const ViewOptions& options, double renderFps, std::ostream& err) {
    options_ = options;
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
        sheetFile_.open(options_.sheetPath, std::ios::binary | std::ios::trunc);
        if (!sheetFile_) {
            err << "flycue-host: cannot create the camera view file " << options_.sheetPath << '\n';
            return false;
        }
        sheet_.emplace(options_.every, options_.aspect());
    }
    if (!options_.pointsPath.empty()) {
        points_.emplace();
        if (!points_->open(options_.pointsPath)) {
            err << "flycue-host: cannot create the view points file " << options_.pointsPath
                << '\n';
            return false;
        }
    }
    if (!options_.videoPath.empty()) {
        video_ = std::make_unique<ViewVideo>(options_.videoPath, options_.aspect(), renderFps, err);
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

bool ViewOutputs::finish(const PictureLegend& legend, std::ostream& err) {
    bool written = true;
    if (sheet_ && sheetFile_.is_open()) {
        sheetFile_ << sheet_->svg(*arena_, legend);
        sheetFile_.close();
        if (!sheetFile_) {
            err << "flycue-host: writing the camera view file " << options_.sheetPath
                << " failed\n";
            written = false;
        }
    }
    if (points_ && !points_->finish()) {
        err << "flycue-host: writing the view points file " << options_.pointsPath << " failed\n";
        written = false;
    }
    if (video_) {
        if (!video_->finish()) {
            err << "flycue-host: " << video_->error() << '\n';
            written = false;
        }
        video_.reset();
    }
    sheet_.reset();
    points_.reset();
    return written;
}
