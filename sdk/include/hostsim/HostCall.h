#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"

namespace hostsim {

// Every operation a plug-in can perform on the host, so tests can check the
// calls a plug-in makes and their order.
enum class HostCall : std::uint8_t {
    RegisterNotifier,
    Log,
    RegisterDrawable,
    IsInReplay,
    GetGameEventAsReplay,
    GetReplayTimeElapsed,
    GetSecondsElapsed,
    GetCamera,
    GetLocation,
    GetRotation,
    GetFOV,
    SetLocation,
    SetRotation,
    SetFOV,
    GetDataFolder,
    CanvasCopied,
    CameraReleased,
    ReplayReleased,
    CanvasReleased,
    IsNull,
    UnregisterDrawables,
    GetBall,
    GetCars,
    Count,
    Get,
    GetPRI,
    GetPlayerName,
    GetTeamNum,
    ToString,
    GetReplay,
    GetId,
    GetReplayName,
    GetMapName,
    GetRecordFPS,
    GetCameraState,
    GetFocusActor,
    GetCurrentReplayFrame,
};

BAKKESMOD_PLUGIN_IMPORT const char* hostCallName(HostCall call);

}  // namespace hostsim
