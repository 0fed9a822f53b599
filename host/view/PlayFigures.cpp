/*
 * Works out where one frame's ball and cars appear in the camera's window. Car boxes are built as
 * edges in game coordinates and then handed to the view, which yields the parts in view; the ball
 * needs only its centre projected, plus the depth there to size its disc.
 */
#include "PlayFigures.h"

#include "CameraAxes.h"

namespace {

using hostsim::SimulatedPlay;

}  // namespace

std::array<ArenaSegment, 12> carEdges(const hostsim::ActorPose& pose) {
    CameraAxes axes = cameraAxes(pose.rotation);
    // Same order as the indices of carHitboxSize and carHitboxOffset: 0 forward, 1 right, 2 up.
    const GameDirection along[3] = {axes.forward, axes.right, axes.up};
    // A corner: the hitbox's centre, then half its size along each axis, signed.
    auto corner = [&](int signs) {
        double offset[3];
        for (int axis = 0; axis < 3; ++axis) {
            double half = 0.5 * hostsim::carHitboxSize[axis];
            // Bit n of signs picks the side on axis n: signs 5, binary 101, is the front, left,
            // top corner.
            offset[axis] = hostsim::carHitboxOffset[axis] + (((signs >> axis) & 1) ? half : -half);
        }
        ArenaPoint p{pose.location.X, pose.location.Y, pose.location.Z};
        for (int axis = 0; axis < 3; ++axis) {
            p.x += offset[axis] * along[axis].x;
            p.y += offset[axis] * along[axis].y;
            p.z += offset[axis] * along[axis].z;
        }
        return p;
    };
    std::array<ArenaSegment, 12> edges;
    std::size_t next = 0;
    // Corners differ in one sign along an edge: four edges along each axis.
    for (int axis = 0; axis < 3; ++axis) {
        for (int signs = 0; signs < 8; ++signs) {
            // A corner with this bit set is the far end of an edge, so skipping it lists each edge
            // once: for axis 0 the pairs are 0-1, 2-3, 4-5 and 6-7.
            if ((signs >> axis) & 1) {
                continue;
            }
            edges[next++] = {corner(signs), corner(signs | (1 << axis)), ArenaStyle::field};
        }
    }
    return edges;
}

void playFigures(const CameraView& view, const std::optional<hostsim::ActorPose>& ball,
                 const CarsOnFrame& cars, PlayFigures& out) {
    out.ball.reset();
    out.cars.clear();
    if (ball) {
        const Vector& at = ball->location;
        double depth = 0.0;
        // A ball whose centre does not project gets no figure.
        if (std::optional<WindowPoint> centre = view.project({at.X, at.Y, at.Z}, &depth)) {
            out.ball = BallFigure{*centre, view.widthShare(SimulatedPlay::ballRadius, depth)};
        }
    }
    std::vector<ArenaSegment> edges;
    for (const hostsim::CarOnFrame& car : cars) {
        if (!car.pose) {
            continue;
        }
        std::array<ArenaSegment, 12> box = carEdges(*car.pose);
        edges.assign(box.begin(), box.end());
        CarFigure figure{car.team, {}};
        view.visibleSegments(edges, figure.edges);
        if (!figure.edges.empty()) {
            out.cars.push_back(std::move(figure));
        }
    }
}
