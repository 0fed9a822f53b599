#include "DispatchedSettings.h"

#include <new>
#include <optional>
#include <utility>

#include "ConsoleFormat.h"
#include "LoadPipeline.h"
#include "PoseText.h"

DispatchedSettings::DispatchedSettings(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

void DispatchedSettings::dispatch(const std::vector<std::string>& words, float animationTime) {
    const std::string& command = words.front();
    if (command == "flycue_scale") {
        scale_ = scaleFromWords(words).value_or(scale_);
    } else if (command == "flycue_rotation") {
        rotation_ = rotationFromWords(words).value_or(rotation_);
    } else if (command == "flycue_start_time") {
        startTime_ = startTimeFromWords(words, animationTime).value_or(startTime_);
    } else if (command == "flycue_load") {
        // Whether the plug-in's load will succeed is the one load pipeline's
        // answer; a load that fails keeps the file before it, as the plug-in does.
        std::optional<std::string> name = loadNameFromWords(words);
        if (!name) {
            return;
        }
        try {
            if (!loadAnimationFile(dataFolder_, *name).error) {
                file_ = *name;
            }
        } catch (const std::bad_alloc&) {
            // The plug-in runs out of memory on it too and keeps its frames.
        }
    }
}

PathLegend DispatchedSettings::legend() const {
    return {file_, consoleFloat(scale_), rotationText(rotation_), consoleFloat(startTime_)};
}
