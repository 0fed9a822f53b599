/*
 * Decides whether a camera pose can be drawn, and words the reasons a picture gives for not
 * showing one. The location is tested before the field of view, so a pose that fails both reports
 * only its location.
 */
#include "CameraProblems.h"

#include <cmath>

#include "SvgWriter.h"
#include "math/PoseMath.h"

CameraProblem cameraProblem(const hostsim::CameraState& camera) {
    if (!std::isfinite(camera.location.X) || !std::isfinite(camera.location.Y) ||
        !std::isfinite(camera.location.Z)) {
        return CameraProblem::locationNotFinite;
    }
    if (!posemath::isDrawableFov(camera.fov)) {
        return CameraProblem::fovNotDrawable;
    }
    return CameraProblem::none;
}

std::string cameraProblemText(CameraProblem problem, float fov) {
    switch (problem) {
        case CameraProblem::none:
            break;
        case CameraProblem::locationNotFinite:
            return "the camera's location is not finite";
        case CameraProblem::fovNotDrawable:
            return "a field of view of " + svgNumber(fov, 1) + " degrees cannot be drawn";
    }
    return "";
}

std::string noCameraSetText(std::uint64_t frames, const std::string& reason) {
    // The reason goes in without its own full stop: 12 frames and "it was never activated" end in
    // "any of the 12 rendered frames: it was never activated."
    return std::string("The plug-in did not set the camera on ") +
           (frames == 1 ? "the one rendered frame"
                        : "any of the " + std::to_string(frames) + " rendered frames") +
           (reason.empty() ? "." : ": " + reason + ".");
}
