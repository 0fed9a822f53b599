#include "CommandTable.h"
#include "Logging.h"
#include "PlacementRules.h"
#include "flycue.h"

// The parameters these set are read afresh by onDraw on every frame, so
// nothing is recomputed here.

void flycue::handleActivate(std::vector<std::string>) {
    activated = true;
}

void flycue::handleDeactivate(std::vector<std::string>) {
    activated = false;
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
    startTime = *start;
    logLine("Start time: {}", startTime);
}
