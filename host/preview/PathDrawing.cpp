#include "PathDrawing.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double tickLength = 450.0;    // game units
constexpr double maxShownTicks = 40.0;  // over the shot's whole time
constexpr double ticksPerLabel = 4.0;   // at least, between two time labels

struct Pixel {
    double x, y;
};

Pixel pixelOf(const PlotPanel& panel, PanelAxes axes, const PathPoint& p) {
    return {panel.px(p.*axes.across), panel.py(p.*axes.up)};
}

void drawLines(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes) {
    for (const std::vector<PathPoint>& run : samples.runs()) {
        std::string points;
        for (const PathPoint& p : run) {
            points += (points.empty() ? "" : " ") + panel.point(p.*axes.across, p.*axes.up);
        }
        // Round caps: where a line was split, the two pieces join without a notch.
        svg.line("<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + pathColour +
                 "\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>");
    }
}

}  // namespace

void drawBallPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& ball, PanelAxes axes) {
    std::string d;
    for (const std::vector<PathPoint>& run : ball.runs()) {
        char command = 'M';
        for (const PathPoint& p : run) {
            d += command + svgNumber(panel.px(p.*axes.across)) + " " +
                 svgNumber(panel.py(p.*axes.up));
            command = 'L';
        }
    }
    if (d.empty()) {
        return;
    }
    svg.line("<path d=\"" + d + "\" fill=\"none\" stroke=\"" + ballPathColour +
             "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\" stroke-linejoin=\"round\"/>");
}

namespace {

// A time label on the side of the tick away from where the camera looks.
std::string tickLabel(Pixel from, Pixel to, double seconds) {
    double dx = from.x - to.x, dy = from.y - to.y;
    double length = std::hypot(dx, dy);
    if (length < 1.0) {
        dx = 0.0, dy = 1.0, length = 1.0;
    }
    return "<text x=\"" + svgNumber(from.x + 16.0 * dx / length) + "\" y=\"" +
           svgNumber(from.y + 16.0 * dy / length + 4.0) + "\">" + svgNumber(seconds, 0) +
           " s</text>\n";
}

void drawTicks(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes) {
    double interval = shownTickInterval(samples);
    double labelInterval = nextTickInterval(interval);
    while (labelInterval < ticksPerLabel * interval) {
        labelInterval = nextTickInterval(labelInterval);
    }
    const double labelEvery = std::round(labelInterval / interval);
    std::string ticks;
    std::string labels;
    bool first = true;
    for (const PathSamples::Tick& tick : samples.ticks(interval)) {
        const PathPoint& p = tick.sample.at;
        GameDirection d = cameraAxes(tick.sample.rotation).forward;
        PathPoint q{p.x + tickLength * d.x, p.y + tickLength * d.y, p.z + tickLength * d.z};
        Pixel from = pixelOf(panel, axes, p);
        Pixel to = pixelOf(panel, axes, q);
        ticks += "<line x1=\"" + svgNumber(from.x) + "\" y1=\"" + svgNumber(from.y) + "\" x2=\"" +
                 svgNumber(to.x) + "\" y2=\"" + svgNumber(to.y) + "\"/>\n";
        bool nearEnd = std::fabs(samples.lastTime() - tick.sample.time) < 2.0 * interval;
        if (!first && !nearEnd && std::fmod(tick.bucket, labelEvery) == 0.0) {
            labels += tickLabel(from, to, tick.bucket * interval);
        }
        first = false;
    }
    svg.line(std::string("<g stroke=\"") + tickColour +
             "\" stroke-width=\"1.3\" stroke-linecap=\"round\">");
    svg.line(ticks + "</g>");
    svg.line("<g font-size=\"10\" fill=\"#666\" text-anchor=\"middle\">");
    svg.line(labels + "</g>");
}

// Where an end's label goes: on the far side from the path, along the line
// from a point some way into the path to the end, so that the label covers
// neither the path nor, when a shot ends where it began, the other label.
Pixel awayFromPath(const PlotPanel& panel, PanelAxes axes, const PathPoint& end,
                   const std::vector<PathPoint>& inward, Pixel fallback) {
    Pixel e = pixelOf(panel, axes, end);
    for (const PathPoint& p : inward) {
        Pixel q = pixelOf(panel, axes, p);
        double dx = e.x - q.x, dy = e.y - q.y;
        double length = std::hypot(dx, dy);
        if (length >= 24.0) {
            return {dx / length, dy / length};
        }
    }
    return fallback;
}

// An end label as placed and the box its text covers, estimated from the
// font size (a bold 12 px character is at most about 7.5 px wide).
struct EndLabel {
    double x, y;  // the text's anchor point on its baseline
    const char* anchor;
    std::string text;
    double left() const {
        double width = 7.5 * static_cast<double>(text.size());
        return anchor[0] == 's' ? x : anchor[0] == 'e' ? x - width : x - width / 2.0;
    }
    double right() const { return left() + 7.5 * static_cast<double>(text.size()); }
    double top() const { return y - 11.0; }
    double bottom() const { return y + 3.0; }
    bool overlaps(const EndLabel& other) const {
        return left() < other.right() + 2.0 && other.left() < right() + 2.0 &&
               top() < other.bottom() + 2.0 && other.top() < bottom() + 2.0;
    }
};

EndLabel placeLabel(Pixel at, Pixel direction, std::string text) {
    const char* anchor = direction.x > 0.4 ? "start" : direction.x < -0.4 ? "end" : "middle";
    double baseline = direction.y > 0.4 ? 10.0 : direction.y < -0.4 ? 0.0 : 4.0;
    return {at.x + 14.0 * direction.x, at.y + 14.0 * direction.y + baseline, anchor,
            std::move(text)};
}

void writeLabel(SvgWriter& svg, const EndLabel& label, const char* colour) {
    svg.text(label.x, label.y, label.text,
             std::string("text-anchor=\"") + label.anchor +
                 "\" font-size=\"12\" font-weight=\"bold\" fill=\"" + colour +
                 "\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\"");
}

}  // namespace

