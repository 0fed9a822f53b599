#pragma once

#include "ArenaModel.h"
#include "FrameShapes.h"

// How the camera view draws, in the sheet's tiles and the video's frames
// alike (ViewFrame.h): on a dark ground, as a game window is mostly dark at
// night. Widths and lengths are pixels of a window 1280 wide (viewUnit).
struct ViewLook {
    Rgb colour;
    double width;
    bool dashed;
};

constexpr Rgb viewGround = {0x1e, 0x26, 0x30};
// The horizon (CameraView::horizon), under the arena's lines.
constexpr ViewLook viewHorizon = {{0xff, 0xf1, 0x76}, 1.6, false};
constexpr Rgb viewText = {0xec, 0xef, 0xf1};
// A pose that cannot be drawn, said in the middle of the frame.
constexpr Rgb viewProblemText = {0xef, 0x9a, 0x9a};
constexpr double viewProblemTextSize = 32.0;
// The video's caption at the top left of each frame.
constexpr double viewCaptionSize = 20.0;
// A dashed line's dash and the gap after it, as round ends would show them
// (lookLines draws them square, as long).
constexpr double viewDash[2] = {8.0, 6.0};

// The play: the ball a disc, at least a pixel across, each car's edges in its
// team's colour.
constexpr Rgb ballColour = {0xf5, 0xf5, 0xf5};
constexpr Rgb blueCarColour = {0x29, 0x79, 0xff};
constexpr Rgb orangeCarColour = {0xff, 0x6d, 0x00};
constexpr double carEdgeWidth = 1.4;

// The centre of the window, where the camera aims: a white cross, half
// transparent, each arm this long from the centre.
constexpr double aimArm = 12.0;
constexpr double aimWidth = 1.5;
constexpr double aimOpacity = 0.5;

// A frame on which the plug-in left the camera alone shows the host's camera
// at this share of each colour (the ground and the cross excepted).
constexpr double unsetDim = 0.45;

constexpr ViewLook viewLook(ArenaStyle style) {
    switch (style) {
        case ArenaStyle::field:
            return {{0x9c, 0xcc, 0x65}, 2.4, false};
        case ArenaStyle::wall:
            return {{0x90, 0xa4, 0xae}, 1.6, false};
        case ArenaStyle::ceiling:
            return {{0x78, 0x90, 0x9c}, 1.6, true};
        case ArenaStyle::marking:
            return {{0xe0, 0xe0, 0xe0}, 1.6, false};
        case ArenaStyle::blueGoal:
            return {{0x42, 0xa5, 0xf5}, 2.8, false};
        case ArenaStyle::orangeGoal:
            return {{0xff, 0xa7, 0x26}, 2.8, false};
    }
    return {{0xff, 0xff, 0xff}, 1.0, false};
}
