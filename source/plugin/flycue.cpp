#include "flycue.h"

#include <string>
#include <utility>

#include "HostBoundary.h"
#include "Logging.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

// Each entry the host calls runs through callFromHost (HostBoundary.h): no
// exception reaches the host.

void flycue::onLoad() {
    activated = false;
    // First, so that a failure below can be reported.
    sharedCvarManager = cvarManager;
    callFromHost("load flycue", [this] { connect(); });
}

void flycue::connect() {
    // The commands as the table has them, in its order.
    for (const PluginCommand& command : pluginCommands) {
        auto handler = command.handler;
        std::string what = "run " + std::string(command.name);
        cvarManager->registerNotifier(
            std::string(command.name),
            [this, handler, what](std::vector<std::string> words) {
                callFromHost(what, [&] { (this->*handler)(std::move(words)); });
            },
            std::string(command.description), commandPermission);
    }
    gameWrapper->RegisterDrawable([this](CanvasWrapper canvas) {
        // A run of frames that fail is reported once, at its first frame.
        drawFailing = !callFromHost(
            "play a frame", [&] { onDraw(canvas); }, drawFailing);
    });
}

// The drawable is the module's code, and the game calls what is registered
// on every frame: it goes before the module does. A capture goes to its file.
void flycue::onUnload() {
    callFromHost("unload flycue", [this] {
        gameWrapper->UnregisterDrawables();
        endCaptureAtUnload();
    });
}
