#pragma once

#include <cstdint>
#include <string>

#include "hostsim/Game.h"

// What keeps a picture from showing the camera, in the words both pictures use.

// Why a pose the plug-in set cannot be drawn: a location that is not finite,
// or a field of view the game does not draw (posemath::isDrawableFov).
enum class CameraProblem { none, locationNotFinite, fovNotDrawable };
CameraProblem cameraProblem(const hostsim::CameraState& camera);

// "the camera's location is not finite", "a field of view of 200.0 degrees
// cannot be drawn"; empty for none.
std::string cameraProblemText(CameraProblem problem, float fov);

// The session's whole story when the plug-in never set the camera, with the
// reason when there is one (PictureLegend::cameraNotSet).
std::string noCameraSetText(std::uint64_t frames, const std::string& reason = "");
