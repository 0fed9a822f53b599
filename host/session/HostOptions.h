#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameRates.h"
#include "ViewOptions.h"

// One shot played whole, its pictures beside it (--preview), and the
// placement it is played at, each value as its console command takes it.
struct PreviewOptions {
    std::optional<std::string> file;       // the animation file, wherever it lies
    std::optional<std::string> scale;      // flycue_scale's word
    std::vector<std::string> rotation;     // flycue_rotation's three words, or none
    std::optional<std::string> startTime;  // flycue_start_time's word
};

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
    std::optional<PreviewOptions> preview;
    bool help = false;
    bool version = false;
};

// Parses the command line (without the program name). On a usage error,
// returns nothing and leaves the reason in error.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);

// What --help prints, and bad usage after its message.
extern const std::string hostUsage;
