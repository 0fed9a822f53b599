#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "SharedValues.h"

// The camera view's outputs and how they are drawn.
struct ViewOptions {
    std::string sheetPath;   // --view: the contact sheet, SVG
    std::string videoPath;   // --view-video: every frame, MP4
    std::string pointsPath;  // --view-points: the arena's vertices in the window, CSV
    double every = 1.0;      // seconds of animation time between two tiles
    // --encoder-wait: seconds the encoder may go without progress
    double encoderWait = 30.0;
    double aspectWidth = sharedvalues::aspectWidth;
    double aspectHeight = sharedvalues::aspectHeight;

    double aspect() const { return aspectWidth / aspectHeight; }
    bool any() const { return !sheetPath.empty() || !videoPath.empty() || !pointsPath.empty(); }
};

enum class ViewOptionRead { notViewOption, read, failed };

// Reads args[i] (and its value, moving i on) when it is a camera-view option.
ViewOptionRead readViewOption(const std::vector<std::string>& args, std::size_t& i,
                              ViewOptions& view, std::string& error);
