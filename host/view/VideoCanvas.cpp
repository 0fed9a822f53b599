#include "VideoCanvas.h"

#if defined(FLYCUE_HAVE_CAIRO)

#include "CairoShapes.h"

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

VideoCanvas::VideoCanvas(int width, int height) : cairo_(std::make_unique<Cairo>()) {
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
    drawShapes(cairo_->context, frame);
    cairo_surface_flush(cairo_->surface);
    return ok();
}

const unsigned char* VideoCanvas::pixels() const {
    return cairo_image_surface_get_data(cairo_->surface);
}

int VideoCanvas::stride() const {
    return cairo_image_surface_get_stride(cairo_->surface);
}

#endif
