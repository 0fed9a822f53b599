#include "ViewVideo.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

#include "CameraProblems.h"
#include "CameraView.h"
#include "ConsoleFormat.h"
#include "PlayFigures.h"
#include "SvgWriter.h"
#include "ViewLook.h"

#if defined(FLYCUE_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

// The longer side of a video frame, pixels; the shorter follows the window's
// aspect, rounded to an even number as the encoder's colour format needs.
constexpr int longSide = 1280;
constexpr double progressSeconds = 30.0;

int evenSide(double length) {
    return std::max(2, 2 * static_cast<int>(std::lround(length / 2.0)));
}

}  // namespace

#if defined(FLYCUE_HAVE_CAIRO)

struct ViewVideo::Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    std::vector<WindowSegment> visible;
    PlayFigures play;
    ~Canvas() {
        if (context != nullptr) {
            cairo_destroy(context);
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

bool ViewVideo::available() {
    return true;
}

#else

struct ViewVideo::Canvas {};

bool ViewVideo::available() {
    return false;
}

#endif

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

ViewVideo::~ViewVideo() = default;

#if defined(FLYCUE_HAVE_CAIRO)

bool ViewVideo::start(const ArenaModel& arena) {
    segments_ = arena.segments();
    canvas_ = std::make_unique<Canvas>();
    canvas_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    canvas_->context = cairo_create(canvas_->surface);
    if (cairo_status(canvas_->context) != CAIRO_STATUS_SUCCESS) {
        error_ = fmt::format("cannot draw a {}x{} frame: {}", width_, height_,
                             cairo_status_to_string(cairo_status(canvas_->context)));
        return false;
    }
    cairo_select_font_face(canvas_->context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(canvas_->context, 20.0);
    if (!output_.open(path_)) {
        error_ = fmt::format("cannot create the video file {}", QuotedText{path_});
        return false;
    }
    output_.handOver();
    // Raw frames in cairo's own layout: on a little-endian machine each pixel
    // is blue, green, red and an unused byte.
    std::vector<std::string> argv = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y", "-f", "rawvideo",
        "-pix_fmt", "bgr0", "-video_size", fmt::format("{}x{}", width_, height_), "-framerate",
        fmt::format("{}", fps_), "-i", "pipe:0", "-an", "-c:v", "libx264", "-preset", "veryfast",
        "-crf", "20", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4",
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
    if (encoderStopped_ || !canvas_) {
        return;
    }
    cairo_t* cr = canvas_->context;
    const double w = width_, h = height_;
    const double lineScale = std::max(w, h) / 1280.0;
    cairo_set_source_rgb(cr, viewGround[0] / 255.0, viewGround[1] / 255.0, viewGround[2] / 255.0);
    cairo_paint(cr);
    const double dim = record.cameraSet ? 1.0 : 0.45;
    std::string label;
    CameraProblem problem = cameraProblem(record.camera);
    if (problem == CameraProblem::none) {
        CameraView view(record.camera, aspect_);
        view.visibleSegments(segments_, canvas_->visible);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (std::optional<WindowLine> horizon = view.horizon()) {
            cairo_set_dash(cr, nullptr, 0, 0.0);
            cairo_set_source_rgb(cr, dim * viewHorizon.red / 255.0, dim * viewHorizon.green / 255.0,
                                 dim * viewHorizon.blue / 255.0);
            cairo_set_line_width(cr, viewHorizon.width * lineScale);
            cairo_move_to(cr, horizon->a.x * w, horizon->a.y * h);
            cairo_line_to(cr, horizon->b.x * w, horizon->b.y * h);
            cairo_stroke(cr);
        }
        for (ArenaStyle style : {ArenaStyle::ceiling, ArenaStyle::wall, ArenaStyle::marking,
                                 ArenaStyle::field, ArenaStyle::blueGoal, ArenaStyle::orangeGoal}) {
            ViewLook look = viewLook(style);
            bool any = false;
            for (const WindowSegment& s : canvas_->visible) {
                if (s.style == style) {
                    cairo_move_to(cr, s.a.x * w, s.a.y * h);
                    cairo_line_to(cr, s.b.x * w, s.b.y * h);
                    any = true;
                }
            }
            if (!any) {
                continue;
            }
            const double dashes[] = {8.0 * lineScale, 6.0 * lineScale};
            cairo_set_dash(cr, dashes, look.dashed ? 2 : 0, 0.0);
            cairo_set_source_rgb(cr, dim * look.red / 255.0, dim * look.green / 255.0,
                                 dim * look.blue / 255.0);
            cairo_set_line_width(cr, look.width * lineScale);
            cairo_stroke(cr);
        }
        cairo_set_dash(cr, nullptr, 0, 0.0);
        // The ball and the cars, as the sheet draws them.
        playFigures(view, record.ball, record.cars, canvas_->play);
        for (const CarFigure& car : canvas_->play.cars) {
            const unsigned* rgb = car.team == 0 ? blueCarColour : orangeCarColour;
            for (const WindowSegment& s : car.edges) {
                cairo_move_to(cr, s.a.x * w, s.a.y * h);
                cairo_line_to(cr, s.b.x * w, s.b.y * h);
            }
            cairo_set_source_rgb(cr, dim * rgb[0] / 255.0, dim * rgb[1] / 255.0,
                                 dim * rgb[2] / 255.0);
            cairo_set_line_width(cr, 1.4 * lineScale);
            cairo_stroke(cr);
        }
        if (const std::optional<BallFigure>& ball = canvas_->play.ball) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, ball->centre.x * w, ball->centre.y * h, std::max(ball->radius * w, 1.0),
                      0.0, 2.0 * 3.14159265358979323846);
            cairo_set_source_rgb(cr, dim * ballColour[0] / 255.0, dim * ballColour[1] / 255.0,
                                 dim * ballColour[2] / 255.0);
            cairo_fill(cr);
        }
        // The centre of the window, where the camera aims.
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.5);
        cairo_set_line_width(cr, 1.5 * lineScale);
        cairo_move_to(cr, w / 2 - 9 * lineScale, h / 2);
        cairo_line_to(cr, w / 2 + 9 * lineScale, h / 2);
        cairo_move_to(cr, w / 2, h / 2 - 9 * lineScale);
        cairo_line_to(cr, w / 2, h / 2 + 9 * lineScale);
        cairo_stroke(cr);
    } else {
        label = "   " + cameraProblemText(problem, record.camera.fov);
    }
    std::string text = record.cameraSet ? fmt::format("replay {}   animation {}   fov {:.1f}\u00b0",
                                                      secondsText(record.replayTime),
                                                      secondsText(animationTime), record.camera.fov)
                                        : fmt::format("replay {}   camera not set by flycue",
                                                      secondsText(record.replayTime));
    text += label;
    cairo_set_source_rgb(cr, viewText[0] / 255.0, viewText[1] / 255.0, viewText[2] / 255.0);
    cairo_move_to(cr, 16.0, 32.0);
    cairo_show_text(cr, text.c_str());
    cairo_surface_flush(canvas_->surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error_ = fmt::format("drawing frame {} for {} failed: {}", record.frame, path_,
                             cairo_status_to_string(cairo_status(cr)));
        encoderStopped_ = true;
        return;
    }

    const unsigned char* data = cairo_image_surface_get_data(canvas_->surface);
    const int stride = cairo_image_surface_get_stride(canvas_->surface);
    bool sent = true;
    if (stride == width_ * 4) {
        sent = encoder_.write(data,
                              static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_));
    } else {
        for (int row = 0; row < height_ && sent; ++row) {
            sent = encoder_.write(
                data + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride),
                static_cast<std::size_t>(width_) * 4);
        }
    }
    if (!sent) {
        encoderStopped_ = true;
        return;
    }
    ++frames_;
    if (frames_ % progressEvery_ == 0) {
        progress_ << fmt::format("flycue-host: {}: {} frames ({:.0f} s of session) encoded\n",
                                 path_, frames_, static_cast<double>(frames_) / fps_);
        progress_.flush();
    }
}

bool ViewVideo::finish() {
    bool drawn = error_.empty();
    bool encoded = encoder_.finish();
    if (drawn && encoded && !encoderStopped_ && output_.commit()) {
        return true;
    }
    output_.discard();
    if (!drawn) {
        return false;
    }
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
        error_ = fmt::format("writing the video file {} failed", QuotedText{path_});
    }
    return false;
}

#else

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
