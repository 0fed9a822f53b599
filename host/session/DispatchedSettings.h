#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PictureLegend.h"
#include "PlacementRules.h"

// The placement the plug-in is in, followed from the command lines the host
// dispatches to it and read with the plug-in's own rules: what the pictures'
// legends show, the start time that turns the plug-in's clock into
// animation time, and what a picture needs to say why the camera was never
// set (whether the plug-in is active, what it loaded).
class DispatchedSettings {
public:
    explicit DispatchedSettings(std::filesystem::path dataFolder);

    // Before a registered command runs; animationTime is the plug-in's clock
    // at that moment. Only the commands the table marks as changing a
    // setting change one.
    void dispatch(const std::vector<std::string>& words, float animationTime);

    // The values as the plug-in presents them; the file is empty until one loaded.
    PictureLegend legend() const;
    float startTime() const { return startTime_; }
    float scale() const { return scale_; }

    // The keys the plug-in holds: how many, and the earliest and latest
    // finite key times (NaN when there are none).
    struct LoadedKeys {
        std::size_t count;
        float earliest, latest;
    };
    const std::optional<LoadedKeys>& keys() const { return keys_; }
    // A load was tried and none has succeeded.
    bool loadFailed() const { return loadFailed_; }
    bool activated() const { return activated_; }

private:
    void load(const std::vector<std::string>& words);

    std::filesystem::path dataFolder_;
    std::string file_;
    float scale_ = defaultAnimationScale;
    posemath::Rotator rotation_ = defaultAnimationRotation();
    float startTime_ = defaultStartTime;
    std::optional<LoadedKeys> keys_;
    bool loadFailed_ = false;
    bool activated_ = false;
};
