#pragma once

#include <array>
#include <optional>
#include <vector>

#include "ArenaModel.h"
#include "CameraView.h"
#include "hostsim/Game.h"

// The replay's play as the camera view draws it over the arena, in the sheet
// and the video alike: the ball as a disc of its own size round its centre,
// each car as the twelve edges of its hitbox in its team's colour.
struct BallFigure {
    WindowPoint centre;
    double radius;  // a share of the window's width
};

struct CarFigure {
    unsigned char team;
    std::vector<WindowSegment> edges;  // the parts in view
};

struct PlayFigures {
    std::optional<BallFigure> ball;
    std::vector<CarFigure> cars;  // only cars with an edge in view
};

// The hitbox's edges of a car at that pose, in game coordinates.
std::array<ArenaSegment, 12> carEdges(const hostsim::ActorPose& pose);

// The play of one frame.
using CarsOnFrame = std::array<hostsim::CarOnFrame, hostsim::SimulatedPlay::carCount>;

// What of a frame's play the view shows.
void playFigures(const CameraView& view, const std::optional<hostsim::ActorPose>& ball,
                 const CarsOnFrame& cars, PlayFigures& out);
