#include <optional>
#include <string>
#include <utility>

#include "Logging.h"
#include "ReplayCamera.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "flycue.h"

// A line goes out only when the state differs from the one seen last, and
// only for a state the plug-in cannot drive.
// It is taken as seen once its line is out, so that a line that could not be
// made is tried again on the next frame.
void flycue::watchCamera(CameraWrapper& camera, bool evenIfSeen) {
    std::string state = camera.GetCameraState();
    std::string focus = state == freeCameraState ? camera.GetFocusActor() : std::string();
    if (!evenIfSeen && seenCamera.known && state == seenCamera.state && focus == seenCamera.focus) {
        return;
    }
    if (std::optional<std::string> line = cameraStateLine(state, focus)) {
        sharedCvarManager->log(std::move(*line));
    }
    seenCamera.known = true;
    seenCamera.state.swap(state);
    seenCamera.focus.swap(focus);
}
