/*
 * Draws each frame of a session and pipes it to ffmpeg, which writes the video to a temporary path
 * that takes the final name only on success. start must succeed first: it sets up the canvas, the
 * output file and the encoder, in that order. addFrame then turns a record into shapes, the canvas
 * into pixels, and the encoder takes the bytes. After a failure encoderStopped_ makes addFrame
 * ignore further frames, and finish settles whether the file is kept and what error_ says. Without
 * cairo, the same methods only report that video is unavailable.
 */
#include "ViewVideo.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

#include "ConsoleFormat.h"
#include "SvgWriter.h"
#include "VideoCanvas.h"
#include "ViewFrame.h"

namespace {

// The longer side of a video frame, pixels; the shorter follows the window's
// aspect, rounded to an even number as the encoder's colour format needs.
constexpr int longSide = 1280;
constexpr double progressSeconds = 30.0;

int evenSide(double length) {
    return std::max(2, 2 * static_cast<int>(std::lround(length / 2.0)));
}

}  // namespace

bool ViewVideo::available() {
#if defined(FLYCUE_HAVE_CAIRO)
    return true;
#else
    return false;
#endif
}

// At least 1 for progressEvery_, since addFrame divides by it and a very low rate would round to
// 0. At 60 frames a second it is 1800.
ViewVideo::ViewVideo(std::string path, double aspect, double fps, double encoderWait,
                     std::ostream& progress)
    : path_(std::move(path)),
      aspect_(aspect),
      fps_(fps),
      encoderWait_(encoderWait),
      progress_(progress),
      width_(aspect >= 1.0 ? longSide : evenSide(longSide * aspect)),
      height_(aspect >= 1.0 ? evenSide(longSide / aspect) : longSide),
      progressEvery_(std::max<std::uint64_t>(
          1, static_cast<std::uint64_t>(std::llround(progressSeconds * fps)))) {}

// Defined here, where VideoCanvas is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ViewVideo::~ViewVideo() = default;

#if defined(FLYCUE_HAVE_CAIRO)

bool ViewVideo::start(const ArenaModel& arena) {
    segments_ = arena.segments();
    canvas_ = std::make_unique<VideoCanvas>(width_, height_);
    if (!canvas_->ok()) {
        error_ = fmt::format("cannot draw a {}x{} frame: {}", width_, height_, canvas_->error());
        return false;
    }
    if (!output_.open(path_)) {
        error_ = fmt::format("cannot create the video file {}", QuotedText{path_});
        return false;
    }
    // From here ffmpeg writes the file by its path. In its arguments, -y lets it overwrite what is
    // already there instead of refusing, and -f mp4 settles the format without relying on the
    // name's ending.
    output_.handOver();
    // The frames go in the format the encoder stores (Yuv420.h), a third of
    // the bytes of the RGB that cairo draws, said to be BT.601 in its
    // limited range.
    std::vector<std::string> argv = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y", "-f", "rawvideo",
        "-pix_fmt", "yuv420p", "-video_size", fmt::format("{}x{}", width_, height_), "-framerate",
        fmt::format("{}", fps_), "-i", "pipe:0", "-an", "-c:v", "libx264", "-preset", "superfast",
        "-crf", "20", "-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-color_range", "tv",
        "-movflags", "+faststart", "-f", "mp4",
        // The protocol prefix keeps a name that begins with a
        // dash from reading as an option.
        "file:" + output_.writtenPath().string()};
    if (!encoder_.start(argv, output_.writtenPath(), encoderWait_)) {
        error_ =
            fmt::format("cannot start the encoder for {}: {}", QuotedText{path_}, encoder_.error());
        output_.discard();
        return false;
    }
    return true;
}

void ViewVideo::addFrame(const hostsim::FrameRecord& record, float animationTime) {
    // canvas_ is null until start has run.
    if (encoderStopped_ || !canvas_) {
        return;
    }
    std::string caption =
        record.cameraSet
            ? fmt::format("replay {}   animation {}   fov {:.1f}\u00b0",
                          secondsText(record.replayTime), secondsText(animationTime),
                          record.camera.fov)
            : fmt::format("replay {}   camera not set by flycue", secondsText(record.replayTime));
    viewFrame({record.camera, record.cameraSet, record.ball, record.cars}, segments_, aspect_,
              width_, height_, caption, shapes_);
    if (!canvas_->draw(shapes_)) {
        error_ = fmt::format("drawing frame {} for {} failed: {}", record.frame, QuotedText{path_},
                             canvas_->error());
        // Ends the feeding although the encoder itself may be fine: a video with a frame left out
        // would run ahead of the session from there on.
        encoderStopped_ = true;
        return;
    }
    // Lent to the encoder: the canvas leaves it as it is until the next
    // frame has been handed over.
    const std::vector<unsigned char>& frame = canvas_->yuv420();
    // No reason is recorded here, since finish can tell a stall from an encoder error once the
    // encoder has ended. error_ staying empty is also how finish knows that drawing went well.
    if (!encoder_.writeFrame(frame.data(), frame.size())) {
        encoderStopped_ = true;
        return;
    }
    ++frames_;
    if (frames_ % progressEvery_ == 0) {
        // Counts only frames handed over, so the seconds are video length, not time spent
        // encoding.
        progress_ << fmt::format("flycue-host: {}: {} frames ({:.0f} s of session) encoded\n",
                                 QuotedText{path_}, frames_, static_cast<double>(frames_) / fps_);
        progress_.flush();
    }
}

bool ViewVideo::finish() {
    bool drawn = error_.empty();
    // Called even after a drawing failure, so the encoder is finished before its file is committed
    // or discarded.
    bool encoded = encoder_.finish();
    // The commit comes last in the chain, so the file gets its final name only when all else
    // succeeded.
    if (drawn && encoded && !encoderStopped_ && output_.commit()) {
        return true;
    }
    output_.discard();
    // Keeps the earlier reason in error_, which names the cause better than what the encoder says
    // afterwards.
    if (!drawn) {
        return false;
    }
    // Asked before the general failure, so that a stall gets its own message.
    if (encoder_.stalled()) {
        error_ = fmt::format(
            "the encoder ffmpeg made no progress on {} for {} s; it was stopped and the "
            "unfinished video removed",
            QuotedText{path_}, encoder_.stallSeconds());
    } else if (!encoded) {
        error_ = fmt::format("the encoder ffmpeg failed writing {}: {}", QuotedText{path_},
                             encoder_.error());
        if (!encoder_.messages().empty()) {
            error_ += fmt::format(" (ffmpeg said: {})", QuotedText{encoder_.messages()});
        }
    } else if (encoderStopped_) {
        error_ = fmt::format("the encoder ffmpeg stopped reading frames for {}", QuotedText{path_});
    } else {
        // Only a failed commit is left by now.
        error_ = fmt::format("writing the video file {} failed", QuotedText{path_});
    }
    return false;
}

#else

// The variant for a build without cairo: start gives the reason, frames are ignored and finish
// reports failure.
bool ViewVideo::start(const ArenaModel&) {
    error_ =
        fmt::format("cannot write {}: this build has no video drawing (it needs cairo)", path_);
    return false;
}

void ViewVideo::addFrame(const hostsim::FrameRecord&, float) {}

bool ViewVideo::finish() {
    return false;
}

#endif
