#pragma once

#include <optional>
#include <vector>

#include "ArenaModel.h"
#include "hostsim/Game.h"

// A place in the game window: x from 0 at the left edge to 1 at the right,
// y from 0 at the top to 1 at the bottom.
struct WindowPoint {
    double x, y;
};

struct WindowSegment {
    WindowPoint a, b;
    ArenaStyle style;
};

// A line drawn across the window from a to b.
struct WindowLine {
    WindowPoint a, b;
};

// What the game camera sees, in the game's conventions: the camera at its
// location looks along its forward axis (the rotator's pitch, yaw and roll
// turning +X, with +Y to the right and +Z up), and its field of view spans
// the window's width. Works from the pose as the host recorded it.
class CameraView {
public:
    // Points nearer than this in front of the camera are not drawn, as the
    // game clips at its near plane.
    static constexpr double nearPlane = 10.0;  // game units

    // aspect is the window's width over its height. The pose must have no
    // camera problem (CameraProblems.h).
    CameraView(const hostsim::CameraState& camera, double aspect);

    // A point's place in the window and its distance along the view
    // direction; nothing when it lies nearer than the near plane.
    std::optional<WindowPoint> project(const ArenaPoint& point, double* depth = nullptr) const;

    // The share of the window's width that a length across the view spans at
    // that depth: a sphere's radius, as the view draws it round its centre.
    double widthShare(double length, double depth) const {
        return 0.5 * length / (depth * tanHalfWidth_);
    }

    // The parts of the segments in view: cut at the near plane and at the
    // window's edges (with a small margin, so that strokes end outside).
    // Replaces out's contents; allocates only while out grows.
    void visibleSegments(const std::vector<ArenaSegment>& segments,
                         std::vector<WindowSegment>& out) const;

    // The horizon: the line in the window toward which every level direction
    // goes (where a flat floor without end would meet the sky), as the part
    // of it across the window; nothing when it lies outside the window or
    // the camera looks straight up or down.
    std::optional<WindowLine> horizon() const;

    // The camera's axes in game coordinates.
    ArenaPoint forward() const { return forward_; }
    ArenaPoint right() const { return right_; }
    ArenaPoint up() const { return up_; }

private:
    struct Eye {
        double forward, right, up;
    };
    Eye toEye(const ArenaPoint& point) const;
    WindowPoint toWindow(const Eye& eye) const;

    ArenaPoint location_;
    ArenaPoint forward_, right_, up_;
    double tanHalfWidth_;   // tangent of half the horizontal field of view
    double tanHalfHeight_;  // the same across the height
};
