/*
 * Checks the state first and the focus second and returns at the first obstacle, so a caller gets
 * one warning at most, and nothing when the camera can be driven.
 */
#include "ReplayCamera.h"

#include "ConsoleFormat.h"

std::optional<std::string> cameraStateLine(std::string_view state, std::string_view focus) {
    if (state.empty()) {
        return std::string(
            "Warning: the game names no state for the replay camera, so flycue cannot move it: "
            "switch the replay to its free (fly) camera");
    }
    if (state != freeCameraState) {
        return formatConsoleLine(
            "Warning: the replay camera is {}, which places itself, so flycue cannot move it: "
            "switch the replay to its free (fly) camera",
            QuotedText{state});
    }
    // Reached with the free camera alone, so a focus given with another state changes nothing.
    if (!focus.empty()) {
        return formatConsoleLine(
            "Warning: the free camera is locked onto {}, which turns it, so flycue cannot: "
            "unlock it",
            QuotedText{focus});
    }
    return std::nullopt;
}
