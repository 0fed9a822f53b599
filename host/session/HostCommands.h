#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "PluginModule.h"
#include "hostsim/Game.h"

// The host's own console commands: the simulated replay, the camera, the
// plug-in's unloading and help.
// They answer on standard error, so that standard output carries only the
// plug-in's lines.
class HostCommands {
public:
    HostCommands(hostsim::Game& game, PluginModule& module, double renderFps, std::ostream& err);

    // Runs the line when its first word names a host command; false when it
    // does not.
    bool run(const std::vector<std::string>& words);

    // Names and descriptions of the host's commands.
    static std::vector<std::pair<std::string, std::string>> list();

private:
    struct Command {
        const char* name;
        const char* arguments;
        const char* description;
        void (HostCommands::*run)(const std::vector<std::string>& words);
    };
    static const Command commands[];

    void help(const std::vector<std::string>& words);
    void cameraSet(const std::vector<std::string>& words);
    void cameraState(const std::vector<std::string>& words);
    void replayStart(const std::vector<std::string>& words);
    void replayStop(const std::vector<std::string>& words);
    void replayPlay(const std::vector<std::string>& words);
    void replayPause(const std::vector<std::string>& words);
    void replayResume(const std::vector<std::string>& words);
    void replaySeek(const std::vector<std::string>& words);
    void render(const std::vector<std::string>& words);
    void handleNull(const std::vector<std::string>& words);
    void plugin(const std::vector<std::string>& words);

    // Renders frames until done or until an interrupt, which it reports.
    void renderFrames(std::uint64_t frames);
    bool number(const std::vector<std::string>& words, std::size_t index, double& value);
    void usage();

    hostsim::Game& game_;
    PluginModule& module_;
    double renderFps_;
    std::ostream& err_;
    const Command* current_ = nullptr;
};
