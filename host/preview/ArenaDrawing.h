#pragma once

#include "ArenaModel.h"
#include "PlotPanel.h"
#include "SvgWriter.h"

constexpr const char* blueGoalColour = "#1e88e5";
constexpr const char* orangeGoalColour = "#fb8c00";

// The smallest box, in game units, that holds every vertex of the arena.
struct ArenaBounds {
    ArenaPoint low, high;
};
ArenaBounds arenaBounds(const ArenaModel& arena);

// The floor with its cut corners, the centre markings and the goals, from
// above (h along the field, v across it).
void drawTopArena(SvgWriter& svg, const PlotPanel& panel, const ArenaModel& arena);
// The field's length and height and the goals, from the side (h along, v up).
void drawSideArena(SvgWriter& svg, const PlotPanel& panel, const ArenaModel& arena);
