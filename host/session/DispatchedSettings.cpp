/*
 * Mirrors the plug-in's settings by reading the same command words that are dispatched to it. The
 * dispatch method finds the command in the plug-in's table and updates the matching member,
 * handing load commands to load, which runs the file through the load pipeline to learn its name,
 * key count and key times. The legend is formatted from whatever these calls have left behind.
 */
#include "DispatchedSettings.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

#include "CommandTable.h"
#include "ConsoleFormat.h"
#include "LoadPipeline.h"
#include "PoseText.h"

DispatchedSettings::DispatchedSettings(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

// The list must hold at least one word, since front() on an empty vector is undefined.
void DispatchedSettings::dispatch(const std::vector<std::string>& words, float animationTime) {
    const PluginCommand* command = findPluginCommand(words.front());
    // Activation is followed before the changesSettings test, so it is recorded whatever that flag
    // says for these two commands.
    if (command != nullptr && command->id == CommandId::activate) {
        activated_ = true;
    } else if (command != nullptr && command->id == CommandId::deactivate) {
        activated_ = false;
    }
    if (command == nullptr || !command->changesSettings) {
        return;
    }
    switch (command->id) {
        case CommandId::scale:
            // When the words yield no value the current scale stays; rotation and start time below
            // work the same way.
            scale_ = scaleFromWords(words).value_or(scale_);
            break;
        case CommandId::rotation:
            rotation_ = rotationFromWords(words).value_or(rotation_);
            break;
        case CommandId::startTime:
            startTime_ = startTimeFromWords(words, animationTime).value_or(startTime_);
            break;
        case CommandId::load:
            load(words);
            break;
        case CommandId::activate:
        case CommandId::deactivate:
        case CommandId::show:
        case CommandId::captureStart:
        case CommandId::captureStop:
        case CommandId::probe:
            break;  // they change no setting the pictures follow
    }
}

void DispatchedSettings::load(const std::vector<std::string>& words) {
    // Whether the plug-in's load will succeed is the one load pipeline's
    // answer; a load that fails keeps the file before it, as the plug-in does.
    std::optional<std::string> name = loadNameFromWords(words);
    if (!name) {
        return;
    }
    try {
        LoadResult result = loadAnimationFile(dataFolder_, *name);
        if (result.error) {
            loadFailed_ = !keys_;
            return;
        }
        file_ = *name;
        // NaN marks a bound with no finite key time yet. The count takes in every key, finite or
        // not: times 2, NaN and 5 give count 3, earliest 2 and latest 5.
        LoadedKeys keys{result.frames.size(), NAN, NAN};
        for (const CameraFrame& key : result.frames) {
            if (std::isfinite(key.time)) {
                keys.earliest =
                    std::isnan(keys.earliest) ? key.time : std::min(keys.earliest, key.time);
                keys.latest = std::isnan(keys.latest) ? key.time : std::max(keys.latest, key.time);
            }
        }
        keys_ = keys;
    } catch (const std::bad_alloc&) {
        // The plug-in runs out of memory on it too and keeps its frames.
    }
}

PictureLegend DispatchedSettings::legend() const {
    return {file_, consoleFloat(scale_), rotationText(rotation_), consoleFloat(startTime_), ""};
}
