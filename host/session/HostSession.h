#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "CameraSetReason.h"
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
    // longer than a console line may be is refused; one that runs out of
    // memory ends with one message on err, and the session goes on.
    void runLine(const std::string& line);
    // The same for a line's words, as the console would split them: words
    // that the console could not take (a file name with a double quote) too.
    void runWords(const std::vector<std::string>& words);
    // Reports a console line too long to run; where says which line it was.
    void refuseLongLine(const std::string& where, std::uint64_t length);
    // Ends the session: unloads the module and finishes the outputs, each put
    // in its target's place. Returns false when an output could not be
    // written. Without it, a session's outputs leave their targets as they were.
    bool finish();

    // Whether a line made the plug-in print an Error: line.
    bool printedError() const { return printedError_; }

    hostsim::Game& game() { return game_; }
    // What the host followed of the plug-in's settings, when a picture is drawn.
    const DispatchedSettings& settings() const { return settings_; }
    // Names and descriptions of every command, the host's first.
    std::vector<std::pair<std::string, std::string>> commandList() const;
    std::vector<std::string> commandNames() const;

private:
    // What start() and runWords() do; they throw only std::bad_alloc.
    bool open();
    void dispatch(const std::vector<std::string>& words);
    bool writePlot(const PictureLegend& legend);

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
    PictureLegend legend_ = settings_.legend();  // as of the last line dispatched
    CameraSetReason reason_;
    // The path preview and the camera view's outputs.
    PathPlot plot_;
    OutputFile plotFile_;
    ViewOutputs view_;
    bool printedError_ = false;
};
