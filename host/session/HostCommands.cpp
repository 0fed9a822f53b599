/*
 * Looks up the first word of a console line in one static table and runs the matching handler,
 * which drives the simulated game or the plug-in module. Words arrive already split, with the
 * command's own name at index 0, so arguments start at index 1. run stores the matched row in
 * current_ before it calls the handler, because usage, number and renderFrames take the name they
 * report from it. Handlers check their arguments before they change the game, and a refused line
 * leaves only a message on err_.
 */
#include "HostCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "CommandTable.h"
#include "ConsoleFormat.h"
#include "Interrupts.h"
#include "RequestLimits.h"
#include "StrictNumber.h"

// One row per command: run, list and help all walk this table, so a new handler is reachable only
// through a row here, and the row order is the order in which help prints. An empty arguments
// string means that the command takes none.
const HostCommands::Command HostCommands::commands[] = {
    {"help", "", "list the commands", &HostCommands::help},
    {"camera_set", "X Y Z PITCH YAW ROLL FOV", "set the game camera's pose",
     &HostCommands::cameraSet},
    {"camera_state", "STATE [ACTOR]",
     "put the camera in a state the game names (CameraState_ReplayFly_TA, the free camera, "
     "takes the plug-in's poses), its free camera locked onto ACTOR",
     &HostCommands::cameraState},
    {"replay_start", "[REPLAY_TIME]", "begin showing a replay", &HostCommands::replayStart},
    {"replay_stop", "", "leave the replay", &HostCommands::replayStop},
    {"replay_play", "SECONDS", "play the replay for that long, rendering every frame",
     &HostCommands::replayPlay},
    {"replay_pause", "", "pause the replay", &HostCommands::replayPause},
    {"replay_resume", "", "resume the replay", &HostCommands::replayResume},
    {"replay_seek", "REPLAY_TIME", "jump to a replay time", &HostCommands::replaySeek},
    {"render", "[FRAMES]", "render frames without advancing playback", &HostCommands::render},
    {"handle_null", "replay|camera FRAMES",
     "hand out a null replay or camera for the next FRAMES frames", &HostCommands::handleNull},
    {"plugin", "unload [NAME]", "unload the plug-in as the game does: onUnload, then the module",
     &HostCommands::plugin},
};

// The game, the module and the stream are kept as references and not owned, so they must outlive
// this object. renderFps only turns the seconds of replay_play into a frame count.
HostCommands::HostCommands(hostsim::Game& game, PluginModule& module, double renderFps,
                           std::ostream& err)
    : game_(game), module_(module), renderFps_(renderFps), err_(err) {}

