#pragma once

#include <functional>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/canvaswrapper.h"

// As with the platform's SDK, the data folder is offered only to a unit that
// has the file-system library: include <filesystem> before this header.
#ifdef __cpp_lib_filesystem
#include <filesystem>
#endif

namespace hostsim {
class Game;
}

class CameraWrapper;
class ReplayServerWrapper;
class ServerWrapper;

// The game: drawables, replay state, the camera and the data folder. Its
// values come from their own headers, as in the platform's SDK.
class BAKKESMOD_PLUGIN_IMPORT GameWrapper {
public:
    explicit GameWrapper(hostsim::Game& game) : game_(&game) {}

    bool IsInReplay();
    // Usable while IsInReplay is true. Either may be null (IsNull): the
    // replay while it is still loading, the camera while there is none.
    ReplayServerWrapper GetGameEventAsReplay();
    CameraWrapper GetCamera();
    // The callback runs once per rendered frame.
    void RegisterDrawable(std::function<void(CanvasWrapper)> callback);
    // Removes every drawable the plug-in registered.
    void UnregisterDrawables();
#ifdef __cpp_lib_filesystem
    std::filesystem::path GetDataFolder();
#endif

private:
    hostsim::Game* game_;
};
