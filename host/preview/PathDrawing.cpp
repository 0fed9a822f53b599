#include "PathDrawing.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "LabelPlacement.h"

namespace {

constexpr double tickLength = 450.0;    // game units
constexpr double maxShownTicks = 40.0;  // over the shot's whole time
constexpr double ticksPerLabel = 4.0;   // at least, between two time labels

// How far from its point a label may go: the marks' labels go as far as it
// takes (a line leads to them), a tick's label stays beside its tick.
constexpr double markReach = 4000.0;
constexpr double cutReach = 240.0;
constexpr double tickReach = 30.0;

constexpr LabelStyle markLabel{12.0, true};
constexpr LabelStyle tickLabel{10.0, false};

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

// A direction tick's time label: where the tick starts, the way away from
// where the camera looks, and the times of every labelled tick drawn there.
struct TickLabel {
    Pixel at;
    Pixel away;
    std::vector<double> seconds;
};

// "2 s", "2, 4 s", "2, 4, … 12 s": a camera that stands still has its times
// in one label.
std::string tickLabelText(const std::vector<double>& seconds) {
    std::string text;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        if (seconds.size() > 3 && i > 1 && i + 1 < seconds.size()) {
            if (i == 2) {
                text += ", \u2026";
            }
            continue;
        }
        text += (i == 0                                          ? ""
                 : i + 1 == seconds.size() && seconds.size() > 3 ? " "
                                                                 : ", ") +
                svgNumber(seconds[i], 0);
    }
    return text + " s";
}

// Draws the ticks and gives their labels, those on one spot merged.
std::vector<TickLabel> drawTicks(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples,
                                 PanelAxes axes) {
    double interval = shownTickInterval(samples);
    double labelInterval = nextTickInterval(interval);
    while (labelInterval < ticksPerLabel * interval) {
        labelInterval = nextTickInterval(labelInterval);
    }
    const double labelEvery = std::round(labelInterval / interval);
    std::string ticks;
    std::vector<TickLabel> labels;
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
            double seconds = tick.bucket * interval;
            bool merged = false;
            for (TickLabel& label : labels) {
                if (std::fabs(label.at.x - from.x) < 3.0 && std::fabs(label.at.y - from.y) < 3.0) {
                    label.seconds.push_back(seconds);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                labels.push_back({from, {from.x - to.x, from.y - to.y}, {seconds}});
            }
        }
        first = false;
    }
    svg.line(std::string("<g stroke=\"") + tickColour +
             "\" stroke-width=\"1.3\" stroke-linecap=\"round\">");
    svg.line(ticks + "</g>");
    return labels;
}

// Which way an end's label goes: on the far side from the path, along the
// line from a point some way into the path to the end.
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

PageBox around(Pixel at, double half) {
    return {at.x - half, at.y - half, at.x + half, at.y + half};
}

// Places a label and writes it, with a line to its point when it had to go
// further off; nothing when there was no room.
void writeLabel(SvgWriter& svg, LabelPlacement& placement, Pixel at, Pixel direction,
                const std::string& text, LabelStyle style, double reach, const char* colour) {
    std::optional<PlacedLabel> label = placement.place(at, direction, text, style, reach);
    if (!label) {
        return;
    }
    if (label->leader) {
        svg.line("<line x1=\"" + svgNumber(label->from.x) + "\" y1=\"" + svgNumber(label->from.y) +
                 "\" x2=\"" + svgNumber(label->to.x) + "\" y2=\"" + svgNumber(label->to.y) +
                 "\" stroke=\"" + colour + "\" stroke-width=\"1\" stroke-opacity=\"0.7\"/>");
    }
    svg.text(label->x, label->y, text,
             std::string("class=\"plot-label\" text-anchor=\"start\" font-size=\"") +
                 svgNumber(style.size, 0) + "\"" + (style.bold ? " font-weight=\"bold\"" : "") +
                 " fill=\"" + colour +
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
}

void drawCutMark(SvgWriter& svg, double x, double y) {
    svg.line("<path class=\"cut-mark\" d=\"M" + svgNumber(x) + " " + svgNumber(y - 6) +
             "l6 6l-6 6l-6 -6z\" fill=\"white\" stroke=\"" + cutColour + "\" stroke-width=\"2\"/>");
}

void drawSettingsMark(SvgWriter& svg, double x, double y) {
    svg.line("<circle class=\"settings-mark\" cx=\"" + svgNumber(x) + "\" cy=\"" + svgNumber(y) +
             "\" r=\"4.5\" fill=\"white\" stroke=\"" + settingsColour + "\" stroke-width=\"2\"/>");
}

void drawMarksAndLabels(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples,
                        const std::vector<SettingsStart>& settings, PanelAxes axes) {
    // The ticks first: the marks and the labels go over them.
    std::vector<TickLabel> tickLabels = drawTicks(svg, panel, samples, axes);
    LabelPlacement placement(
        {panel.left, panel.top, panel.left + panel.width(), panel.top + panel.height()});
    for (const PathSamples::Cut& cut : samples.cuts()) {
        for (const PathPoint& p : {cut.from, cut.to}) {
            Pixel at = pixelOf(panel, axes, p);
            drawCutMark(svg, at.x, at.y);
            placement.block(around(at, 7.0));
        }
    }
    for (const SettingsStart& start : settings) {
        Pixel at = pixelOf(panel, axes, start.at);
        drawSettingsMark(svg, at.x, at.y);
        placement.block(around(at, 6.0));
    }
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
    svg.line("<circle class=\"start-mark\" cx=\"" + svgNumber(s.x) + "\" cy=\"" + svgNumber(s.y) +
             "\" r=\"5\" fill=\"" + startColour + "\" stroke=\"white\" stroke-width=\"1.5\"/>");
    placement.block(around(e, 9.5));
    placement.block(around(s, 6.5));

    // The most telling labels first: each later one goes where they left room.
    // A camera that stands still: start up and left, end down and right.
    writeLabel(svg, placement, s,
               awayFromPath(panel, axes, samples.start()->at, samples.nearStart(), {-0.7, -0.7}),
               "start " + svgNumber(samples.start()->time, 2) + " s", markLabel, markReach,
               startColour);
    writeLabel(svg, placement, e,
               awayFromPath(panel, axes, samples.end()->at, samples.nearEnd(), {0.7, 0.7}),
               "end " + svgNumber(samples.end()->time, 2) + " s", markLabel, markReach, endColour);
    for (const PathSamples::Cut& cut : samples.cuts()) {
        Pixel from = pixelOf(panel, axes, cut.from);
        Pixel to = pixelOf(panel, axes, cut.to);
        writeLabel(svg, placement, to, {to.x - from.x, to.y - from.y},
                   "cut " + svgNumber(cut.time, 2) + " s", markLabel, cutReach, cutColour);
    }
    for (const SettingsStart& start : settings) {
        writeLabel(svg, placement, pixelOf(panel, axes, start.at), {-0.7, -0.7},
                   "settings " + std::to_string(start.number), markLabel, cutReach, settingsColour);
    }
    for (const TickLabel& label : tickLabels) {
        writeLabel(svg, placement, label.at, label.away, tickLabelText(label.seconds), tickLabel,
                   tickReach, "#666");
    }
}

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
