#pragma once

#include <vector>

#include "CameraAxes.h"
#include "PathSamples.h"
#include "PlotPanel.h"
#include "SvgWriter.h"

constexpr const char* pathColour = "#c2185b";
constexpr const char* tickColour = "#37474f";
constexpr const char* startColour = "#2e7d32";
constexpr const char* endColour = "#c62828";
constexpr const char* ballPathColour = "#00897b";
constexpr const char* cutColour = "#6a1b9a";
constexpr const char* settingsColour = "#37474f";

// The two world axes a panel shows of a camera location.
struct PanelAxes {
    double PathPoint::*across;
    double PathPoint::*up;
};

// Where the settings changed in the middle of the path: the first place of
// each numbered part after the first.
struct SettingsStart {
    int number;  // as the legend numbers them, from 1
    PathPoint at;
};

// The interval of the direction ticks drawn: the finest of the ladder that keeps a
// shot's ticks few enough to tell apart.
double shownTickInterval(const PathSamples& samples);

// The path's lines and its direction ticks, in one panel.
void drawPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples, PanelAxes axes);

// The ball's path, as the replay showed it while the plug-in set the camera:
// one dashed path for all its runs, under the camera's.
void drawBallPath(SvgWriter& svg, const PlotPanel& panel, const PathSamples& ball, PanelAxes axes);

// The marks on the path (its start and end, each cut, each change of
// settings) and every label: the marks' and the ticks' times. Each label lies
// inside the panel and covers no other label and no mark; a tick's label that
// finds no room near its tick is left out.
void drawMarksAndLabels(SvgWriter& svg, const PlotPanel& panel, const PathSamples& samples,
                        const std::vector<SettingsStart>& settings, PanelAxes axes);

// The marks of a cut and of a change of settings, centred on a point, for
// the path and the key alike.
void drawCutMark(SvgWriter& svg, double x, double y);
void drawSettingsMark(SvgWriter& svg, double x, double y);
