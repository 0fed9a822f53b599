#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ViewOptions.h"

struct HostOptions {
    std::string modulePath;  // empty: the flycue module beside the program
    std::string dataDir = "./data";
    std::vector<std::string> lines;     // from -e, in order
    std::optional<std::string> script;  // "-" for standard input
    double renderFps = 60.0;
    double replayHz = 30.0;
    std::string tracePath;
    std::string plotPath;
    ViewOptions view;
    bool help = false;
};

// Parses the command line (without the program name). On a usage error,
// returns nothing and leaves the reason in error.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);

extern const char* const hostUsage;
