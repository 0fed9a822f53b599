/*
 * Draws the arena's outline as SVG elements in two views that share the horizontal axis: y runs
 * along the page in both, with x across it from above and z up it from the side. Vertices are
 * gathered into boxes by line style, and the goals' shapes come from those boxes, so both views
 * show the same goals. The panel turns game units into page positions. Later elements cover
 * earlier ones, so the field is written first and the goals last.
 */
#include "ArenaDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The points must go round the shape in order; SVG joins the last to the first itself.
std::string polygon(const PlotPanel& panel, const std::vector<std::pair<double, double>>& points,
                    const std::string& style) {
    std::string list;
    for (const auto& [h, v] : points) {
        list += (list.empty() ? "" : " ") + panel.point(h, v);
    }
    return "<polygon points=\"" + list + "\" " + style + "/>";
}

std::string goalStyle(const char* colour) {
    return std::string("fill=\"") + colour + "\" fill-opacity=\"0.25\" stroke=\"" + colour +
           "\" stroke-width=\"1.5\"";
}

// The goal line: a thick stroke across the goal's mouth.
std::string goalLine(const PlotPanel& panel, double h, double v1, double v2, const char* colour) {
    return "<line x1=\"" + svgNumber(panel.px(h)) + "\" y1=\"" + svgNumber(panel.py(v1)) +
           "\" x2=\"" + svgNumber(panel.px(h)) + "\" y2=\"" + svgNumber(panel.py(v2)) +
           "\" stroke=\"" + colour + "\" stroke-width=\"4\"/>";
}

ArenaBounds emptyBounds() {
    // Inverted infinities give way to whatever point comes first, so include() needs no special
    // case for it.
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

void include(ArenaBounds& bounds, const ArenaPoint& p) {
    bounds.low = {std::min(bounds.low.x, p.x), std::min(bounds.low.y, p.y),
                  std::min(bounds.low.z, p.z)};
    bounds.high = {std::max(bounds.high.x, p.x), std::max(bounds.high.y, p.y),
                   std::max(bounds.high.z, p.z)};
}

// The box of the lines of one style; empty when the arena has none.
ArenaBounds boundsOf(const ArenaModel& arena, ArenaStyle style) {
    ArenaBounds bounds = emptyBounds();
    for (const ArenaLine& line : arena.lines) {
        if (line.style == style) {
            for (std::size_t index : line.vertices) {
                // The index is used as it stands, so a line's indices must lie within
                // arena.vertices.
                include(bounds, arena.vertices[index]);
            }
        }
    }
    return bounds;
}

bool empty(const ArenaBounds& bounds) {
    // An untouched box has low at +infinity and high at -infinity, so the comparison fails. A
    // single point gives low equal to high and does not count as empty. One axis is enough, as
    // include() widens all three together.
    return !(bounds.low.x <= bounds.high.x);
}

// A goal's box, and the end of it that faces the field, along y.
struct Goal {
    ArenaBounds box;
    // Both are y values: the mouth is the end nearer the field's centre, the back the one farther
    // out.
    double mouth, back;
    const char* colour;
};

std::vector<Goal> goals(const ArenaModel& arena) {
    std::vector<Goal> list;
    for (auto [style, colour] : {std::pair{ArenaStyle::blueGoal, blueGoalColour},
                                 std::pair{ArenaStyle::orangeGoal, orangeGoalColour}}) {
        ArenaBounds box = boundsOf(arena, style);
        if (empty(box)) {
            continue;
        }
        // The end nearer y = 0 is the mouth, which relies on a field centred there. A box from y =
        // 5000 to 5900 has its mouth at 5000; one from -5900 to -5000 has it at -5000, its high
        // end.
        bool mouthLow = std::fabs(box.low.y) < std::fabs(box.high.y);
        list.push_back(
            {box, mouthLow ? box.low.y : box.high.y, mouthLow ? box.high.y : box.low.y, colour});
    }
    return list;
}

constexpr const char* fieldStyle = "fill=\"#e8f3e4\" stroke=\"#50624f\" stroke-width=\"2\"";

}  // namespace

ArenaBounds arenaBounds(const ArenaModel& arena) {
    ArenaBounds bounds = emptyBounds();
    for (const ArenaPoint& p : arena.vertices) {
        include(bounds, p);
    }
    // An arena without vertices gives a box of zeros, so that no infinity reaches a caller's
    // arithmetic.
    return empty(bounds) ? ArenaBounds{{0, 0, 0}, {0, 0, 0}} : bounds;
}

void drawTopArena(SvgWriter& svg, const PlotPanel& panel, const ArenaModel& arena) {
    // The floor: the field's lines seen from above, as the walls stand on them.
    for (const ArenaLine& line : arena.lines) {
        if (line.style == ArenaStyle::field) {
            std::vector<std::pair<double, double>> points;
            for (std::size_t index : line.vertices) {
                points.emplace_back(arena.vertices[index].y, arena.vertices[index].x);
            }
            svg.line(polygon(panel, points, fieldStyle));
        }
    }
    std::string markings;
    for (const ArenaSegment& s : arena.segments()) {
        if (s.style == ArenaStyle::marking) {
            // Each segment starts with its own move, so separate markings share one path element
            // without being joined.
            markings += "M" + panel.point(s.a.y, s.a.x) + "L" + panel.point(s.b.y, s.b.x);
        }
    }
    if (!markings.empty()) {
        svg.line("<path d=\"" + markings +
                 "\" fill=\"none\" stroke=\"#b9cdb5\" stroke-width=\"1.5\" "
                 "stroke-dasharray=\"6 4\"/>");
    }
    for (const Goal& goal : goals(arena)) {
        // Goes round the goal's rectangle: out along one side from mouth to back, across, and back
        // along the other.
        svg.line(polygon(panel,
                         {{goal.mouth, goal.box.high.x},
                          {goal.back, goal.box.high.x},
                          {goal.back, goal.box.low.x},
                          {goal.mouth, goal.box.low.x}},
                         goalStyle(goal.colour)));
        // Written after the fill, so that the thick line lies over the goal's thin outline.
        svg.line(goalLine(panel, goal.mouth, goal.box.high.x, goal.box.low.x, goal.colour));
    }
}

void drawSideArena(SvgWriter& svg, const PlotPanel& panel, const ArenaModel& arena) {
    ArenaBounds field = boundsOf(arena, ArenaStyle::field);
    ArenaBounds ceiling = boundsOf(arena, ArenaStyle::ceiling);
    if (!empty(field)) {
        // The walls reach up to the ceiling's highest point; without ceiling lines the field's own
        // highest point has to do. With no field lines the rectangle is left out, but the goals
        // are still drawn.
        double top = empty(ceiling) ? field.high.z : ceiling.high.z;
        svg.line(polygon(panel,
                         {{field.low.y, field.low.z},
                          {field.high.y, field.low.z},
                          {field.high.y, top},
                          {field.low.y, top}},
                         fieldStyle));
    }
    for (const Goal& goal : goals(arena)) {
        svg.line(polygon(panel,
                         {{goal.mouth, goal.box.low.z},
                          {goal.back, goal.box.low.z},
                          {goal.back, goal.box.high.z},
                          {goal.mouth, goal.box.high.z}},
                         goalStyle(goal.colour)));
        svg.line(goalLine(panel, goal.mouth, goal.box.low.z, goal.box.high.z, goal.colour));
    }
}
