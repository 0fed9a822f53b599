#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ArenaModel.h"
#include "FrameShapes.h"
#include "PlayFigures.h"
#include "ViewLook.h"
#include "hostsim/Game.h"

// One frame of the camera view as shapes, the one drawing of it that the
// sheet's tiles (through SVG) and the video's frames (through cairo) both
// put down.

// What a frame shows.
struct ViewScene {
    const hostsim::CameraState& camera;
    bool cameraSet;  // false: the host's own camera, dimmed
    const std::optional<hostsim::ActorPose>& ball;
    const CarsOnFrame& cars;
};

// The pixels of a frame that one of a look's pixels (ViewLook.h) takes: the
// frame's longer side over 1280, but never less than a frame 480 pixels long
// would give, so that the lines of a sheet's small tiles stay visible.
double viewUnit(double width, double height);

// The lines of a look at that weight, without their ends.
LinesShape lookLines(const ViewLook& look, double unit);

// The frame at that size in pixels for a game window of that aspect: the
// ground, the horizon, the arena's lines in the camera's perspective, the
// play, and the cross at the centre; for a pose that cannot be drawn, the
// problem in words instead. A caption, when there is one, goes at the top
// left. Replaces out's contents.
void viewFrame(const ViewScene& scene, const std::vector<ArenaSegment>& arena, double aspect,
               double width, double height, const std::string& caption, FrameShapes& out);
