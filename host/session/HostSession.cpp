/*
 * Joins the simulated game, the plug-in module, the host's commands and the output files into one
 * session. start opens the outputs, loads the module and installs the frame observer; runLine and
 * runWords then feed commands through dispatch; finish writes the pictures, unloads the module and
 * closes the trace. Rendered frames reach the trace, the plot and the view through the observer,
 * while settings_ follows the plug-in commands that shape those pictures.
 */
#include "HostSession.h"

#include <new>
#include <optional>

#include <fmt/format.h>

#include "ArenaModel.h"
#include "ConsoleFormat.h"
#include "ConsoleLine.h"
#include "GameRates.h"

// The simulated game's own rates, which the tests run at, are the ones the
// host program defaults to.
static_assert(hostsim::ClockRates{}.renderFps == defaultRenderFps &&
              hostsim::ClockRates{}.replayHz == defaultReplayHz);

// The console sink and the frame observer capture this, and hostCommands_ refers to game_ and
// module_, so a session must stay where it was built.
HostSession::HostSession(const HostOptions& options, std::ostream& out, std::ostream& err)
    : options_(options),
      out_(out),
      err_(err),
      game_({options.renderFps, options.replayHz}),
      hostCommands_(game_, module_, options.renderFps, err),
      settings_(options.dataDir) {
    // Standard output carries the plug-in's lines and nothing else.
    game_.setConsoleSink([this](const std::string& line) {
        // The prefix includes the space after the colon. Nothing here clears the flag again: one
        // such line marks the whole session, and the program's exit status depends on it.
        if (line.starts_with("Error: ")) {
            printedError_ = true;
        }
        out_ << line << '\n';
    });
    game_.setDataFolder(options_.dataDir);
}

// Covers sessions that never reach finish, such as one whose start failed. The body runs before
// any member is destroyed, so the game still exists while the plug-in unloads.
HostSession::~HostSession() {
    module_.unload();
}

bool HostSession::start() {
    try {
        return open();
    } catch (const std::bad_alloc&) {
        err_ << "flycue-host: not enough memory to start the session\n";
        return false;
    }
}

bool HostSession::open() {
    // Every output first: one that cannot be made ends the run before the
    // module is loaded, and none of the others has been touched.
    if (!options_.tracePath.empty() && !trace_.open(options_.tracePath)) {
        err_ << fmt::format("flycue-host: cannot create the trace file {}\n",
                            QuotedText{options_.tracePath});
        return false;
    }
    if (!options_.plotPath.empty()) {
        std::string error;
        // Asked for here so that a missing arena is reported at the start and not when the plot is
        // written.
        if (standardArena(error) == nullptr) {
            err_ << "flycue-host: " << error << '\n';
            return false;
        }
        if (!plotFile_.open(options_.plotPath)) {
            err_ << fmt::format("flycue-host: cannot create the plot file {}\n",
                                QuotedText{options_.plotPath});
            return false;
        }
    }
    if (!view_.start(options_.view, options_.renderFps, err_)) {
        return false;
    }
    std::filesystem::path modulePath = options_.modulePath.empty()
                                           ? programFolder() / moduleFileName("flycue")
                                           : std::filesystem::path(options_.modulePath);
    // Loaded last of all that can fail, so a failure above never runs plug-in code.
    if (!module_.load(modulePath, game_)) {
        err_ << "flycue-host: " << module_.error() << '\n';
        return false;
    }
    game_.setFrameObserver([this](const hostsim::FrameRecord& record) {
        if (!options_.tracePath.empty()) {
            trace_.write(record);
        }
        // The clock has to take the frame before its time is read. The settings' start time is
        // then subtracted: a clock at 5 s with a start time of 2 s records the frame at 3 s.
        clock_.addFrame(record);
        float animationTime = clock_.animationTime() - settings_.startTime();
        reason_.addFrame(record, animationTime, settings_);
        if (!options_.plotPath.empty()) {
            plot_.addFrame(record, animationTime, legend_);
        }
        view_.addFrame(record, animationTime);
    });
    return true;
}

