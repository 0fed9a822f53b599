#include "CommandTable.h"
#include "Logging.h"
#include "PlacementRules.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "flycue.h"

// The parameters these set are read afresh by onDraw on every frame, so
// nothing is recomputed here.

// In a replay, a camera that the plug-in cannot drive is said at once.
void flycue::handleActivate(std::vector<std::string>) {
    if (gameWrapper->IsInReplay()) {
        CameraWrapper camera = gameWrapper->GetCamera();
        if (!camera.IsNull()) {
            watchCamera(camera, true);
        }
    }
    activated = true;
}

// The next activation looks at the camera afresh.
void flycue::handleDeactivate(std::vector<std::string>) {
    activated = false;
    seenCamera.known = false;
}

void flycue::handleScale(std::vector<std::string> words) {
    std::optional<float> scale = scaleFromWords(words);
    if (!scale) {
        logLine("Usage: {}", pluginCommand(CommandId::scale).usage);
        return;
    }
    animationScale = *scale;
}

void flycue::handleRotation(std::vector<std::string> words) {
    std::optional<posemath::Rotator> rotation = rotationFromWords(words);
    if (!rotation) {
        logLine("Usage: {}", pluginCommand(CommandId::rotation).usage);
        return;
    }
    animationRotation = *rotation;
}

void flycue::handleStartTime(std::vector<std::string> words) {
    std::optional<float> start = startTimeFromWords(words, animationTime);
    if (!start) {
        logLine("Usage: {}", pluginCommand(CommandId::startTime).usage);
        return;
    }
    // Stored once its line is out: a line that cannot be made or shown
    // leaves the start time as it was.
    logLine("Start time: {}", *start);
    startTime = *start;
}
