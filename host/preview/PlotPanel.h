#pragma once

#include <algorithm>
#include <string>

#include "SvgWriter.h"

// Beyond this distance from the origin (game units) the preview stops
// growing; farther points are clipped and noted.
constexpr double pictureLimit = 60000.0;

// An extent along one world axis, held within the picture's limit.
struct PlotRange {
    double low, high;
    void include(double value) {
        low = std::min(low, std::max(value, -pictureLimit));
        high = std::max(high, std::min(value, pictureLimit));
    }
    double size() const { return high - low; }
};

// One panel of the preview (the top or the side): world coordinates (h across
// the page, v up the page) to pixels, with one scale for both directions so
// that shapes keep their proportions.
struct PlotPanel {
    double left, top, scale;
    PlotRange h, v;
    double px(double hValue) const { return left + (hValue - h.low) * scale; }
    double py(double vValue) const { return top + (v.high - vValue) * scale; }
    double width() const { return h.size() * scale; }
    double height() const { return v.size() * scale; }
    std::string point(double hValue, double vValue) const {
        return svgNumber(px(hValue)) + "," + svgNumber(py(vValue));
    }
};