bool HostSession::finish() {
    bool written = true;
    try {
        // A local legend, because cameraNotSet is known only once the last frame has been seen;
        // legend_ goes without it.
        PictureLegend legend = settings_.legend();
        legend.cameraNotSet = reason_.text(settings_);
        if (plotFile_.isOpen()) {
            written = writePlot(legend);
        }
        // finish stands on the left of && so that the view is still completed when the plot has
        // failed.
        written = view_.finish(legend, err_) && written;
    } catch (const std::bad_alloc&) {
        err_ << "flycue-host: not enough memory to write the pictures\n";
        written = false;
    }
    // Outside both try blocks, so that pictures lost to a lack of memory do not keep the module
    // loaded. The trace is closed only afterwards, since the observer can write to it until then.
    module_.unload();
    try {
        if (!options_.tracePath.empty() && !trace_.close()) {
            err_ << fmt::format("flycue-host: writing the trace file {} failed\n",
                                QuotedText{options_.tracePath});
            written = false;
        }
    } catch (const std::bad_alloc&) {
        err_ << "flycue-host: not enough memory to write the trace file\n";
        written = false;
    }
    return written;
}

bool HostSession::writePlot(const PictureLegend& legend) {
    plotFile_.stream() << plot_.svg(legend);
    if (!plotFile_.commit()) {
        err_ << fmt::format("flycue-host: writing the plot file {} failed\n",
                            QuotedText{options_.plotPath});
        return false;
    }
    return true;
}

// Host commands come first, the same precedence dispatch gives them. A name known to both appears
// twice.
std::vector<std::pair<std::string, std::string>> HostSession::commandList() const {
    std::vector<std::pair<std::string, std::string>> list = HostCommands::list();
    for (const hostsim::Command& command : game_.commands()) {
        list.emplace_back(command.name, command.description);
    }
    return list;
}

std::vector<std::string> HostSession::commandNames() const {
    std::vector<std::string> names;
    for (const auto& [name, description] : commandList()) {
        names.push_back(name);
    }
    return names;
}

void HostSession::refuseLongLine(const std::string& where, std::uint64_t length) {
    err_ << fmt::format(
        "flycue-host: {} has {} bytes, more than the {} a console line may have; it was not "
        "run\n",
        where, length, maxConsoleLineBytes);
}

// A line is where the session meets its input: memory that runs out while
// one runs ends that line with one message, and the session goes on.
void HostSession::runLine(const std::string& line) {
    // A line of exactly maxConsoleLineBytes still runs.
    if (line.size() > maxConsoleLineBytes) {
        return refuseLongLine("the line", line.size());
    }
    if (!isCommandLine(line)) {
        return;
    }
    try {
        dispatch(splitConsoleLine(line));
    } catch (const std::bad_alloc&) {
        err_ << "flycue-host: not enough memory to run the line\n";
    }
    // Whoever drives the host line by line reads each line's output before
    // it sends the next, also through a pipe.
    out_.flush();
}

// For words that are already split: there is no length limit and no flush, unlike in runLine.
void HostSession::runWords(const std::vector<std::string>& words) {
    try {
        dispatch(words);
    } catch (const std::bad_alloc&) {
        err_ << "flycue-host: not enough memory to run the line\n";
    }
}

void HostSession::dispatch(const std::vector<std::string>& words) {
    // Both run and the lookups below read words.front(), which needs at least one word.
    if (words.empty()) {
        return;
    }
    // The host's table is asked first, so a plug-in command of the same name is not reached from
    // the console.
    if (hostCommands_.run(words)) {
        return;
    }
    bool followed =
        (plotFile_.isOpen() || options_.view.any()) && game_.findCommand(words.front()) != nullptr;
    // Read before the command runs, so that the settings get the moment it was given even if
    // running it moves the clock.
    float animationTime = clock_.animationTime();
    if (!game_.execute(words)) {
        err_ << fmt::format("unknown command: {}\n", QuotedText{words.front()});
        return;
    }
    // Followed once the command has run, so that a line the game could not
    // run changes nothing the pictures show.
    if (followed) {
        // legend_ is refreshed only now, so frames rendered during the command are still plotted
        // with the earlier legend.
        settings_.dispatch(words, animationTime);
        legend_ = settings_.legend();
    }
}
