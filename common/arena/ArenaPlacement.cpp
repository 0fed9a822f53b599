#include "ArenaPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The distance from (x, y) to the segment a-b.
double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double length = dx * dx + dy * dy;
    double t = length > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The coordinate written as the description has it, without a needless ".0".
std::string coordinate(double value) {
    return fmt::format("{}", value);
}

}  // namespace

ArenaRoom::ArenaRoom(const ArenaModel& arena) {
    double floor = infinity, ceiling = -infinity;
    const ArenaLine* outline = nullptr;
    for (const ArenaLine& line : arena.lines) {
        for (std::size_t index : line.vertices) {
            const ArenaPoint& p = arena.vertices[index];
            if (line.style == ArenaStyle::field) {
                floor = std::min(floor, p.z);
            } else if (line.style == ArenaStyle::ceiling) {
                ceiling = std::max(ceiling, p.z);
            }
        }
        if (line.style == ArenaStyle::field && outline == nullptr && line.loop) {
            outline = &line;
        }
    }
    floor_ = std::isfinite(floor) ? floor : 0.0;
    ceiling_ = std::isfinite(ceiling) ? ceiling : floor_;
    for (auto [style, name] : {std::pair{ArenaStyle::blueGoal, "the blue goal"},
                               std::pair{ArenaStyle::orangeGoal, "the orange goal"}}) {
        Box box{{infinity, infinity, infinity}, {-infinity, -infinity, -infinity}, name};
        for (const ArenaLine& line : arena.lines) {
            if (line.style != style) {
                continue;
            }
            for (std::size_t index : line.vertices) {
                const ArenaPoint& p = arena.vertices[index];
                box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y),
                           std::min(box.low.z, p.z)};
                box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y),
                            std::max(box.high.z, p.z)};
            }
        }
        if (box.low.x <= box.high.x) {
            goals_.push_back(box);
        }
    }
    if (outline == nullptr) {
        return;
    }
    const std::size_t count = outline->vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ArenaPoint& a = arena.vertices[outline->vertices[i]];
        const ArenaPoint& b = arena.vertices[outline->vertices[(i + 1) % count]];
        Wall wall{a.x, a.y, b.x, b.y, "beyond a corner wall"};
        if (a.x == b.x) {
            wall.name = "beyond the side wall at x " + coordinate(a.x);
        } else if (a.y == b.y) {
            wall.name = "beyond the back wall at y " + coordinate(a.y);
            // The wall a goal's mouth is set in is named for the goal.
            for (const Box& goal : goals_) {
                double mouth =
                    std::fabs(goal.low.y) < std::fabs(goal.high.y) ? goal.low.y : goal.high.y;
                if (std::fabs(mouth - a.y) < 1.0) {
                    wall.name = "beyond " + goal.name + "'s back wall";
                }
            }
        }
        walls_.push_back(wall);
    }
}

ArenaPlacement ArenaRoom::place(const ArenaPoint& point) const {
    ArenaPlacement placement;
    placement.belowFloor = std::max(0.0, floor_ - point.z);
    // How far below the floor it lies is told apart: the room is measured from the floor up.
    const double z = std::max(point.z, floor_);

    // The floor's outline: inside by the crossing rule, the distance to its nearest edge.
    bool inside = false;
    double across = infinity;
    const Wall* nearest = nullptr;
    for (const Wall& wall : walls_) {
        if ((wall.ay > point.y) != (wall.by > point.y)) {
            double x = wall.ax + (point.y - wall.ay) * (wall.bx - wall.ax) / (wall.by - wall.ay);
            if (point.x < x) {
                inside = !inside;
            }
        }
        double d = segmentDistance(point.x, point.y, wall.ax, wall.ay, wall.bx, wall.by);
        if (d < across) {
            across = d;
            nearest = &wall;
        }
    }
    if (walls_.empty()) {
        inside = true;
    }
    double horizontal = inside ? 0.0 : across;
    double above = std::max(0.0, z - ceiling_);
    double room = std::hypot(horizontal, above);
    std::string beyond =
        horizontal > 0.0 && nearest != nullptr ? nearest->name : "above the ceiling";

    for (const Box& goal : goals_) {
        double dx = std::max({goal.low.x - point.x, 0.0, point.x - goal.high.x});
        double dy = std::max({goal.low.y - point.y, 0.0, point.y - goal.high.y});
        double dz = std::max({goal.low.z - z, 0.0, z - goal.high.z});
        double d = std::hypot(dx, dy, dz);
        if (d < room) {
            room = d;
            beyond = "beyond " + goal.name;
        }
    }
    if (room > 0.0) {
        placement.outside = room;
        placement.beyond = beyond;
    }
    return placement;
}
