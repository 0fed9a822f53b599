#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The plug-in's console commands, one table that everything else reads: the
// module registers its commands from it, in its order; the handlers print its
// usage lines; the host program's help, completion and record of dispatched
// settings follow it; tests hold the fuzz dictionary and both READMEs to it.

// What each command runs. The plug-in class implements these; a handler owns
// the words of its command line.
class CommandHandlers {
public:
    virtual void handleActivate(std::vector<std::string> words) = 0;
    virtual void handleDeactivate(std::vector<std::string> words) = 0;
    virtual void handleScale(std::vector<std::string> words) = 0;
    virtual void handleRotation(std::vector<std::string> words) = 0;
    virtual void handleStartTime(std::vector<std::string> words) = 0;
    virtual void handleShow(std::vector<std::string> words) = 0;
    virtual void handleLoad(std::vector<std::string> words) = 0;
    virtual void handleCaptureStart(std::vector<std::string> words) = 0;
    virtual void handleCaptureStop(std::vector<std::string> words) = 0;
    virtual void handleProbe(std::vector<std::string> words) = 0;

protected:
    ~CommandHandlers() = default;
};

// The commands by name in code, in table order.
enum class CommandId {
    activate,
    deactivate,
    scale,
    rotation,
    startTime,
    show,
    load,
    captureStart,
    captureStop,
    probe
};

struct PluginCommand {
    CommandId id;
    std::string_view name;
    std::string_view description;  // registered with the console
    std::string_view usage;        // the line after "Usage: " when the words do not fit
    void (CommandHandlers::*handler)(std::vector<std::string> words);
    // It changes a setting that the host's pictures follow: the animation
    // loaded, its scale, rotation or start time. (Whether the plug-in is
    // active shows on the frames themselves.)
    bool changesSettings;
};

// Registered in this order, each with permission 0: it runs everywhere.
inline constexpr PluginCommand pluginCommands[] = {
    {CommandId::activate, "flycue_activate", "activate camera animation", "flycue_activate",
     &CommandHandlers::handleActivate, false},
    {CommandId::deactivate, "flycue_deactivate", "deactivate camera animation", "flycue_deactivate",
     &CommandHandlers::handleDeactivate, false},
    {CommandId::scale, "flycue_scale", "set animation scale", "flycue_scale <scale>",
     &CommandHandlers::handleScale, true},
    {CommandId::rotation, "flycue_rotation", "set animation rotation",
     "flycue_rotation <pitch> <yaw> <roll>", &CommandHandlers::handleRotation, true},
    {CommandId::startTime, "flycue_start_time", "set start time",
     "flycue_start_time [<start time>]", &CommandHandlers::handleStartTime, true},
    {CommandId::show, "flycue_show", "show plugin/camera information", "flycue_show",
     &CommandHandlers::handleShow, false},
    {CommandId::load, "flycue_load", "load blender camera data from a file",
     "flycue_load <filename>", &CommandHandlers::handleLoad, true},
    {CommandId::captureStart, "flycue_capture_start",
     "capture the replay's ball and cars into a file", "flycue_capture_start <filename>",
     &CommandHandlers::handleCaptureStart, false},
    {CommandId::captureStop, "flycue_capture_stop", "stop capturing and write the file",
     "flycue_capture_stop", &CommandHandlers::handleCaptureStop, false},
    {CommandId::probe, "flycue_probe",
     "record the game's clocks and camera, a row a frame, to a file", "flycue_probe [<filename>]",
     &CommandHandlers::handleProbe, false},
};
inline constexpr unsigned char commandPermission = 0;

constexpr const PluginCommand& pluginCommand(CommandId id) {
    return pluginCommands[static_cast<std::size_t>(id)];
}

// The command of that name; nullptr for none.
const PluginCommand* findPluginCommand(std::string_view name);

// Whether its usage takes words after the name.
bool takesArguments(const PluginCommand& command);
