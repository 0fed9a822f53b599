#include "flycue.h"

#include <string>
#include <utility>

#include "Logging.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

void flycue::onLoad() {
    activated = false;
    sharedCvarManager = cvarManager;
    // The commands as the table has them, in its order.
    for (const PluginCommand& command : pluginCommands) {
        auto handler = command.handler;
        cvarManager->registerNotifier(
            std::string(command.name),
            [this, handler](std::vector<std::string> words) { (this->*handler)(std::move(words)); },
            std::string(command.description), commandPermission);
    }
    gameWrapper->RegisterDrawable([this](CanvasWrapper canvas) { onDraw(canvas); });
}

// The drawable is the module's code, and the game calls what is registered
// on every frame: it goes before the module does. A capture goes to its file.
void flycue::onUnload() {
    gameWrapper->UnregisterDrawables();
    endCaptureAtUnload();
}
