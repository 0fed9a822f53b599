#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a line of the arena is drawn.
enum class ArenaStyle { field, wall, ceiling, marking, blueGoal, orangeGoal };

struct ArenaPoint {
    double x, y, z;  // game units
};

struct ArenaLine {
    std::string part;  // "floor outline", "centre circle", ...
    ArenaStyle style;
    std::vector<std::size_t> vertices;  // indices into ArenaModel::vertices
    bool loop;                          // the last vertex joins the first
};

struct ArenaSegment {
    ArenaPoint a, b;
    ArenaStyle style;
};

// The arena as lines between numbered vertices. The Blender add-on builds its
// arena guide from the same description, vertex for vertex, so a vertex's
// number names the same point on both sides.
struct ArenaModel {
    std::vector<ArenaPoint> vertices;
    std::vector<ArenaLine> lines;

    std::vector<ArenaSegment> segments() const;
};

// Reads an arena description (JSON: "vertices" as [x, y, z] triples, "lines"
// with "part", "style", "loop" and "vertices"). Nothing, with the reason in
// error, when the text does not describe an arena.
std::optional<ArenaModel> parseArenaModel(std::string_view text, std::string& error);

// The standard arena, from the description built into the program; nullptr,
// with the reason in error, if that description does not read. Throws only
// std::bad_alloc, and a call that runs out of memory leaves the model to be
// read again by the next: each program says so where it meets its input
// (the host's start of a session, the checker's check of a file).
const ArenaModel* standardArena(std::string& error);
