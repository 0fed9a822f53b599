#include "DrawnArea.h"

#include <algorithm>
#include <cmath>

namespace {

// Antialiasing blends a shape's edge into about a pixel beyond it.
constexpr double blend = 2.0;

}  // namespace

DrawnArea::DrawnArea(int width, int height)
    : width_(width),
      height_(height),
      columns_((width + tile - 1) / tile),
      rows_((height + tile - 1) / tile),
      marked_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), false) {}

void DrawnArea::clear() {
    std::fill(marked_.begin(), marked_.end(), false);
}

void DrawnArea::markAll() {
    std::fill(marked_.begin(), marked_.end(), true);
}

void DrawnArea::markBox(double left, double top, double right, double bottom) {
    if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
          std::isfinite(bottom))) {
        markAll();
        return;
    }
    if (right < 0.0 || bottom < 0.0 || left >= width_ || top >= height_) {
        return;
    }
    const int c0 = static_cast<int>(std::max(left, 0.0)) / tile;
    const int r0 = static_cast<int>(std::max(top, 0.0)) / tile;
    const int c1 = static_cast<int>(std::min(right, width_ - 1.0)) / tile;
    const int r1 = static_cast<int>(std::min(bottom, height_ - 1.0)) / tile;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            marked_[index(c, r)] = true;
        }
    }
}

void DrawnArea::markLine(FramePoint a, FramePoint b, double margin) {
    // Points along the line, step apart: every point of the line lies
    // within half a step of one, so boxes of margin and half a step round
    // them hold everything within margin of the line.
    constexpr double step = tile / 2.0;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(length) || !std::isfinite(margin) || length > 4.0 * (width_ + height_)) {
        markAll();
        return;
    }
    const int steps = static_cast<int>(std::ceil(length / step));
    const double reach = margin + step / 2.0;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        markBox(x - reach, y - reach, x + reach, y + reach);
    }
}

void DrawnArea::markShapes(const FrameShapes& frame) {
    struct Marker {
        DrawnArea& area;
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
            // Above the baseline by the face's ascent, below by its descent,
            // each within the font's size.
            area.markBox(0.0, text.at.y - text.size - blend, area.width_,
                         text.at.y + text.size / 2.0 + blend);
        }
    };
    frame.forEach(Marker{*this});
}
