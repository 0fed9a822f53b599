#include "PathPlot.h"

#include <algorithm>
#include <cmath>

#include "ArenaDrawing.h"
#include "CameraProblems.h"
#include "PathDrawing.h"
#include "PlotPanel.h"
#include "SvgWriter.h"

namespace {

// The page: its width, the room left of the panels for the axis labels, the
// header's height and the most each panel may take.
constexpr double pageWidth = 1000.0;
constexpr double panelLeft = 78.0;
constexpr double headerHeight = 132.0;
constexpr double topPanelHeight = 660.0;
constexpr double sidePanelHeight = 420.0;
constexpr double margin = 400.0;      // game units around the arena and the path
constexpr double sideMargin = 250.0;  // above and below, in the side panel

// The standard arena, as the built-in description has it. The session checks
// that it reads before anything is drawn; should it not, the preview draws
// the path alone.
const ArenaModel& previewArena() {
    static const ArenaModel none;
    std::string error;
    const ArenaModel* arena = standardArena(error);
    return arena != nullptr ? *arena : none;
}

// The three world extents the panels show: the arena, grown to hold the path.
struct Extents {
    PlotRange y, x, z;
};

Extents extentsOf(const PathSamples& samples) {
    ArenaBounds arena = arenaBounds(previewArena());
    Extents e{
        {arena.low.y, arena.high.y}, {arena.low.x, arena.high.x}, {arena.low.z, arena.high.z}};
    if (samples.start()) {
        for (int bound = 0; bound < 2; ++bound) {
            const std::array<double, 3>& v = bound == 0 ? samples.low() : samples.high();
            e.x.include(v[0]);
            e.y.include(v[1]);
            e.z.include(v[2]);
        }
    }
    return {{e.y.low - margin, e.y.high + margin},
            {e.x.low - margin, e.x.high + margin},
            {e.z.low - sideMargin, e.z.high + sideMargin}};
}

// One scale for both panels, so that the side panel lines up under the top one.
double scaleOf(const Extents& e) {
    return std::min({(pageWidth - panelLeft - 30.0) / e.y.size(), topPanelHeight / e.x.size(),
                     sidePanelHeight / e.z.size()});
}

// The size of a pixel in game units when the picture shows the arena alone:
// the finest the preview ever draws. Samples closer than a quarter of it are
// merged.
double finestPixel() {
    return 1.0 / scaleOf(extentsOf(PathSamples(1.0)));
}

// Grid spacing: the smallest round step that leaves room for its labels.
double gridStep(double scale) {
    for (double step : {100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        if (step * scale >= 56.0) {
            return step;
        }
    }
    return 50000.0;
}

void drawGrid(SvgWriter& svg, const PlotPanel& panel, double step) {
    svg.line("<g stroke=\"#e3e3e3\" stroke-width=\"1\">");
    for (double h = std::ceil(panel.h.low / step) * step; h <= panel.h.high; h += step) {
        svg.line("<line x1=\"" + svgNumber(panel.px(h)) + "\" y1=\"" + svgNumber(panel.top) +
                 "\" x2=\"" + svgNumber(panel.px(h)) + "\" y2=\"" +
                 svgNumber(panel.top + panel.height()) + "\"/>");
    }
    for (double v = std::ceil(panel.v.low / step) * step; v <= panel.v.high; v += step) {
        svg.line("<line x1=\"" + svgNumber(panel.left) + "\" y1=\"" + svgNumber(panel.py(v)) +
                 "\" x2=\"" + svgNumber(panel.left + panel.width()) + "\" y2=\"" +
                 svgNumber(panel.py(v)) + "\"/>");
    }
    svg.line("</g>");
    svg.line("<g font-size=\"11\" fill=\"#555\">");
    for (double h = std::ceil(panel.h.low / step) * step; h <= panel.h.high; h += step) {
        svg.text(panel.px(h), panel.top + panel.height() + 15, svgNumber(h + 0.0, 0),
                 "text-anchor=\"middle\"");
    }
    for (double v = std::ceil(panel.v.low / step) * step; v <= panel.v.high; v += step) {
        svg.text(panel.left - 6, panel.py(v) + 4, svgNumber(v + 0.0, 0), "text-anchor=\"end\"");
    }
    svg.line("</g>");
}

// A panel's frame, grid, axis labels and title; the arena and the path go inside.
void drawAxes(SvgWriter& svg, const PlotPanel& panel, const std::string& title, const char* hName,
              const char* vName, const std::string& clipId) {
    std::string box = "x=\"" + svgNumber(panel.left) + "\" y=\"" + svgNumber(panel.top) +
                      "\" width=\"" + svgNumber(panel.width()) + "\" height=\"" +
                      svgNumber(panel.height()) + "\"";
    svg.line("<clipPath id=\"" + clipId + "\"><rect " + box + "/></clipPath>");
    svg.line("<rect " + box + " fill=\"#fafafa\" stroke=\"none\"/>");
    drawGrid(svg, panel, gridStep(panel.scale));
    svg.text(panel.left + panel.width(), panel.top + panel.height() + 32,
             std::string(hName) + " (game units) \u2192",
             "text-anchor=\"end\" font-size=\"12\" fill=\"#333\"");
    double middle = panel.top + panel.height() / 2;
    svg.text(panel.left - 50, middle, std::string(vName) + " \u2192",
             "text-anchor=\"middle\" font-size=\"12\" fill=\"#333\" transform=\"rotate(-90 " +
                 svgNumber(panel.left - 50) + " " + svgNumber(middle) + ")\"");
    svg.text(panel.left, panel.top - 10, title,
             "font-size=\"14\" font-weight=\"bold\" fill=\"#222\"");
}

// What the session showed, in one sentence or three.
std::string shownText(const PathSamples& samples, std::uint64_t frames) {
    if (samples.count() == 0) {
        return noCameraSetText(frames);
    }
    std::string shown = "Camera set on " + std::to_string(samples.count()) + " of " +
                        std::to_string(frames) + " rendered frames, animation time " +
                        svgNumber(samples.firstTime(), 2) + " s to " +
                        svgNumber(samples.lastTime(), 2) + " s.";
    if (samples.notFinite() > 0) {
        shown +=
            " On " + std::to_string(samples.notFinite()) + " of them the location was not finite.";
    }
    if (samples.beyondLimit()) {
        shown += " Part of the path lies outside the picture.";
    }
    return shown;
}

// The key to the drawing's marks, on one line.
void drawKey(SvgWriter& svg, double tickInterval) {
    const double left = panelLeft;
    const double y = 116.0;
    auto at = [](double value) { return svgNumber(value); };
    svg.line("<g font-size=\"12\" fill=\"#333\">");
    svg.line("<line x1=\"" + at(left) + "\" y1=\"" + at(y - 4) + "\" x2=\"" + at(left + 26) +
             "\" y2=\"" + at(y - 4) + "\" stroke=\"" + pathColour + "\" stroke-width=\"2\"/>");
    svg.text(left + 32, y, "camera path");
    svg.line("<line x1=\"" + at(left + 130) + "\" y1=\"" + at(y - 4) + "\" x2=\"" + at(left + 148) +
             "\" y2=\"" + at(y - 12) + "\" stroke=\"" + tickColour +
             "\" stroke-width=\"1.3\" stroke-linecap=\"round\"/>");
    svg.text(left + 154, y,
             "view direction every " + svgNumber(tickInterval, tickInterval < 1.0 ? 1 : 0) + " s");
    svg.line("<circle cx=\"" + at(left + 340) + "\" cy=\"" + at(y - 4) + "\" r=\"6\" fill=\"" +
             startColour + "\"/>");
    svg.text(left + 351, y, "start");
    svg.line("<rect x=\"" + at(left + 395) + "\" y=\"" + at(y - 10) +
             "\" width=\"11\" height=\"11\" fill=\"none\" stroke=\"" + endColour +
             "\" stroke-width=\"2.5\"/>");
    svg.text(left + 412, y, "end (animation time)");
    for (auto [offset, colour] :
         {std::pair{560.0, blueGoalColour}, std::pair{574.0, orangeGoalColour}}) {
        svg.line("<rect x=\"" + at(left + offset) + "\" y=\"" + at(y - 10) +
                 "\" width=\"12\" height=\"12\" fill=\"" + colour + "\" fill-opacity=\"0.5\"/>");
    }
    svg.text(left + 592, y, "blue and orange goals");
    svg.line("<line x1=\"" + at(left + 740) + "\" y1=\"" + at(y - 4) + "\" x2=\"" + at(left + 766) +
             "\" y2=\"" + at(y - 4) + "\" stroke=\"" + ballPathColour +
             "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>");
    svg.text(left + 772, y, "ball");
    svg.line("</g>");
}

void drawHeader(SvgWriter& svg, const PictureLegend& legend, const PathSamples& samples,
                std::uint64_t frames) {
    svg.text(panelLeft, 30, "Camera path set by flycue", titleStyle);
    svg.labelled(panelLeft, 54, {{"file", orUnknown(legend.file)}});
    svg.labelled(panelLeft, 73,
                 {{"scale", orUnknown(legend.scale)},
                  {"rotation", orUnknown(legend.rotation)},
                  {"start time", startTimeText(legend)}});
    svg.text(panelLeft, 92, shownText(samples, frames), noteStyle);
    drawKey(svg, shownTickInterval(samples));
}

void drawPanel(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples,
               const PathSamples& ball, bool top) {
    const char* id = top ? "top-view" : "side-view";
    if (top) {
        drawAxes(svg, panel, "Top view, from above", "y", "x", id);
    } else {
        drawAxes(svg, panel, "Side view, looking toward +x", "y", "z", id);
    }
    PanelAxes axes{&PathPoint::y, top ? &PathPoint::x : &PathPoint::z};
    svg.line(std::string("<g clip-path=\"url(#") + id + ")\">");
    if (top) {
        drawTopArena(svg, panel, previewArena());
    } else {
        drawSideArena(svg, panel, previewArena());
    }
    drawBallPath(svg, panel, ball, axes);
    drawPath(svg, panel, samples, axes);
    svg.line("</g>");
    drawEnds(svg, panel, samples, axes);
}

}  // namespace

PathPlot::PathPlot() : samples_(finestPixel() / 4.0), ball_(finestPixel() / 4.0) {}

void PathPlot::addFrame(const hostsim::FrameRecord& record, float animationTime) {
    ++frames_;
    if (record.cameraSet) {
        samples_.add(animationTime, record.camera, !previousSet_);
    }
    previousSet_ = record.cameraSet;
    bool ball = record.cameraSet && record.ball.has_value();
    if (ball) {
        ball_.add(animationTime, {record.ball->location, {0, 0, 0}, 90.0f}, !previousBall_);
    }
    previousBall_ = ball;
}

std::string PathPlot::svg(const PictureLegend& legend) const {
    Extents extents = extentsOf(samples_);
    const double scale = scaleOf(extents);
    PlotPanel top{panelLeft, headerHeight + 30.0, scale, extents.y, extents.x};
    PlotPanel side{panelLeft, top.top + top.height() + 80.0, scale, extents.y, extents.z};

    SvgWriter svg;
    svg.line("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    drawHeader(svg, legend, samples_, frames_);
    drawPanel(svg, top, samples_, ball_, true);
    drawPanel(svg, side, samples_, ball_, false);
    return svg.document(pageWidth, side.top + side.height() + 48.0);
}
