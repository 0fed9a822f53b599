#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "PictureLegend.h"
#include "PlacementRules.h"

// The placement the plug-in is in, followed from the command lines the host
// dispatches to it and read with the plug-in's own rules: what the pictures'
// legends show, and the start time that turns the plug-in's clock into
// animation time.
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

private:
    void load(const std::vector<std::string>& words);

    std::filesystem::path dataFolder_;
    std::string file_;
    float scale_ = defaultAnimationScale;
    posemath::Rotator rotation_ = defaultAnimationRotation();
    float startTime_ = defaultStartTime;
};
