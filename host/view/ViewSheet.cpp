/*
 * Samples a session's camera frames and draws them as one SVG page of small pictures under a
 * header. addFrame takes the rendered frames in order and keeps the first camera frame of each
 * interval in kept_, thinning that list whenever it fills, with the newest candidate held apart in
 * last_. svg asks tiles for the final choice, writes the header and the line key, then has
 * drawTile place each picture in a grid. Both only read the state, so drawing a sheet does not
 * disturb the sampling.
 */
#include "ViewSheet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "CameraProblems.h"
#include "SvgShapes.h"
#include "SvgWriter.h"
#include "ViewFrame.h"
#include "ViewLook.h"

namespace {

constexpr double tileBox = 300.0;  // the longer side of a tile, pixels
constexpr double gap = 16.0;
constexpr double margin = 24.0;
constexpr double labelHeight = 22.0;
constexpr double sheetWidth = 1296.0;
constexpr double headerHeight = 140.0;

// The key to the tiles' lines, on the tiles' own dark ground: each kind of
// line as a video frame draws it, heavier than in the tiles so that each
// reads at a glance.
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
    // The labels' own y of 15 lands on the caller's y: with 118 the strip runs from 103 to 125,
    // clear of the tiles, which start at headerHeight.
    const double top = y - 15;
    FrameShapes key;
    key.width = sheetWidth - 2 * margin;
    key.height = 22;
    key.ground = viewGround;
    double x = 12;
    for (const Item& item : items) {
        LinesShape line = lookLines(item.look, 1.0);
        line.ends = {{x, 11}, {x + 26, 11}};
        key.add(line);
        key.add(TextShape{{x + 32, 15}, 12, viewText, TextAnchor::start, item.text});
        // Text width is estimated at 7.2 pixels a character, as nothing here measures it: "field"
        // takes 32 + 36 + 26 = 94, so the second line starts at 106.
        x += 32 + 7.2 * static_cast<double>(std::string(item.text).size()) + 26;
    }
    writeShapes(svg, key, margin, top, "");
}

void drawTile(SvgWriter& svg, const std::vector<ArenaSegment>& segments, const ViewTile& tile,
              std::size_t index, double left, double top, double width, double height,
              double aspect) {
    FrameShapes frame;
    // The flag is fixed at true because addFrame lets no frame without a set camera become a tile.
    viewFrame({tile.camera, true, tile.ball, tile.cars}, segments, aspect, width, height, "",
              frame);
    writeShapes(svg, frame, left, top, "tile-" + std::to_string(index));
    // The label sits 15 below the picture, inside the labelHeight that svg leaves under each row.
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
    // addFrame halves the list before it would pass keptLimit, so this one allocation lasts.
    kept_.reserve(keptLimit);
}

void ViewSheet::addFrame(const hostsim::FrameRecord& record, float animationTime) {
    ++frames_;
    if (!record.cameraSet) {
        return;
    }
    ++framesSet_;
    // Rounding down, not toward zero, keeps times just before 0 out of interval 0: with 0.5 s
    // intervals, 1.2 gives 2 and -0.2 gives -1.
    double interval = std::floor(static_cast<double>(animationTime) / every_);
    // NaN never equals itself, so without the isnan test each frame with a NaN time would start a
    // new interval. haveInterval_ keeps the initial 0.0 from swallowing a first frame in interval
    // 0.
    bool same = haveInterval_ &&
                (interval == lastInterval_ || (std::isnan(interval) && std::isnan(lastInterval_)));
    if (same) {
        return;
    }
    haveInterval_ = true;
    lastInterval_ = interval;
    ViewTile tile{record.frame,  record.replayTime, animationTime,
                  record.camera, record.ball,       record.cars};
    // kept_ holds the candidates whose number is a multiple of stride_. Candidate 72 finds it full
    // with 0 to 71; dropping every other one leaves 0, 2 to 70, and the stride becomes 2.
    if (candidates_ % stride_ == 0) {
        if (kept_.size() == keptLimit) {
            std::size_t write = 0;
            for (std::size_t read = 0; read < kept_.size(); read += 2) {
                kept_[write++] = kept_[read];
            }
            kept_.resize(write);
            stride_ *= 2;
        }
        // Tested again because the stride may just have doubled.
        if (candidates_ % stride_ == 0) {
            kept_.push_back(tile);
        }
    }
    // Remembered even when the stride skips it, so that tiles can still end on the newest
    // candidate.
    last_ = tile;
    ++candidates_;
}

std::vector<ViewTile> ViewSheet::tiles() const {
    std::vector<ViewTile> all = kept_;
    // The frame number tells whether the newest candidate was also kept, which would otherwise
    // show it twice.
    if (last_ && (all.empty() || all.back().frame != last_->frame)) {
        all.push_back(*last_);
    }
    if (all.size() <= maxTiles) {
        return all;
    }
    std::vector<ViewTile> chosen;
    for (std::size_t i = 0; i < maxTiles; ++i) {
        // Spreads the picks over the whole list, rounding to the nearest index. With 73 entries, i
        // = 0 gives 17 / 35 = 0, i = 1 gives 89 / 35 = 2 and i = 35 gives 2537 / 35 = 72, so both
        // ends stay.
        std::size_t at = (i * (all.size() - 1) + (maxTiles - 1) / 2) / (maxTiles - 1);
        chosen.push_back(all[at]);
    }
    return chosen;
}

std::string ViewSheet::svg(const ArenaModel& arena, const PictureLegend& legend) const {
    const double tileWidth = aspect_ >= 1.0 ? tileBox : tileBox * aspect_;
    const double tileHeight = aspect_ >= 1.0 ? tileBox / aspect_ : tileBox;
    // n tiles need only n - 1 gaps, hence the gap added to the width: at 16:9 a tile is 300 wide
    // and 1264 / 316 gives 4 columns. A single column is the least.
    const std::size_t columns = std::max<std::size_t>(
        1, static_cast<std::size_t>((sheetWidth - 2 * margin + gap) / (tileWidth + gap)));
    const std::vector<ViewTile> shown = tiles();
    // Rounds up, so a part-filled last row gets its height; no tiles give no rows.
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
        // Fills row by row: with 4 columns, tile 5 goes to column 1 of row 1, its left edge at 24
        // + 316 = 340.
        double left = margin + static_cast<double>(i % columns) * (tileWidth + gap);
        double top =
            headerHeight + static_cast<double>(i / columns) * (tileHeight + labelHeight + gap);
        drawTile(svg, segments, shown[i], i, left, top, tileWidth, tileHeight, aspect_);
    }
    return svg.document(sheetWidth, height);
}
