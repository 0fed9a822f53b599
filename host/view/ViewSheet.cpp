#include "ViewSheet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "CameraProblems.h"
#include "CameraView.h"
#include "SvgWriter.h"
#include "ViewLook.h"

namespace {

constexpr double tileBox = 300.0;  // the longer side of a tile, pixels
constexpr double gap = 16.0;
constexpr double margin = 24.0;
constexpr double labelHeight = 22.0;
constexpr double sheetWidth = 1296.0;
constexpr double headerHeight = 140.0;

std::string colour(unsigned red, unsigned green, unsigned blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red & 0xffu, green & 0xffu, blue & 0xffu);
    return text;
}

std::string stroke(const ViewLook& look, double lineScale) {
    return "stroke=\"" + colour(look.red, look.green, look.blue) + "\" stroke-width=\"" +
           svgNumber(look.width * lineScale, 2) + "\"" +
           (look.dashed ? " stroke-dasharray=\"4 3\"" : "");
}

void drawHorizon(SvgWriter& svg, const WindowLine& horizon, double left, double top, double width,
                 double height, double lineScale) {
    svg.line("<path class=\"horizon\" d=\"M" + svgNumber(left + horizon.a.x * width) + " " +
             svgNumber(top + horizon.a.y * height) + "L" + svgNumber(left + horizon.b.x * width) +
             " " + svgNumber(top + horizon.b.y * height) + "\" " + stroke(viewHorizon, lineScale) +
             "/>");
}

// The key to the tiles' lines, on the tiles' own dark ground.
void drawLineKey(SvgWriter& svg, double y) {
    struct Item {
        ViewLook look;
        const char* text;
    };
    const Item items[] = {
        {viewLook(ArenaStyle::field), "field"},
        {viewLook(ArenaStyle::marking), "centre line and circle"},
        {viewLook(ArenaStyle::wall), "walls"},
        {viewLook(ArenaStyle::ceiling), "ceiling (dashed)"},
        {viewLook(ArenaStyle::blueGoal), "blue goal"},
        {viewLook(ArenaStyle::orangeGoal), "orange goal"},
        {viewHorizon, "horizon"},
    };
    // Heavier than in the tiles, so that each kind reads at a glance.
    const double lineScale = 1.0;
    svg.line("<rect x=\"" + svgNumber(margin) + "\" y=\"" + svgNumber(y - 15) + "\" width=\"" +
             svgNumber(sheetWidth - 2 * margin) + "\" height=\"22\" rx=\"3\" fill=\"" +
             colour(viewGround[0], viewGround[1], viewGround[2]) + "\"/>");
    svg.line("<g font-size=\"12\" fill=\"" + colour(viewText[0], viewText[1], viewText[2]) + "\">");
    double x = margin + 12;
    for (const Item& item : items) {
        svg.line("<path d=\"M" + svgNumber(x) + " " + svgNumber(y - 4) + "h26\" fill=\"none\" " +
                 stroke(item.look, lineScale) + "/>");
        svg.text(x + 32, y, item.text);
        x += 32 + 7.2 * static_cast<double>(std::string(item.text).size()) + 26;
    }
    svg.line("</g>");
}

// The ball and the cars over the arena: each car's edges as one path in its
// team's colour, the ball a disc of its size.
void drawPlay(SvgWriter& svg, const CameraView& view, const ViewTile& tile, double left, double top,
              double width, double height, double lineScale) {
    PlayFigures figures;
    playFigures(view, tile.ball, tile.cars, figures);
    for (const CarFigure& car : figures.cars) {
        const unsigned* rgb = car.team == 0 ? blueCarColour : orangeCarColour;
        std::string d;
        for (const WindowSegment& s : car.edges) {
            d += "M" + svgNumber(left + s.a.x * width) + " " + svgNumber(top + s.a.y * height) +
                 "L" + svgNumber(left + s.b.x * width) + " " + svgNumber(top + s.b.y * height);
        }
        svg.line("<path d=\"" + d + "\" stroke=\"" + colour(rgb[0], rgb[1], rgb[2]) +
                 "\" stroke-width=\"" + svgNumber(1.4 * lineScale, 2) + "\"/>");
    }
    if (figures.ball) {
        svg.line("<circle cx=\"" + svgNumber(left + figures.ball->centre.x * width) + "\" cy=\"" +
                 svgNumber(top + figures.ball->centre.y * height) + "\" r=\"" +
                 svgNumber(std::max(figures.ball->radius * width, 1.0), 2) + "\" fill=\"" +
                 colour(ballColour[0], ballColour[1], ballColour[2]) + "\" stroke=\"none\"/>");
    }
}

