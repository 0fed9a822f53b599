#include "CameraView.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.14159265358979323846;
// Strokes that reach a window edge end this far (as a share of the window) beyond it.
constexpr double edgeMargin = 0.02;

// A rotator angle in radians. Whole turns are taken off in integers first, so
// that any 32-bit value gives an angle in [0, 2 pi).
double rotatorRadians(std::int32_t units) {
    std::int64_t inTurn = ((static_cast<std::int64_t>(units) % 65536) + 65536) % 65536;
    return static_cast<double>(inTurn) * (2.0 * pi / 65536.0);
}

}  // namespace

CameraView::Problem CameraView::check(const hostsim::CameraState& camera) {
    if (!std::isfinite(camera.location.X) || !std::isfinite(camera.location.Y) ||
        !std::isfinite(camera.location.Z)) {
        return Problem::locationNotFinite;
    }
    if (!(camera.fov > 0.0f && camera.fov < 180.0f)) {
        return Problem::fovNotDrawable;
    }
    return Problem::none;
}

CameraView::CameraView(const hostsim::CameraState& camera, double aspect)
    : location_{camera.location.X, camera.location.Y, camera.location.Z} {
    double pitch = rotatorRadians(camera.rotation.Pitch);
    double yaw = rotatorRadians(camera.rotation.Yaw);
    double roll = rotatorRadians(camera.rotation.Roll);
    double sp = std::sin(pitch), cp = std::cos(pitch);
    double sy = std::sin(yaw), cy = std::cos(yaw);
    double sr = std::sin(roll), cr = std::cos(roll);
    // Yaw about +Z, then pitch raising +X toward +Z, then roll lowering +Y toward -Z.
    forward_ = {cp * cy, cp * sy, sp};
    right_ = {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp};
    up_ = {-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp};
    tanHalfWidth_ = std::tan(static_cast<double>(camera.fov) * (pi / 360.0));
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
