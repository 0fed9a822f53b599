#include "hostsim/HostCall.h"

namespace hostsim {

const char* hostCallName(HostCall call) {
    switch (call) {
        case HostCall::RegisterNotifier:
            return "registerNotifier";
        case HostCall::Log:
            return "log";
        case HostCall::RegisterDrawable:
            return "RegisterDrawable";
        case HostCall::IsInReplay:
            return "IsInReplay";
        case HostCall::GetGameEventAsReplay:
            return "GetGameEventAsReplay";
        case HostCall::GetReplayTimeElapsed:
            return "GetReplayTimeElapsed";
        case HostCall::GetSecondsElapsed:
            return "GetSecondsElapsed";
        case HostCall::GetCamera:
            return "GetCamera";
        case HostCall::GetLocation:
            return "GetLocation";
        case HostCall::GetRotation:
            return "GetRotation";
        case HostCall::GetFOV:
            return "GetFOV";
        case HostCall::SetLocation:
            return "SetLocation";
        case HostCall::SetRotation:
            return "SetRotation";
        case HostCall::SetFOV:
            return "SetFOV";
        case HostCall::GetDataFolder:
            return "GetDataFolder";
        case HostCall::CanvasCopied:
            return "CanvasCopied";
        case HostCall::CameraReleased:
            return "CameraReleased";
        case HostCall::ReplayReleased:
            return "ReplayReleased";
        case HostCall::CanvasReleased:
            return "CanvasReleased";
        case HostCall::IsNull:
            return "IsNull";
        case HostCall::UnregisterDrawables:
            return "UnregisterDrawables";
        case HostCall::GetBall:
            return "GetBall";
        case HostCall::GetCars:
            return "GetCars";
        case HostCall::Count:
            return "Count";
        case HostCall::Get:
            return "Get";
        case HostCall::GetPRI:
            return "GetPRI";
        case HostCall::GetPlayerName:
            return "GetPlayerName";
        case HostCall::GetTeamNum:
            return "GetTeamNum";
        case HostCall::ToString:
            return "ToString";
        case HostCall::GetReplay:
            return "GetReplay";
        case HostCall::GetId:
            return "GetId";
        case HostCall::GetReplayName:
            return "GetReplayName";
        case HostCall::GetMapName:
            return "GetMapName";
        case HostCall::GetRecordFPS:
            return "GetRecordFPS";
        case HostCall::GetCameraState:
            return "GetCameraState";
        case HostCall::GetFocusActor:
            return "GetFocusActor";
        case HostCall::GetCurrentReplayFrame:
            return "GetCurrentReplayFrame";
    }
    return "?";
}

}  // namespace hostsim
