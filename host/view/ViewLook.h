#pragma once

#include "ArenaModel.h"

// How the camera view draws each kind of arena line, in the sheet and the
// video alike: on a dark ground, as a game window is mostly dark at night.
struct ViewLook {
    unsigned red, green, blue;
    double width;  // pixels at a window 1280 wide
    bool dashed;
};

constexpr unsigned viewGround[3] = {0x1e, 0x26, 0x30};
// The horizon (CameraView::horizon), under the arena's lines.
constexpr ViewLook viewHorizon = {0xff, 0xf1, 0x76, 1.6, false};
constexpr unsigned viewText[3] = {0xec, 0xef, 0xf1};

constexpr ViewLook viewLook(ArenaStyle style) {
    switch (style) {
        case ArenaStyle::field:
            return {0x9c, 0xcc, 0x65, 2.4, false};
        case ArenaStyle::wall:
            return {0x90, 0xa4, 0xae, 1.6, false};
        case ArenaStyle::ceiling:
            return {0x78, 0x90, 0x9c, 1.6, true};
        case ArenaStyle::marking:
            return {0xe0, 0xe0, 0xe0, 1.6, false};
        case ArenaStyle::blueGoal:
            return {0x42, 0xa5, 0xf5, 2.8, false};
        case ArenaStyle::orangeGoal:
            return {0xff, 0xa7, 0x26, 2.8, false};
    }
    return {0xff, 0xff, 0xff, 1.0, false};
}
