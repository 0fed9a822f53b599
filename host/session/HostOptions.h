#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameRates.h"
#include "ViewOptions.h"

struct HostOptions {
    std::string modulePath;  // empty: the flycue module beside the program
    std::string dataDir = "./data";
    std::vector<std::string> lines;     // from -e, in order
    std::optional<std::string> script;  // "-" for standard input
    double renderFps = defaultRenderFps;
    double replayHz = defaultReplayHz;
    std::string tracePath;
    std::string plotPath;
    ViewOptions view;
    bool help = false;
};

// Parses the command line (without the program name). On a usage error,
// returns nothing and leaves the reason in error.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);

// What --help prints, and bad usage after its message.
extern const std::string hostUsage;