void drawTile(SvgWriter& svg, const std::vector<ArenaSegment>& segments, const ViewTile& tile,
              std::size_t index, double left, double top, double width, double height,
              double aspect) {
    std::string id = "tile-" + std::to_string(index);
    svg.line("<clipPath id=\"" + id + "\"><rect x=\"" + svgNumber(left) + "\" y=\"" +
             svgNumber(top) + "\" width=\"" + svgNumber(width) + "\" height=\"" +
             svgNumber(height) + "\"/></clipPath>");
    svg.line("<rect x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(top) + "\" width=\"" +
             svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" fill=\"" +
             colour(viewGround[0], viewGround[1], viewGround[2]) + "\"/>");
    CameraProblem problem = cameraProblem(tile.camera);
    if (problem != CameraProblem::none) {
        svg.text(left + width / 2, top + height / 2 + 4,
                 cameraProblemText(problem, tile.camera.fov),
                 "text-anchor=\"middle\" font-size=\"12\" fill=\"#ef9a9a\"");
    } else {
        CameraView view(tile.camera, aspect);
        std::vector<WindowSegment> visible;
        view.visibleSegments(segments, visible);
        // One path per kind of line, so that the sheet stays small.
        const double lineScale = width / 1280.0 * 1.6;
        svg.line("<g clip-path=\"url(#" + id + ")\" fill=\"none\" stroke-linecap=\"round\">");
        if (std::optional<WindowLine> horizon = view.horizon()) {
            drawHorizon(svg, *horizon, left, top, width, height, lineScale);
        }
        for (ArenaStyle style : {ArenaStyle::ceiling, ArenaStyle::wall, ArenaStyle::marking,
                                 ArenaStyle::field, ArenaStyle::blueGoal, ArenaStyle::orangeGoal}) {
            std::string d;
            for (const WindowSegment& s : visible) {
                if (s.style == style) {
                    d += "M" + svgNumber(left + s.a.x * width) + " " +
                         svgNumber(top + s.a.y * height) + "L" + svgNumber(left + s.b.x * width) +
                         " " + svgNumber(top + s.b.y * height);
                }
            }
            if (d.empty()) {
                continue;
            }
            svg.line("<path d=\"" + d + "\" " + stroke(viewLook(style), lineScale) + "/>");
        }
        drawPlay(svg, view, tile, left, top, width, height, lineScale);
        svg.line("</g>");
        // The centre of the window, where the camera aims.
        double cx = left + width / 2, cy = top + height / 2;
        svg.line("<path d=\"M" + svgNumber(cx - 5) + " " + svgNumber(cy) + "h10M" + svgNumber(cx) +
                 " " + svgNumber(cy - 5) + "v10\" stroke=\"#ffffff\" stroke-opacity=\"0.5\"/>");
    }
    svg.line("<text x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(top + height + 15) +
             "\" font-size=\"12\" fill=\"#333\"><tspan fill=\"#777\">replay</tspan> " +
             xmlText(secondsText(tile.replayTime)) +
             "<tspan fill=\"#777\" dx=\"10\">animation</tspan> " +
             xmlText(secondsText(tile.animationTime)) +
             "<tspan fill=\"#777\" dx=\"10\">fov</tspan> " +
             xmlText(std::isfinite(tile.camera.fov) ? svgNumber(tile.camera.fov, 1) + "\u00b0"
                                                    : "not a number") +
             "</text>");
}

}  // namespace

ViewSheet::ViewSheet(double every, double aspect) : every_(every), aspect_(aspect) {
    kept_.reserve(keptLimit);
}

