#include "CameraView.h"

#include <cmath>
#include <numbers>

#include "CameraAxes.h"

namespace {

// Strokes that reach a window edge end this far (as a share of the window) beyond it.
constexpr double edgeMargin = 0.02;

ArenaPoint asPoint(GameDirection d) {
    return {d.x, d.y, d.z};
}

}  // namespace

CameraView::CameraView(const hostsim::CameraState& camera, double aspect)
    : location_{camera.location.X, camera.location.Y, camera.location.Z} {
    CameraAxes axes = cameraAxes(camera.rotation);
    forward_ = asPoint(axes.forward);
    right_ = asPoint(axes.right);
    up_ = asPoint(axes.up);
    tanHalfWidth_ = std::tan(static_cast<double>(camera.fov) * (std::numbers::pi / 360.0));
    tanHalfHeight_ = tanHalfWidth_ / aspect;
}

CameraView::Eye CameraView::toEye(const ArenaPoint& point) const {
    double dx = point.x - location_.x, dy = point.y - location_.y, dz = point.z - location_.z;
    return {dx * forward_.x + dy * forward_.y + dz * forward_.z,
            dx * right_.x + dy * right_.y + dz * right_.z, dx * up_.x + dy * up_.y + dz * up_.z};
}

WindowPoint CameraView::toWindow(const Eye& eye) const {
    return {0.5 + 0.5 * eye.right / (eye.forward * tanHalfWidth_),
            0.5 - 0.5 * eye.up / (eye.forward * tanHalfHeight_)};
}

std::optional<WindowPoint> CameraView::project(const ArenaPoint& point, double* depth) const {
    Eye eye = toEye(point);
    if (!(eye.forward >= nearPlane)) {
        return std::nullopt;
    }
    if (depth != nullptr) {
        *depth = eye.forward;
    }
    return toWindow(eye);
}

void CameraView::visibleSegments(const std::vector<ArenaSegment>& segments,
                                 std::vector<WindowSegment>& out) const {
    out.clear();
    const double w = tanHalfWidth_ * (1.0 + 2.0 * edgeMargin);
    const double h = tanHalfHeight_ * (1.0 + 2.0 * edgeMargin);
    // Each plane as the signed distance of an eye point; inside where it is >= 0.
    auto distance = [&](int plane, const Eye& e) {
        switch (plane) {
            case 0:
                return e.forward - nearPlane;
            case 1:
                return e.forward * w - e.right;
            case 2:
                return e.forward * w + e.right;
            case 3:
                return e.forward * h - e.up;
            default:
                return e.forward * h + e.up;
        }
    };
    for (const ArenaSegment& segment : segments) {
        Eye a = toEye(segment.a);
        Eye b = toEye(segment.b);
        bool inside = true;
        for (int plane = 0; plane < 5 && inside; ++plane) {
            double da = distance(plane, a), db = distance(plane, b);
            if (da < 0.0 && db < 0.0) {
                inside = false;
            } else if (da < 0.0 || db < 0.0) {
                // Cut where the distance is zero; the cut point replaces the outer end.
                double t = da / (da - db);
                Eye cut{a.forward + t * (b.forward - a.forward), a.right + t * (b.right - a.right),
                        a.up + t * (b.up - a.up)};
                (da < 0.0 ? a : b) = cut;
            }
        }
        // The near plane's cut can leave a point a rounding short of it.
        if (inside && a.forward > 0.0 && b.forward > 0.0) {
            out.push_back({toWindow(a), toWindow(b), segment.style});
        }
    }
}

std::optional<WindowLine> CameraView::horizon() const {
    // The ray through window point (x, y) runs along forward + (2x - 1)
    // tanHalfWidth right + (1 - 2y) tanHalfHeight up; it is level where its
    // z is 0, a straight line a x + b y + c = 0 in the window.
    const double a = 2.0 * tanHalfWidth_ * right_.z;
    const double b = -2.0 * tanHalfHeight_ * up_.z;
    const double c = forward_.z - tanHalfWidth_ * right_.z + tanHalfHeight_ * up_.z;
    const double low = -edgeMargin, high = 1.0 + edgeMargin;
    // Where it crosses the window's four edges (with the margin), each
    // crossing inside the other two edges' span kept once.
    WindowPoint ends[4];
    int found = 0;
    auto keep = [&](double x, double y) {
        if (!(x >= low && x <= high && y >= low && y <= high)) {
            return;
        }
        for (int i = 0; i < found; ++i) {
            if (std::fabs(ends[i].x - x) < 1e-12 && std::fabs(ends[i].y - y) < 1e-12) {
                return;
            }
        }
        ends[found++] = {x, y};
    };
    // Nearly level across the window's height, the line is left to the
    // edges it crosses at a useful angle.
    constexpr double flat = 1e-12;
    if (std::fabs(b) > flat) {
        keep(low, -(a * low + c) / b);
        keep(high, -(a * high + c) / b);
    }
    if (std::fabs(a) > flat) {
        keep(-(b * low + c) / a, low);
        keep(-(b * high + c) / a, high);
    }
    if (found < 2) {
        return std::nullopt;
    }
    // Through a corner the line meets two edges there: the farthest pair spans the window.
    WindowPoint p = ends[0], q = ends[1];
    for (int i = 0; i < found; ++i) {
        for (int k = i + 1; k < found; ++k) {
            double d = std::hypot(ends[i].x - ends[k].x, ends[i].y - ends[k].y);
            if (d > std::hypot(p.x - q.x, p.y - q.y)) {
                p = ends[i];
                q = ends[k];
            }
        }
    }
    return WindowLine{p, q};
}
