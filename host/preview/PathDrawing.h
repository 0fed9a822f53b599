#pragma once

#include "CameraAxes.h"
#include "PathSamples.h"
#include "PlotPanel.h"
#include "SvgWriter.h"

constexpr const char* pathColour = "#c2185b";
constexpr const char* tickColour = "#37474f";
constexpr const char* startColour = "#2e7d32";
constexpr const char* endColour = "#c62828";
constexpr const char* ballPathColour = "#00897b";

// The two world axes a panel shows of a camera location.
struct PanelAxes {
    double PathPoint::*across;
    double PathPoint::*up;
};

// The interval of the direction ticks drawn: the finest of the ladder that keeps a
// shot's ticks few enough to tell apart.
double shownTickInterval(const PathSamples& samples);

// The path's lines, its direction ticks and their time labels, in one panel.
void drawPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes);

// The ball's path, as the replay showed it while the plug-in set the camera:
// one dashed path for all its runs, under the camera's.
void drawBallPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& ball, PanelAxes axes);

// The start and end markers and their labels, which never cover each other.
void drawEnds(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes);
