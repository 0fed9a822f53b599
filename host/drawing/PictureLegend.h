#pragma once

#include <string>

// The placement a picture's legend shows, each value as the plug-in printed
// it (the host follows the lines it dispatched); empty when the session never
// showed it.
struct PictureLegend {
    std::string file;
    std::string scale;
    std::string rotation;
    std::string startTime;
    // Why the plug-in never set the camera, as far as the host can tell
    // ("it was never activated"); empty when it did, or the host cannot tell.
    std::string cameraNotSet;

    bool operator==(const PictureLegend&) const = default;
};

// A legend value, or "unknown" for one the session never showed.
std::string orUnknown(const std::string& value);
// The start time in seconds, or "unknown".
std::string startTimeText(const PictureLegend& legend);
