#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the plug-in makes of the replay camera's state, as the game names it
// (CameraWrapper::GetCameraState) with the actor a free camera is locked
// onto (CameraWrapper::GetFocusActor, empty for none). Only the replay's
// free camera, unlocked, takes the poses the plug-in sets: every other state
// places the camera itself, frame after frame, and a locked free camera
// turns to face its actor.

inline constexpr std::string_view freeCameraState = "CameraState_ReplayFly_TA";

// The one line that says why the plug-in cannot drive the camera in that
// state, and what the player does about it; nothing when it can.
std::optional<std::string> cameraStateLine(std::string_view state, std::string_view focus);
