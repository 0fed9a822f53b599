#include "VideoCanvas.h"

#if defined(FLYCUE_HAVE_CAIRO)

#include <bit>
#include <cstdint>
#include <utility>

#include "CairoShapes.h"
#include "Yuv420.h"

namespace {

// Asks for the image's memory in the blocks the frame will draw on before
// cairo draws: the image is larger than a processor's own cache and the
// lines lie scattered over it, so that cairo's blending of their edges and
// then the conversion would otherwise wait on memory a line at a time.
void fetchBlocks(const unsigned char* pixels, std::size_t stride, const DrawnArea& blocks) {
#if defined(__GNUC__)
    for (int row = 0; row < blocks.rows(); ++row) {
        const unsigned char* top =
            pixels + stride * static_cast<std::size_t>(row * DrawnArea::blockHeight);
        for (int word = 0; word < blocks.wordsPerRow(); ++word) {
            for (std::uint64_t bits = blocks.rowBits(row)[word]; bits != 0; bits &= bits - 1) {
                const int column = 64 * word + std::countr_zero(bits);
                const unsigned char* at =
                    top + 4 * static_cast<std::size_t>(column * DrawnArea::blockWidth);
                __builtin_prefetch(at, 1);
                __builtin_prefetch(at + stride, 1);
            }
        }
    }
#else
    (void)pixels;
    (void)stride;
    (void)blocks;
#endif
}

}  // namespace

struct VideoCanvas::Cairo {
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    ~Cairo() {
        if (context != nullptr) {
            cairo_destroy(context);
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

VideoCanvas::VideoCanvas(int width, int height)
    : cairo_(std::make_unique<Cairo>()),
      width_(width),
      height_(height),
      converted_{{std::vector<unsigned char>(yuv420Size(width, height)), DrawnArea(width, height)},
                 {std::vector<unsigned char>(yuv420Size(width, height)), DrawnArea(width, height)}},
      drawn_(width, height) {
    cairo_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_->context = cairo_create(cairo_->surface);
}

VideoCanvas::~VideoCanvas() = default;

bool VideoCanvas::ok() const {
    return cairo_status(cairo_->context) == CAIRO_STATUS_SUCCESS;
}

std::string VideoCanvas::error() const {
    return cairo_status_to_string(cairo_status(cairo_->context));
}

bool VideoCanvas::draw(const FrameShapes& frame) {
    // The conversion leaves the image its ground for the next frame; only
    // a first frame, or one on another ground, needs it painted.
    if (!groundLaid_ || !(frame.ground == ground_)) {
        drawShapes(cairo_->context, frame);
        drawn_.markAll();
    } else {
        drawn_.clear();
        drawn_.markShapes(frame, [this](const TextShape& text) {
            const TextInk ink = textInk(cairo_->context, text);
            return DrawnArea::InkBox{ink.left, ink.top, ink.right, ink.bottom};
        });
        fetchBlocks(cairo_image_surface_get_data(cairo_->surface),
                    static_cast<std::size_t>(cairo_image_surface_get_stride(cairo_->surface)),
                    drawn_);
        drawShapesOverGround(cairo_->context, frame);
    }
    cairo_surface_flush(cairo_->surface);
    if (!ok()) {
        groundLaid_ = false;
        return false;
    }
    const std::uint32_t ground = (std::uint32_t{frame.ground.red} << 16) |
                                 (std::uint32_t{frame.ground.green} << 8) | frame.ground.blue;
    // Into the buffer that does not hold the frame drawn last; where the
    // frame it holds was ground, and the new one is too, it is left alone.
    Converted& into = converted_[1 - last_];
    const bool sameGround = into.holdsFrame && into.ground == frame.ground;
    xrgbToYuv420Clearing(cairo_image_surface_get_data(cairo_->surface), width_, height_,
                         static_cast<std::size_t>(cairo_image_surface_get_stride(cairo_->surface)),
                         into.yuv420.data(), ground, &drawn_, sameGround ? &into.held : nullptr);
    cairo_surface_mark_dirty(cairo_->surface);
    std::swap(into.held, drawn_);
    into.ground = frame.ground;
    into.holdsFrame = true;
    last_ = 1 - last_;
    ground_ = frame.ground;
    groundLaid_ = true;
    return true;
}

#else

// Without cairo nothing is drawn: the video reports that this build has no
// video drawing before it makes a canvas (ViewVideo::available).
struct VideoCanvas::Cairo {};

VideoCanvas::VideoCanvas(int width, int height)
    : width_(width),
      height_(height),
      converted_{{{}, DrawnArea(width, height)}, {{}, DrawnArea(width, height)}},
      drawn_(width, height) {}

VideoCanvas::~VideoCanvas() = default;

bool VideoCanvas::ok() const {
    return false;
}

std::string VideoCanvas::error() const {
    return "this build has no video drawing (it needs cairo)";
}

bool VideoCanvas::draw(const FrameShapes&) {
    return false;
}

#endif
