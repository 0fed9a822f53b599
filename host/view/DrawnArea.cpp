#include "DrawnArea.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Antialiasing colours the pixels a shape's edge passes through, and cairo's
// polygon of a stroke lies within its width: a pixel beyond is to spare.
constexpr double blend = 1.0;

}  // namespace

DrawnArea::DrawnArea(int width, int height)
    : width_(width),
      height_(height),
      columns_((width + blockWidth - 1) / blockWidth),
      rows_((height + blockHeight - 1) / blockHeight),
      wordsPerRow_(static_cast<std::size_t>(columns_ + 63) / 64),
      bits_(wordsPerRow_ * static_cast<std::size_t>(rows_), 0) {}

void DrawnArea::clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
}

void DrawnArea::markAll() {
    for (int row = 0; row < rows_; ++row) {
        markSpan(row, 0.0, width_ - 1.0);
    }
}

void DrawnArea::markSpan(int row, double left, double right) {
    if (right < 0.0 || left >= width_) {
        return;
    }
    const int first = static_cast<int>(std::max(left, 0.0)) / blockWidth;
    const int last = static_cast<int>(std::min(right, width_ - 1.0)) / blockWidth;
    std::uint64_t* words = bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
    for (int word = first / 64; word <= last / 64; ++word) {
        const int low = std::max(first - 64 * word, 0), high = std::min(last - 64 * word, 63);
        const std::uint64_t upTo = high == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << high) - 1;
        words[word] |= upTo & ~((std::uint64_t{1} << low) - 1);
    }
}

void DrawnArea::markBox(double left, double top, double right, double bottom) {
    if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
          std::isfinite(bottom))) {
        markAll();
        return;
    }
    if (bottom < 0.0 || top >= height_) {
        return;
    }
    const int r0 = static_cast<int>(std::max(top, 0.0)) / blockHeight;
    const int r1 = static_cast<int>(std::min(bottom, height_ - 1.0)) / blockHeight;
    for (int row = r0; row <= r1; ++row) {
        markSpan(row, left, right);
    }
}

void DrawnArea::markLine(FramePoint a, FramePoint b, double margin) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(length) || !std::isfinite(margin) || length > 4.0 * (width_ + height_)) {
        markAll();
        return;
    }
    // A pixel within margin of a point of the line lies within reach of it
    // across and along the rows; half a pixel more covers rounding. In each
    // row of blocks, the line's points within reach of the row's height
    // span the pixels that may be covered, widened by reach.
    const double reach = margin + 0.5;
    if (a.y > b.y) {
        std::swap(a, b);
    }
    if (b.y + reach < 0.0 || a.y - reach >= height_) {
        return;
    }
    // The pixel row at y covers y to y + 1, as the pixel at x covers x to x + 1.
    const int r0 = static_cast<int>(std::max(a.y - reach - 1.0, 0.0)) / blockHeight;
    const int r1 = static_cast<int>(std::min(b.y + reach, height_ - 1.0)) / blockHeight;
    const double dy = b.y - a.y;
    for (int row = r0; row <= r1; ++row) {
        double x0 = a.x, x1 = b.x;
        if (dy > 0.0) {
            const double top = row * blockHeight - reach, bottom = (row + 1) * blockHeight + reach;
            const double t0 = std::clamp((top - a.y) / dy, 0.0, 1.0);
            const double t1 = std::clamp((bottom - a.y) / dy, 0.0, 1.0);
            x0 = a.x + t0 * (b.x - a.x);
            x1 = a.x + t1 * (b.x - a.x);
        }
        markSpan(row, std::min(x0, x1) - reach - 1.0, std::max(x0, x1) + reach);
    }
}

void DrawnArea::markShapes(const FrameShapes& frame,
                           const std::function<InkBox(const TextShape&)>& inkOf) {
    struct Marker {
        DrawnArea& area;
        const std::function<InkBox(const TextShape&)>& inkOf;
        void operator()(const LinesShape& lines) const {
            for (std::size_t i = 0; i + 1 < lines.ends.size(); i += 2) {
                area.markLine(lines.ends[i], lines.ends[i + 1], lines.width / 2.0 + blend);
            }
        }
        void operator()(const DiscShape& disc) const {
            const double r = disc.radius + blend;
            area.markBox(disc.centre.x - r, disc.centre.y - r, disc.centre.x + r,
                         disc.centre.y + r);
        }
        void operator()(const TextShape& text) const {
            if (inkOf) {
                // The glyphs' pixels reach a pixel past their outlines.
                const InkBox ink = inkOf(text);
                area.markBox(ink[0] - blend - 1.0, ink[1] - blend - 1.0, ink[2] + blend + 1.0,
                             ink[3] + blend + 1.0);
                return;
            }
            // Above the baseline by the face's ascent, below by its descent,
            // each within the font's size.
            area.markBox(0.0, text.at.y - text.size - blend, area.width_,
                         text.at.y + text.size / 2.0 + blend);
        }
    };
    frame.forEach(Marker{*this, inkOf});
}