// The words must not be empty, since front() is read unchecked. True means that the name was a
// host command, even when its handler refused the arguments, so the caller does not offer the line
// to the plug-in as well.
bool HostCommands::run(const std::vector<std::string>& words) {
    for (const Command& command : commands) {
        if (words.front() == command.name) {
            current_ = &command;
            (this->*command.run)(words);
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> HostCommands::list() {
    std::vector<std::pair<std::string, std::string>> names;
    for (const Command& command : commands) {
        names.emplace_back(command.name, command.description);
    }
    return names;
}

// Reads current_, so it may only be called from a handler that run has started.
void HostCommands::usage() {
    err_ << "usage: " << current_->name;
    if (*current_->arguments != '\0') {
        err_ << ' ' << current_->arguments;
    }
    err_ << '\n';
}

// The caller must have checked that words[index] exists. On failure the message is already printed
// and value keeps what it held, so a handler simply returns, and a default set beforehand stays
// intact.
bool HostCommands::number(const std::vector<std::string>& words, std::size_t index, double& value) {
    std::optional<double> parsed = strictDouble(words[index]);
    if (!parsed) {
        err_ << fmt::format("{}: \"{}\" is not a number\n", current_->name,
                            QuotedText{words[index]});
        return false;
    }
    value = *parsed;
    return true;
}

void HostCommands::help(const std::vector<std::string>&) {
    // Every command with its arguments: the host's from its own table, the
    // module's registrations (a name and a description) from the plug-in's.
    std::vector<std::pair<std::string, std::string>> host;
    for (const Command& command : commands) {
        std::string usage = command.name;
        if (*command.arguments != '\0') {
            usage = usage + ' ' + command.arguments;
        }
        host.emplace_back(usage, command.description);
    }
    // One width serves both lists, so that the descriptions line up in a single column across the
    // two headings.
    std::size_t width = 0;
    for (const auto& [usage, description] : host) {
        width = std::max(width, usage.size());
    }
    std::vector<std::pair<std::string, std::string>> plugin;
    for (const hostsim::Command& command : game_.commands()) {
        // A command missing from the plug-in's table is still listed, by its bare name without
        // arguments.
        const PluginCommand* known = findPluginCommand(command.name);
        plugin.emplace_back(known != nullptr ? std::string(known->usage) : command.name,
                            command.description);
    }
    for (const auto& [usage, description] : plugin) {
        width = std::max(width, usage.size());
    }
    err_ << "host commands (the simulated game):\n";
    for (const auto& [usage, description] : host) {
        err_ << fmt::format("  {:<{}}  {}\n", usage, width, description);
    }
    err_ << "plug-in commands:\n";
    for (const auto& [usage, description] : plugin) {
        err_ << fmt::format("  {:<{}}  {}\n", usage, width, description);
    }
}

void HostCommands::cameraSet(const std::vector<std::string>& words) {
    // The command's name and seven numbers make eight words.
    if (words.size() != 8) {
        return usage();
    }
    double values[7];
    for (std::size_t i = 0; i < 7; ++i) {
        if (!number(words, i + 1, values[i])) {
            return;
        }
    }
    // Indices 3 to 5 are pitch, yaw and roll. They are checked before the casts below because
    // converting a double outside the range of int32 is undefined, and a fraction would be cut off
    // silently: 100.5 truncates to 100, differs from it and is refused. Nothing has been written
    // to the camera yet, so a refused line leaves the pose whole.
    for (std::size_t i = 3; i < 6; ++i) {
        if (values[i] != std::trunc(values[i]) || values[i] < -2147483648.0 ||
            values[i] > 2147483647.0) {
            err_ << fmt::format("camera_set: the rotation takes whole rotator units, not {}\n",
                                QuotedText{words[i + 1]});
            return;
        }
    }
    hostsim::CameraState& camera = game_.camera();
    camera.location = {static_cast<float>(values[0]), static_cast<float>(values[1]),
                       static_cast<float>(values[2])};
    camera.rotation = {static_cast<std::int32_t>(values[3]), static_cast<std::int32_t>(values[4]),
                       static_cast<std::int32_t>(values[5])};
    camera.fov = static_cast<float>(values[6]);
}

void HostCommands::cameraState(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3) {
        return usage();
    }
    // Without an ACTOR the game is given an empty name.
    game_.setCameraState(words[1], words.size() == 3 ? words[2] : std::string());
}

void HostCommands::replayStart(const std::vector<std::string>& words) {
    double time = 0.0;
    if (words.size() > 2) {
        return usage();
    }
    if (words.size() == 2 && !number(words, 1, time)) {
        return;
    }
    game_.startReplay(time);
}

void HostCommands::replayStop(const std::vector<std::string>& words) {
    if (words.size() != 1) {
        return usage();
    }
    game_.stopReplay();
}

void HostCommands::replayPlay(const std::vector<std::string>& words) {
    double seconds = 0.0;
    if (words.size() != 2) {
        return usage();
    }
    if (!number(words, 1, seconds)) {
        return;
    }
    if (seconds < 0.0) {
        err_ << "replay_play: the replay cannot play backwards; use replay_seek\n";
        return;
    }
    // Tested before the multiplication below, so that the product passed to llround stays bounded.
    if (seconds > requestLimits::maxPlaySeconds) {
        err_ << fmt::format("replay_play: one request plays at most {} s (a day), not {}\n",
                            requestLimits::maxPlaySeconds, QuotedText{words[1]});
        return;
    }
    if (!game_.inReplay()) {
        err_ << "replay_play: no replay is shown; start one with replay_start\n";
        return;
    }
    // Rounds to the nearest frame. At 60 frames per second, 0.01 s is 0.6 and renders one frame,
    // while 0.005 s is 0.3 and becomes zero, which the next test refuses. Exactly 0 seconds passes
    // that test and renders nothing. The shortest length that still rounds up to one frame is 0.5
    // / renderFps_, the value the message names.
    auto frames = static_cast<std::uint64_t>(std::llround(seconds * renderFps_));
    if (frames == 0 && seconds > 0.0) {
        err_ << fmt::format(
            "replay_play: one request renders at least one frame, at {} frames per second "
            "at least {} s, not {}\n",
            renderFps_, 0.5 / renderFps_, QuotedText{words[1]});
        return;
    }
    renderFrames(frames);
}

void HostCommands::replayPause(const std::vector<std::string>& words) {
    if (words.size() != 1) {
        return usage();
    }
    game_.pauseReplay();
}

void HostCommands::replayResume(const std::vector<std::string>& words) {
    if (words.size() != 1) {
        return usage();
    }
    game_.resumeReplay();
}

void HostCommands::replaySeek(const std::vector<std::string>& words) {
    double time = 0.0;
    if (words.size() != 2) {
        return usage();
    }
    if (!number(words, 1, time)) {
        return;
    }
    if (!game_.inReplay()) {
        err_ << "replay_seek: no replay is shown; start one with replay_start\n";
        return;
    }
    game_.seekReplay(time);
}

void HostCommands::render(const std::vector<std::string>& words) {
    double frames = 1.0;
    if (words.size() > 2) {
        return usage();
    }
    if (words.size() == 2 && !number(words, 1, frames)) {
        return;
    }
    // Without an argument the count is 1 and passes this test, so words[1] exists whenever the
    // message reads it.
    if (frames < 0.0 || frames != std::trunc(frames)) {
        err_ << fmt::format("render: the frame count must be a whole number, not {}\n",
                            QuotedText{words[1]});
        return;
    }
    if (frames > static_cast<double>(requestLimits::maxFrames)) {
        err_ << fmt::format("render: one request renders at most {} frames, not {}\n",
                            requestLimits::maxFrames, QuotedText{words[1]});
        return;
    }
    // Paused for the duration, so the clocks stand still.
    bool playing = game_.replayPlaying();
    game_.pauseReplay();
    renderFrames(static_cast<std::uint64_t>(frames));
    // Also reached after an interrupt has cut the rendering short. A replay that was already
    // paused beforehand stays paused.
    if (playing) {
        game_.resumeReplay();
    }
}

void HostCommands::handleNull(const std::vector<std::string>& words) {
    double frames = 0.0;
    // The size is tested first, so that words[1] is read only when it exists.
    if (words.size() != 3 || (words[1] != "replay" && words[1] != "camera")) {
        return usage();
    }
    if (!number(words, 2, frames)) {
        return;
    }
    // Whole and within the limit, so the cast to an unsigned count below loses nothing; 0 is
    // accepted.
    if (frames < 0.0 || frames != std::trunc(frames) ||
        frames > static_cast<double>(requestLimits::maxFrames)) {
        err_ << fmt::format(
            "handle_null: the frame count must be a whole number up to {}, not \"{}\"\n",
            requestLimits::maxFrames, QuotedText{words[2]});
        return;
    }
    // The usage test let only two words through, so anything but replay is camera here.
    game_.handOutNull(words[1] == "replay" ? hostsim::Handle::Replay : hostsim::Handle::Camera,
                      static_cast<std::uint64_t>(frames));
}

void HostCommands::plugin(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3 || words[1] != "unload") {
        return usage();
    }
    // A NAME must match the loaded module; without one, whatever is loaded goes. The message
    // carries the quoted name only when one was typed.
    if (!module_.loaded() || (words.size() == 3 && words[2] != module_.name())) {
        err_ << fmt::format("plugin: no plug-in {}is loaded\n",
                            words.size() == 3 ? fmt::format("\"{}\" ", QuotedText{words[2]}) : "");
        return;
    }
    // The session unloads the module again when it finishes and when it is destroyed, so unload
    // has to bear repeated calls.
    module_.unload();
}

void HostCommands::renderFrames(std::uint64_t frames) {
    // A frame at a time, so that an interrupt stops the request within one.
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        // Asked before each frame, so an interrupt that is already pending renders none. The index
        // equals the number of frames done: stopped at frame 12 of 600, frames 0 to 11 were
        // rendered.
        if (int signal = interrupts::requested()) {
            err_ << fmt::format("{}: stopped by {} after {} of {} frames\n", current_->name,
                                interrupts::signalName(signal), frame, frames);
            return;
        }
        game_.renderFrame();
    }
}
