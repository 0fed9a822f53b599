#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "DispatchedSettings.h"
#include "HostCommands.h"
#include "HostOptions.h"
#include "OutputFile.h"
#include "PathPlot.h"
#include "PictureClock.h"
#include "PluginModule.h"
#include "TraceWriter.h"
#include "ViewOutputs.h"
#include "hostsim/Game.h"

// One run of the host program: the simulated game, the loaded module and the
// host's own console commands.
class HostSession {
public:
    HostSession(const HostOptions& options, std::ostream& out, std::ostream& err);
    ~HostSession();

    // Opens the outputs and loads the module; false (reported on err) when
    // it cannot. The outputs take their names only when finish() writes them.
    bool start();
    // Runs one console line: a host command or a registered command. A line
    // longer than a console line may be is refused.
    void runLine(const std::string& line);
    // Reports a console line too long to run; where says which line it was.
    void refuseLongLine(const std::string& where, std::uint64_t length);
    // Ends the session: unloads the module and finishes the outputs, each put
    // in its target's place. Returns false when an output could not be
    // written. Without it, a session's outputs leave their targets as they were.
    bool finish();

    hostsim::Game& game() { return game_; }
    // Names and descriptions of every command, the host's first.
    std::vector<std::pair<std::string, std::string>> commandList() const;
    std::vector<std::string> commandNames() const;

private:
    bool writePlot();

    HostOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    hostsim::Game game_;
    PluginModule module_;
    HostCommands hostCommands_;
    TraceWriter trace_;

    // The plug-in's clock as the pictures follow it, and the placement their
    // legends and times need, from the command lines the host dispatched.
    PictureClock clock_;
    DispatchedSettings settings_;
    // The path preview and the camera view's outputs.
    PathPlot plot_;
    OutputFile plotFile_;
    ViewOutputs view_;
};
