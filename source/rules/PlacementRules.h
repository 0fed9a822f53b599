#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SharedValues.h"
#include "math/PoseValues.h"

// How the placement commands read the words of their line, as plain
// functions: the plug-in's handlers apply them, and the host program's path
// preview reads the lines it dispatched with them. Nothing means a usage
// error: the command prints its usage (CommandTable.h) and changes nothing.

// The placement before any command.
constexpr float defaultAnimationScale = sharedvalues::animationScale;
constexpr float defaultStartTime = 0.0f;
constexpr posemath::Rotator defaultAnimationRotation() {
    return {0, 0, 0};
}

// flycue_scale: one number.
std::optional<float> scaleFromWords(const std::vector<std::string>& words);
// flycue_rotation: three whole numbers, pitch, yaw and roll.
std::optional<posemath::Rotator> rotationFromWords(const std::vector<std::string>& words);
// flycue_start_time: one number or, without one, the clock's present time.
std::optional<float> startTimeFromWords(const std::vector<std::string>& words, float animationTime);
// flycue_load: one file name.
std::optional<std::string> loadNameFromWords(const std::vector<std::string>& words);
