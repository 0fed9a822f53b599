#include "PathPlot.h"

#include <algorithm>
#include <cmath>

#include "ArenaDrawing.h"
#include "CameraProblems.h"
#include "LabelPlacement.h"
#include "PathDrawing.h"
#include "PlotPanel.h"
#include "SvgWriter.h"

namespace {

// The page: its width, the room left of the panels for the axis labels, the
// header's height and the most each panel may take.
constexpr double pageWidth = 1000.0;
constexpr double panelLeft = 78.0;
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
std::string shownText(const PathSamples& samples, std::uint64_t frames,
                      const std::string& notSetReason) {
    if (samples.count() == 0) {
        return noCameraSetText(frames, notSetReason);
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

// The key to the drawing's marks, item after item, on as many lines as it takes.
class KeyLine {
public:
    KeyLine(SvgWriter& svg, double y) : svg_(svg), y_(y) {}
    // Room for an item: its mark's width and its text; the mark's left edge.
    double item(double markWidth, const std::string& text) {
        double width = markWidth + 6.0 + textWidth(text, {12.0, false});
        if (x_ > panelLeft && x_ + width > pageWidth - 20.0) {
            x_ = panelLeft;
            y_ += 20.0;
        }
        double left = x_;
        svg_.text(left + markWidth + 6.0, y_, text);
        x_ += width + 22.0;
        return left;
    }
    double y() const { return y_; }

private:
    SvgWriter& svg_;
    double x_ = panelLeft;
    double y_;
};

// Returns the baseline of the key's last line.
double drawKey(SvgWriter& svg, double y, double tickInterval, bool cuts, bool settings) {
    auto at = [](double value) { return svgNumber(value); };
    svg.line("<g font-size=\"12\" fill=\"#333\">");
    KeyLine key(svg, y);
    double left = key.item(26, "camera path");
    svg.line("<line x1=\"" + at(left) + "\" y1=\"" + at(key.y() - 4) + "\" x2=\"" + at(left + 26) +
             "\" y2=\"" + at(key.y() - 4) + "\" stroke=\"" + pathColour +
             "\" stroke-width=\"2\"/>");
    left = key.item(
        18, "view direction every " + svgNumber(tickInterval, tickInterval < 1.0 ? 1 : 0) + " s");
    svg.line("<line x1=\"" + at(left) + "\" y1=\"" + at(key.y() - 4) + "\" x2=\"" + at(left + 18) +
             "\" y2=\"" + at(key.y() - 12) + "\" stroke=\"" + tickColour +
             "\" stroke-width=\"1.3\" stroke-linecap=\"round\"/>");
    left = key.item(12, "start");
    svg.line("<circle cx=\"" + at(left + 6) + "\" cy=\"" + at(key.y() - 4) + "\" r=\"6\" fill=\"" +
             startColour + "\"/>");
    left = key.item(12, "end (animation time)");
    svg.line("<rect x=\"" + at(left) + "\" y=\"" + at(key.y() - 10) +
             "\" width=\"11\" height=\"11\" fill=\"none\" stroke=\"" + endColour +
             "\" stroke-width=\"2.5\"/>");
    if (cuts) {
        left = key.item(12, "cut: the last place before it, the first after it");
        drawCutMark(svg, left + 6, key.y() - 4);
    }
    if (settings) {
        left = key.item(10, "new settings");
        drawSettingsMark(svg, left + 5, key.y() - 4);
    }
    left = key.item(26, "blue and orange goals");
    for (auto [offset, colour] :
         {std::pair{0.0, blueGoalColour}, std::pair{14.0, orangeGoalColour}}) {
        svg.line("<rect x=\"" + at(left + offset) + "\" y=\"" + at(key.y() - 10) +
                 "\" width=\"12\" height=\"12\" fill=\"" + colour + "\" fill-opacity=\"0.5\"/>");
    }
    left = key.item(26, "ball");
    svg.line("<line x1=\"" + at(left) + "\" y1=\"" + at(key.y() - 4) + "\" x2=\"" + at(left + 26) +
             "\" y2=\"" + at(key.y() - 4) + "\" stroke=\"" + ballPathColour +
             "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>");
    svg.line("</g>");
    return key.y();
}

// The header: the title, the settings (of each part of the path, when they
// changed), what the session showed and the key. Returns its height.
double drawHeader(SvgWriter& svg, const PictureLegend& legend,
                  const std::vector<PictureLegend>& parts, std::uint64_t partCount,
                  const PathSamples& samples, std::uint64_t frames) {
    svg.text(panelLeft, 30, "Camera path set by flycue", titleStyle);
    double y = 54;
    if (parts.size() <= 1) {
        const PictureLegend& shown = parts.empty() ? legend : parts.front();
        svg.labelled(panelLeft, y, {{"file", orUnknown(shown.file)}});
        y += 19;
        svg.labelled(panelLeft, y,
                     {{"scale", orUnknown(shown.scale)},
                      {"rotation", orUnknown(shown.rotation)},
                      {"start time", startTimeText(shown)}});
    } else {
        for (std::size_t i = 0; i < parts.size(); ++i, y += 19) {
            svg.labelled(panelLeft, y,
                         {{"settings", std::to_string(i + 1)},
                          {"file", orUnknown(parts[i].file)},
                          {"scale", orUnknown(parts[i].scale)},
                          {"rotation", orUnknown(parts[i].rotation)},
                          {"start time", startTimeText(parts[i])}});
        }
        if (partCount > parts.size()) {
            std::uint64_t more = partCount - parts.size();
            svg.text(panelLeft, y,
                     "and " + std::to_string(more) + (more == 1 ? " change" : " changes") +
                         " of settings more, not numbered on the path",
                     noteStyle);
        } else {
            y -= 19;
        }
    }
    y += 19;
    svg.text(panelLeft, y, shownText(samples, frames, legend.cameraNotSet), noteStyle);
    y = drawKey(svg, y + 24, shownTickInterval(samples), !samples.cuts().empty(), parts.size() > 1);
    return y + 16;
}

void drawPanel(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples,
               const PathSamples& ball, const std::vector<SettingsStart>& settings, bool top) {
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
    drawMarksAndLabels(svg, panel, samples, settings, axes);
}

}  // namespace

PathPlot::PathPlot() : samples_(finestPixel() / 4.0), ball_(finestPixel() / 4.0) {}

void PathPlot::addFrame(const hostsim::FrameRecord& record, float animationTime,
                        const PictureLegend& settings) {
    ++frames_;
    if (record.cameraSet) {
        bool newPart = partCount_ == 0 || !(settings == current_);
        if (newPart) {
            ++partCount_;
            current_ = settings;
            if (parts_.size() < maxSettingsShown) {
                parts_.push_back({settings, std::nullopt});
            }
        }
        // The clock going back, or leaping ahead by far more than its steps,
        // is a seek: a new pass, not a move of the camera.
        double step = double(animationTime) - double(previousTime_);
        bool seek = previousSet_ && (step < 0.0 || step > std::max(0.25, 4.0 * timeStep_));
        if (previousSet_ && step > 0.0 && !seek) {
            timeStep_ = static_cast<float>(step);
        }
        samples_.add(animationTime, record.camera, !previousSet_ || newPart || seek);
        // Where the part begins: its first finite place, for the parts numbered.
        const auto& at = record.camera.location;
        if (partCount_ == parts_.size() && !parts_.back().first && std::isfinite(at.X) &&
            std::isfinite(at.Y) && std::isfinite(at.Z)) {
            parts_.back().first = PathPoint{at.X, at.Y, at.Z};
        }
        previousTime_ = animationTime;
    }
    previousSet_ = record.cameraSet;
    bool ball = record.cameraSet && record.ball.has_value();
    if (ball) {
        ball_.add(animationTime, {record.ball->location, {0, 0, 0}, 90.0f}, !previousBall_);
    }
    previousBall_ = ball;
}

std::string PathPlot::svg(const PictureLegend& legend) const {
    const PathSamples samples = samples_.settled();
    const PathSamples ball = ball_.settled();
    Extents extents = extentsOf(samples);
    const double scale = scaleOf(extents);
    std::vector<PictureLegend> parts;
    std::vector<SettingsStart> starts;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts.push_back(parts_[i].settings);
        if (i > 0 && parts_[i].first) {
            starts.push_back({static_cast<int>(i + 1), *parts_[i].first});
        }
    }

    SvgWriter svg;
    svg.line("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    double header = drawHeader(svg, legend, parts, partCount_, samples, frames_);
    PlotPanel top{panelLeft, header + 30.0, scale, extents.y, extents.x};
    PlotPanel side{panelLeft, top.top + top.height() + 80.0, scale, extents.y, extents.z};
    drawPanel(svg, top, samples, ball, starts, true);
    drawPanel(svg, side, samples, ball, starts, false);
    return svg.document(pageWidth, side.top + side.height() + 48.0);
}
