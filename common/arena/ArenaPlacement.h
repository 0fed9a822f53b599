#pragma once

#include <string>

#include "ArenaModel.h"

// Where a point lies against an arena's room: the floor's outline raised to
// the ceiling, and the goals' boxes behind it.
struct ArenaPlacement {
    double belowFloor = 0.0;  // game units under the floor; 0 on or above it
    // Game units from the room (the floor's outline, the ceiling and the
    // goals), leaving aside how far below the floor it is; 0 inside.
    double outside = 0.0;
    // Where it lies when it is outside, by the part of the room nearest to
    // it: "beyond the orange goal's back wall", "beyond the side wall at
    // x 4096", "beyond a corner wall", "above the ceiling", "beyond the blue
    // goal".
    std::string beyond;
};

// The room of an arena: the floor's outline (its field line), the floor's
// height, the ceiling's height and the goals' boxes, read from the arena
// description, so the checker and the pictures agree on one arena.
class ArenaRoom {
public:
    explicit ArenaRoom(const ArenaModel& arena);

    ArenaPlacement place(const ArenaPoint& point) const;

private:
    struct Box {
        ArenaPoint low, high;
        std::string name;
    };
    struct Wall {
        double ax, ay, bx, by;
        std::string name;
    };
    double floor_ = 0.0;
    double ceiling_ = 0.0;
    std::vector<Wall> walls_;  // the floor's outline, edge by edge
    std::vector<Box> goals_;
};
