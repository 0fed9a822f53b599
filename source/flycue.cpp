#include "flycue.h"

#include <utility>

#include "Logging.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

namespace {

using Handler = void (flycue::*)(std::vector<std::string>);

struct CommandEntry {
    const char* name;
    const char* description;
    Handler handler;
};

// Registered in this order.
constexpr CommandEntry commandTable[] = {
    {"flycue_activate", "activate camera animation", &flycue::handleActivate},
    {"flycue_deactivate", "deactivate camera animation", &flycue::handleDeactivate},
    {"flycue_scale", "set animation scale", &flycue::handleScale},
    {"flycue_rotation", "set animation rotation", &flycue::handleRotation},
    {"flycue_start_time", "set start time", &flycue::handleStartTime},
    {"flycue_show", "show plugin/camera information", &flycue::handleShow},
    {"flycue_load", "load blender camera data from a file", &flycue::handleLoad},
    {"flycue_capture_start", "capture the replay's ball and cars into a file",
     &flycue::handleCaptureStart},
    {"flycue_capture_stop", "stop capturing and write the file", &flycue::handleCaptureStop},
};

}  // namespace

void flycue::onLoad() {
    activated = false;
    sharedCvarManager = cvarManager;
    for (const CommandEntry& entry : commandTable) {
        Handler handler = entry.handler;
        cvarManager->registerNotifier(
            entry.name,
            [this, handler](std::vector<std::string> words) { (this->*handler)(std::move(words)); },
            entry.description, 0);
    }
    gameWrapper->RegisterDrawable([this](CanvasWrapper canvas) { onDraw(canvas); });
}

// The drawable is the module's code, and the game calls what is registered
// on every frame: it goes before the module does.
void flycue::onUnload() {
    gameWrapper->UnregisterDrawables();
}