double shownTickInterval(const PathSamples& samples) {
    double interval = samples.tickInterval();
    double span = samples.tickTimeHigh() - samples.tickTimeLow();
    while (span / interval > maxShownTicks) {
        interval = nextTickInterval(interval);
    }
    return interval;
}

void drawPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes) {
    drawLines(svg, panel, samples, axes);
    drawTicks(svg, panel, samples, axes);
}

void drawEnds(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes) {
    if (!samples.start() || !samples.end()) {
        return;
    }
    Pixel s = pixelOf(panel, axes, samples.start()->at);
    Pixel e = pixelOf(panel, axes, samples.end()->at);
    // The end is a hollow square, so that a start on the same spot shows inside it.
    for (auto [colour, width] : {std::pair{"white", "5"}, std::pair{endColour, "2.5"}}) {
        svg.line("<rect x=\"" + svgNumber(e.x - 7) + "\" y=\"" + svgNumber(e.y - 7) +
                 "\" width=\"14\" height=\"14\" fill=\"none\" stroke=\"" + colour +
                 "\" stroke-width=\"" + width + "\"/>");
    }
    svg.line("<circle cx=\"" + svgNumber(s.x) + "\" cy=\"" + svgNumber(s.y) + "\" r=\"5\" fill=\"" +
             startColour + "\" stroke=\"white\" stroke-width=\"1.5\"/>");
    // A camera that stands still: start up and left, end down and right.
    EndLabel start = placeLabel(
        s, awayFromPath(panel, axes, samples.start()->at, samples.nearStart(), {-0.7, -0.7}),
        "start " + svgNumber(samples.start()->time, 2) + " s");
    EndLabel end =
        placeLabel(e, awayFromPath(panel, axes, samples.end()->at, samples.nearEnd(), {0.7, 0.7}),
                   "end " + svgNumber(samples.end()->time, 2) + " s");
    if (end.overlaps(start)) {
        // Stacked under (or over) the start label, clear of it.
        bool below = end.y >= start.y;
        end.y = below ? start.bottom() + 2.0 + 11.0 + 1.0 : start.top() - 2.0 - 3.0 - 1.0;
    }
    writeLabel(svg, start, startColour);
    writeLabel(svg, end, endColour);
}