void ViewSheet::addFrame(const hostsim::FrameRecord& record, float animationTime) {
    ++frames_;
    if (!record.cameraSet) {
        return;
    }
    ++framesSet_;
    double interval = std::floor(static_cast<double>(animationTime) / every_);
    bool same = haveInterval_ &&
                (interval == lastInterval_ || (std::isnan(interval) && std::isnan(lastInterval_)));
    if (same) {
        return;
    }
    haveInterval_ = true;
    lastInterval_ = interval;
    ViewTile tile{record.frame,  record.replayTime, animationTime,
                  record.camera, record.ball,       record.cars};
    if (candidates_ % stride_ == 0) {
        if (kept_.size() == keptLimit) {
            std::size_t write = 0;
            for (std::size_t read = 0; read < kept_.size(); read += 2) {
                kept_[write++] = kept_[read];
            }
            kept_.resize(write);
            stride_ *= 2;
        }
        if (candidates_ % stride_ == 0) {
            kept_.push_back(tile);
        }
    }
    last_ = tile;
    ++candidates_;
}

std::vector<ViewTile> ViewSheet::tiles() const {
    std::vector<ViewTile> all = kept_;
    if (last_ && (all.empty() || all.back().frame != last_->frame)) {
        all.push_back(*last_);
    }
    if (all.size() <= maxTiles) {
        return all;
    }
    std::vector<ViewTile> chosen;
    for (std::size_t i = 0; i < maxTiles; ++i) {
        std::size_t at = (i * (all.size() - 1) + (maxTiles - 1) / 2) / (maxTiles - 1);
        chosen.push_back(all[at]);
    }
    return chosen;
}

std::string ViewSheet::svg(const ArenaModel& arena, const PictureLegend& legend) const {
    const double tileWidth = aspect_ >= 1.0 ? tileBox : tileBox * aspect_;
    const double tileHeight = aspect_ >= 1.0 ? tileBox / aspect_ : tileBox;
    const std::size_t columns = std::max<std::size_t>(
        1, static_cast<std::size_t>((sheetWidth - 2 * margin + gap) / (tileWidth + gap)));
    const std::vector<ViewTile> shown = tiles();
    const std::size_t rows = (shown.size() + columns - 1) / columns;
    const double height = std::ceil(
        headerHeight + static_cast<double>(rows) * (tileHeight + labelHeight + gap) + margin);

    SvgWriter svg;
    svg.line("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    svg.line("<text x=\"" + svgNumber(margin) + "\" y=\"30\" " + titleStyle +
             ">Camera view set by flycue</text>");
    svg.labelled(margin, 54,
                 {{"file", orUnknown(legend.file)},
                  {"scale", orUnknown(legend.scale)},
                  {"rotation", orUnknown(legend.rotation)},
                  {"start time", startTimeText(legend)}});
    std::string every = svgNumber(every_, every_ < 0.1 ? 3 : every_ < 1.0 ? 2 : 1);
    svg.labelled(margin, 73,
                 {{"window", svgNumber(aspect_, 3) + ":1, the field of view across its width"},
                  {"tiles", "one every " + every + " s of animation time"}});
    std::string shownText;
    if (shown.empty()) {
        shownText = noCameraSetText(frames_, legend.cameraNotSet);
    } else {
        shownText = "Camera set on " + std::to_string(framesSet_) + " of " +
                    std::to_string(frames_) + " rendered frames; " + std::to_string(shown.size()) +
                    " tiles";
        if (candidates_ > shown.size()) {
            shownText += " of " + std::to_string(candidates_) + ", thinned evenly";
        }
        shownText +=
            ". Each shows the first frame of its interval, the standard arena in the "
            "camera's perspective.";
    }
    svg.line("<text x=\"" + svgNumber(margin) + "\" y=\"92\" " + noteStyle + ">" +
             xmlText(shownText) + "</text>");
    drawLineKey(svg, 118);

    const std::vector<ArenaSegment> segments = arena.segments();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        double left = margin + static_cast<double>(i % columns) * (tileWidth + gap);
        double top =
            headerHeight + static_cast<double>(i / columns) * (tileHeight + labelHeight + gap);
        drawTile(svg, segments, shown[i], i, left, top, tileWidth, tileHeight, aspect_);
    }
    return svg.document(sheetWidth, height);
}
