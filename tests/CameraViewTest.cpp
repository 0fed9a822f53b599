/*
 * Checks how a camera pose becomes a view: its axes, the projection of points into the window, the
 * cutting of segments, the poses that cannot be drawn, and the horizon. Each test builds a
 * CameraView from a pose and the window's width divided by its height. Window coordinates run from
 * 0 to 1 across and from 0 at the top to 1 at the bottom, and lines are cut at a margin of 0.02
 * outside that. Expected values are worked out by hand from the tangent of half the field of view,
 * or taken from the plug-in's own quaternion functions.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CameraProblems.h"
#include "CameraView.h"
#include "math/PoseMath.h"

namespace {

using posemath::rotateVector;
using posemath::rotatorToQuat;

// The helper takes the field of view in degrees, measured across the window's width, and leaves
// the other members of the camera state at their defaults.
hostsim::CameraState pose(Vector location, Rotator rotation, float fov) {
    hostsim::CameraState camera;
    camera.location = location;
    camera.rotation = rotation;
    camera.fov = fov;
    return camera;
}

void expectNear(const ArenaPoint& got, const posemath::Vector& want, double tolerance) {
    EXPECT_NEAR(got.x, want.X, tolerance);
    EXPECT_NEAR(got.y, want.Y, tolerance);
    EXPECT_NEAR(got.z, want.Z, tolerance);
}

TEST(CameraViewTest, AxesAreThoseThePluginsRotatorMeans) {
    // The plug-in's own quaternion of a rotator, turning the camera's +X,
    // +Y and +Z, is the reference for which way the view looks.
    struct Case {
        const char* note;
        Rotator rotation;
    };
    const Case cases[] = {
        {"no rotation looks along +X", Rotator(0, 0, 0)},
        {"a quarter turn of yaw looks along +Y", Rotator(0, 16384, 0)},
        {"pitch up tilts the view toward +Z", Rotator(8192, 0, 0)},
        {"roll lowers the right axis", Rotator(0, 0, 16384)},
        {"all three at once, in the game's order", Rotator(-3000, 21000, 9000)},
        {"straight down", Rotator(-16384, 5000, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CameraView view(pose(Vector(0.0f, 0.0f, 0.0f), c.rotation, 90.0f), 16.0 / 9.0);
        // A rotator counts 65536 units to the turn, so 16384 is a quarter turn and 8192 is 45
        // degrees. The reference goes through a float quaternion, hence a tolerance of 2e-6 where
        // other tests here ask for 1e-9 or closer.
        posemath::Quat q = rotatorToQuat({c.rotation.Pitch, c.rotation.Yaw, c.rotation.Roll});
        expectNear(view.forward(), rotateVector({1.0f, 0.0f, 0.0f}, q), 2e-6);
        expectNear(view.right(), rotateVector({0.0f, 1.0f, 0.0f}, q), 2e-6);
        expectNear(view.up(), rotateVector({0.0f, 0.0f, 1.0f}, q), 2e-6);
    }
}

TEST(CameraViewTest, WholeTurnsChangeNothingAcrossThe32BitRange) {
    // As the game reads a rotator: its angle within the turn. The plug-in's
    // float quaternion of such values is no reference, it has lost the turn.
    struct Case {
        const char* note;
        Rotator far, near;
    };
    // INT32_MIN is -32768 turns of 65536, so it leaves 0. INT32_MAX is 32768 turns less one unit,
    // so it leaves -1. Five negative turns plus 300 leave 300.
    const Case cases[] = {
        {"the lowest value is a whole number of turns", Rotator(INT32_MIN, 0, 0), Rotator(0, 0, 0)},
        {"the highest is one unit short of one", Rotator(0, INT32_MAX, 0), Rotator(0, -1, 0)},
        {"negative turns", Rotator(0, 0, -65536 * 5 + 300), Rotator(0, 0, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CameraView far(pose(Vector(0.0f), c.far, 70.0f), 1.5);
        CameraView near(pose(Vector(0.0f), c.near, 70.0f), 1.5);
        // The axes are compared with == and without tolerance: both views have to start from the
        // same reduced angle, and an angle turned into radians before the whole turns are taken
        // off would differ in its last digits.
        for (auto axis : {&CameraView::forward, &CameraView::right, &CameraView::up}) {
            EXPECT_EQ((far.*axis)().x, (near.*axis)().x);
            EXPECT_EQ((far.*axis)().y, (near.*axis)().y);
            EXPECT_EQ((far.*axis)().z, (near.*axis)().z);
        }
    }
}

TEST(CameraViewTest, FieldOfViewSpansTheWindowsWidth) {
    // A camera at (100, 200, 300) looking along +X with 90 degrees across a
    // 16:9 window: tan 45 = 1, so x = 1 at the right edge one unit out per
    // unit ahead, and 9/16 of that reaches the top.
    CameraView view(pose(Vector(100.0f, 200.0f, 300.0f), Rotator(0, 0, 0), 90.0f), 16.0 / 9.0);
    struct Case {
        const char* note;
        ArenaPoint point;
        double x, y, depth;
    };
    // Across, x = 0.5 + 0.5 * right / depth. The point (2100, 700, 300) is 2000 ahead and 500 to
    // the right, which gives 0.5 + 0.5 * 0.25 = 0.625. Upward the ratio is divided by 9/16 first:
    // 562.5 up at depth 1000 is just 9/16, so y = 0.5 - 0.5 = 0.
    const Case cases[] = {
        {"straight ahead is the window's centre", {1100, 200, 300}, 0.5, 0.5, 1000},
        {"+Y is to the right, at the edge at 45 degrees", {1100, 1200, 300}, 1.0, 0.5, 1000},
        {"-Y to the left", {1100, -800, 300}, 0.0, 0.5, 1000},
        {"+Z is up, the top at 9/16 of the width's angle", {1100, 200, 862.5}, 0.5, 0.0, 1000},
        {"further away, nearer the centre", {2100, 700, 300}, 0.625, 0.5, 2000},
        {"just beyond the near plane still counts", {110.5, 200, 300}, 0.5, 0.5, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        double depth = 0.0;
        std::optional<WindowPoint> at = view.project(c.point, &depth);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->x, c.x, 1e-12);
        EXPECT_NEAR(at->y, c.y, 1e-12);
        EXPECT_NEAR(depth, c.depth, 1e-9);
    }
    // The point is 5 units ahead, while the one at 10.5 above still projects. The near plane lies
    // between them, at 10, as the segment test shows.
    EXPECT_FALSE(view.project({105, 200, 300}).has_value()) << "nearer than the near plane";
    EXPECT_FALSE(view.project({-900, 200, 300}).has_value()) << "behind the camera";
}

TEST(CameraViewTest, WindowShapeSetsOnlyTheHeightsAngle) {
    // The same point in a square and in a 21:9 window: the same x, a y
    // scaled by the aspect.
    const ArenaPoint point{1000, 300, 200};
    CameraView square(pose(Vector(0.0f, 0.0f, 0.0f), Rotator(0, 0, 0), 60.0f), 1.0);
    CameraView wide(pose(Vector(0.0f, 0.0f, 0.0f), Rotator(0, 0, 0), 60.0f), 21.0 / 9.0);
    // The results are dereferenced without a check because the point is 1000 units ahead, well
    // past the near plane.
    WindowPoint a = *square.project(point);
    WindowPoint b = *wide.project(point);
    EXPECT_DOUBLE_EQ(a.x, b.x);
    // With 60 degrees across, the square window puts the point 0.5 * 0.2 / tan 30 = 0.1732 above
    // the middle. The wide window multiplies that by 21/9, which gives 0.4041.
    EXPECT_NEAR(0.5 - b.y, (0.5 - a.y) * 21.0 / 9.0, 1e-12);
}

TEST(CameraViewTest, SegmentsAreCutAtTheNearPlaneAndTheWindowsEdges) {
    CameraView view(pose(Vector(0.0f, 0.0f, 0.0f), Rotator(0, 0, 0), 90.0f), 1.0);
    struct Case {
        const char* note;
        ArenaSegment segment;
        bool kept;
        WindowPoint a, b;  // when kept
    };
    // With 90 degrees in a square window, x = 0.5 + 0.5 * y / depth. The segment from behind is at
    // y = 5 throughout: at the near plane that gives 0.5 + 0.5 * 5 / 10 = 0.75, and at depth 1000
    // it gives 0.5025. The dropped one on the left has its ends at -1 and -0.75, both past the
    // same edge.
    const Case cases[] = {
        {"wholly in view, unchanged",
         {{1000, -250, 0}, {1000, 250, 0}, ArenaStyle::field},
         true,
         {0.375, 0.5},
         {0.625, 0.5}},
        {"from behind the camera: cut where it meets the near plane, the far end kept",
         {{-1000, 5, 0}, {1000, 5, 0}, ArenaStyle::wall},
         true,
         {0.75, 0.5},
         {0.5025, 0.5}},
        {"wholly behind, dropped", {{-1000, 0, 0}, {-10, 0, 0}, ArenaStyle::field}, false, {}, {}},
        {"across the window and far beyond: cut just outside both edges",
         {{1000, -1e6, 0}, {1000, 1e6, 0}, ArenaStyle::marking},
         true,
         {-0.02, 0.5},
         {1.02, 0.5}},
        {"wholly to the left, dropped",
         {{1000, -3000, 0}, {2000, -5000, 0}, ArenaStyle::field},
         false,
         {},
         {}},
    };
    std::vector<ArenaSegment> segments;
    for (const Case& c : cases) {
        segments.push_back(c.segment);
    }
    std::vector<WindowSegment> out{{{9, 9}, {9, 9}, ArenaStyle::ceiling}};  // replaced
    view.visibleSegments(segments, out);
    // Counts through the output, which has no entries for dropped segments. A dropped case does
    // not move it, so the kept ones have to come out in input order, and the last check catches an
    // extra one.
    std::size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        if (!c.kept) {
            continue;
        }
        ASSERT_LT(next, out.size());
        const WindowSegment& s = out[next++];
        EXPECT_EQ(s.style, c.segment.style);
        // The near plane's cut lies on the line, 10 units ahead: 5 / 10 to the right.
        EXPECT_NEAR(s.a.x, c.a.x, 1e-9);
        EXPECT_NEAR(s.a.y, c.a.y, 1e-9);
        EXPECT_NEAR(s.b.x, c.b.x, 1e-9);
        EXPECT_NEAR(s.b.y, c.b.y, 1e-9);
    }
    EXPECT_EQ(next, out.size()) << "nothing else is drawn";
}

TEST(CameraViewTest, PosesThatCannotBeDrawnAreNamed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* note;
        Vector location;
        float fov;
        CameraProblem problem;
    };
    // The field of view has to lie strictly between 0 and 180 degrees: 179.9 still draws, while 0
    // and 180 do not. At 180 the half angle is 90 degrees, whose tangent has no finite value to
    // divide by. The NaN case is there because a NaN fails every ordered comparison, so a test
    // written as "too small or too large" would let it through.
    const Case cases[] = {
        {"an ordinary pose", Vector(1.0f, 2.0f, 3.0f), 90.0f, CameraProblem::none},
        {"a nearly flat field of view still draws", Vector(0.0f), 179.9f, CameraProblem::none},
        {"a NaN location (a NaN scale)", Vector(nan, 0.0f, 0.0f), 90.0f,
         CameraProblem::locationNotFinite},
        {"an infinite location", Vector(0.0f, 0.0f, -inf), 90.0f, CameraProblem::locationNotFinite},
        {"no field of view", Vector(0.0f), 0.0f, CameraProblem::fovNotDrawable},
        {"a negative field of view", Vector(0.0f), -30.0f, CameraProblem::fovNotDrawable},
        {"half a turn across has no perspective", Vector(0.0f), 180.0f,
         CameraProblem::fovNotDrawable},
        {"a NaN field of view", Vector(0.0f), nan, CameraProblem::fovNotDrawable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(cameraProblem(pose(c.location, Rotator(0, 0, 0), c.fov)), c.problem);
    }
}

TEST(CameraViewTest, TheHorizonIsWhereLevelDirectionsMeetTheWindow) {
    // A 90-degree field of view across a 16:9 window: tan of half the
    // height's angle is 9/16.
    const double tanHalfHeight = 9.0 / 16.0;
    struct Case {
        const char* note;
        Rotator rotation;
        bool shown;
        WindowPoint a, b;  // the ends expected, when shown (nan: any value)
    };
    // Stands for a value that is not checked. It can be told from a number only with isnan,
    // because a NaN is not even equal to itself.
    const double any = NAN;
    const double low = -0.02, high = 1.02;  // the window with its margin
    // A pitch of 2048 units is pi / 16, or 11.25 degrees, so the horizon drops by 0.5 * tan(11.25
    // degrees) / (9/16) = 0.177 and lies at about y = 0.677. Looking down by 45 degrees lifts it
    // to 0.5 - 0.5 / (9/16) = -0.39, beyond the margin at -0.02, so no line is returned.
    const Case cases[] = {
        {"level: across the middle", Rotator(0, 5000, 0), true, {low, 0.5}, {high, 0.5}},
        {"looking up a little: below the middle",
         Rotator(2048, 0, 0),
         true,
         {low, 0.5 + 0.5 * std::tan(std::numbers::pi / 16.0) / tanHalfHeight},
         {high, 0.5 + 0.5 * std::tan(std::numbers::pi / 16.0) / tanHalfHeight}},
        {"rolled a quarter turn: upright through the middle",
         Rotator(0, 0, 16384),
         true,
         {0.5, any},
         {0.5, any}},
        {"looking down far: above the window", Rotator(-8192, 0, 0), false, {}, {}},
        {"straight down: no horizon at all", Rotator(-16384, 0, 0), false, {}, {}},
        {"pitched, rolled and turned", Rotator(-1500, 21000, 5000), true, {any, any}, {any, any}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CameraView view(pose(Vector(0.0f, 0.0f, 500.0f), c.rotation, 90.0f), 16.0 / 9.0);
        std::optional<WindowLine> horizon = view.horizon();
        ASSERT_EQ(horizon.has_value(), c.shown);
        if (!horizon) {
            continue;
        }
        WindowPoint ends[2] = {horizon->a, horizon->b};
        // The view may return the two ends in either order. Sorting them by x, then by y, lets one
        // expected pair serve both.
        if (ends[0].x > ends[1].x || (ends[0].x == ends[1].x && ends[0].y > ends[1].y)) {
            std::swap(ends[0], ends[1]);
        }
        const WindowPoint want[2] = {c.a, c.b};
        for (int e = 0; e < 2; ++e) {
            if (!std::isnan(want[e].x)) {
                EXPECT_NEAR(ends[e].x, want[e].x, 1e-9);
            }
            if (!std::isnan(want[e].y)) {
                EXPECT_NEAR(ends[e].y, want[e].y, 1e-9);
            }
            // Each end lies on the window's edge (with its margin).
            bool onEdge = std::fabs(ends[e].x - low) < 1e-9 || std::fabs(ends[e].x - high) < 1e-9 ||
                          std::fabs(ends[e].y - low) < 1e-9 || std::fabs(ends[e].y - high) < 1e-9;
            EXPECT_TRUE(onEdge) << ends[e].x << "," << ends[e].y;
        }
        // Far along every level direction the view meets the line: points
        // far away at the camera's height project onto it.
        int seen = 0;
        // The points lie ten million units away at the camera's own height of 500. Those behind
        // the camera do not project, and those outside the window are skipped.
        for (double yaw = 0.0; yaw < 2.0 * std::numbers::pi; yaw += 0.1) {
            ArenaPoint far{1e7 * std::cos(yaw), 1e7 * std::sin(yaw), 500.0};
            std::optional<WindowPoint> p = view.project(far);
            if (!p || p->x < 0.0 || p->x > 1.0 || p->y < 0.0 || p->y > 1.0) {
                continue;
            }
            // The cross product of the line's direction with the offset from its first end is zero
            // when the point lies on the line. It works for an upright horizon as well, where a
            // slope would divide by zero.
            double cross = (ends[1].x - ends[0].x) * (p->y - ends[0].y) -
                           (ends[1].y - ends[0].y) * (p->x - ends[0].x);
            EXPECT_NEAR(cross, 0.0, 1e-6) << "yaw " << yaw;
            ++seen;
        }
        // Without this count the loop could pass by skipping every direction. A level view of 90
        // degrees takes in about fifteen of the steps of 0.1 radian, so more than three is an easy
        // demand.
        EXPECT_GT(seen, 3) << "level directions in view";
    }
}

}  // namespace
