#include <filesystem>
#include <string>

#include "bakkesmod/wrappers/Engine/ActorWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ServerWrapper.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "bakkesmod/wrappers/canvaswrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "hostsim/Game.h"
#include "hostsim/HostValue.h"

using hostsim::Handle;
using hostsim::HostCall;

void CVarManagerWrapper::registerNotifier(std::string cvar,
                                          std::function<void(std::vector<std::string>)> notifier,
                                          std::string description, unsigned char permissions) {
    game_->record(HostCall::RegisterNotifier);
    game_->addCommand({std::move(cvar), std::move(notifier), std::move(description), permissions});
}

void CVarManagerWrapper::registerNotifier(std::string cvar, commandNotifier notifier,
                                          std::string description, unsigned char permissions) {
    registerNotifier(std::move(cvar), std::function<void(std::vector<std::string>)>(notifier),
                     std::move(description), permissions);
}

void CVarManagerWrapper::log(std::string text) {
    game_->record(HostCall::Log);
    game_->log(std::move(text));
}

CanvasWrapper::CanvasWrapper(const CanvasWrapper& other) : game_(other.game_) {
    if (game_ != nullptr) {
        game_->record(HostCall::CanvasCopied);
    }
}

CanvasWrapper::~CanvasWrapper() {
    if (game_ != nullptr) {
        game_->record(HostCall::CanvasReleased);
    }
}

bool ActorWrapper::IsNull() {
    return static_cast<const ActorWrapper&>(*this).IsNull();
}

bool ActorWrapper::IsNull() const {
    if (game_ != nullptr) {
        game_->record(HostCall::IsNull);
    }
    return memory_address == 0;
}

bool ActorWrapper::reach(HostCall call, const char* wrapper) {
    game_->record(call);
    if (memory_address == 0) {
        game_->fault(std::string(hostsim::hostCallName(call)) + " called through a null " +
                     wrapper);
        return false;
    }
    return true;
}

ServerWrapper::ServerWrapper(const ServerWrapper& other) : TeamGameEventWrapper(other) {}

ServerWrapper::~ServerWrapper() {
    if (game_ != nullptr) {
        game_->record(HostCall::ReplayReleased);
    }
}

float ServerWrapper::GetSecondsElapsed() {
    if (!reach(HostCall::GetSecondsElapsed, "ServerWrapper")) {
        return 0.0f;
    }
    return game_->secondsElapsed();
}

ReplayServerWrapper::ReplayServerWrapper(const ReplayServerWrapper& other) : ServerWrapper(other) {}

// The release is the base part's to report.
ReplayServerWrapper::~ReplayServerWrapper() = default;

float ReplayServerWrapper::GetReplayTimeElapsed() {
    if (!reach(HostCall::GetReplayTimeElapsed, "ReplayServerWrapper")) {
        return 0.0f;
    }
    return game_->replayTime();
}

int ReplayServerWrapper::GetCurrentReplayFrame() {
    if (!reach(HostCall::GetCurrentReplayFrame, "ReplayServerWrapper")) {
        return 0;
    }
    return game_->replayFrame();
}

CameraWrapper::CameraWrapper(const CameraWrapper& other) : ActorWrapper(other) {}

CameraWrapper::~CameraWrapper() {
    if (game_ != nullptr) {
        game_->record(HostCall::CameraReleased);
    }
}

Vector CameraWrapper::GetLocation() {
    if (!reach(HostCall::GetLocation, "CameraWrapper")) {
        return {};
    }
    return game_->camera().location;
}

Rotator CameraWrapper::GetRotation() {
    if (!reach(HostCall::GetRotation, "CameraWrapper")) {
        return {};
    }
    return game_->camera().rotation;
}

float CameraWrapper::GetFOV() {
    if (!reach(HostCall::GetFOV, "CameraWrapper")) {
        return 0.0f;
    }
    return game_->camera().fov;
}

// A state other than the free camera places the camera itself: what is set
// does not take. A locked free camera turns to face its actor.
void CameraWrapper::SetLocation(Vector location) {
    if (!reach(HostCall::SetLocation, "CameraWrapper") || !game_->cameraIsFree()) {
        return;
    }
    game_->camera().location = location;
    game_->noteCameraSet();
}

void CameraWrapper::SetRotation(Rotator rotation) {
    if (!reach(HostCall::SetRotation, "CameraWrapper") || !game_->cameraIsFree() ||
        !game_->cameraFocus().empty()) {
        return;
    }
    game_->camera().rotation = rotation;
    game_->noteCameraSet();
}

void CameraWrapper::SetFOV(float fov) {
    if (!reach(HostCall::SetFOV, "CameraWrapper") || !game_->cameraIsFree()) {
        return;
    }
    game_->camera().fov = fov;
    game_->noteCameraSet();
}

// The texts are made as the real host makes them, on its own side.
std::string CameraWrapper::GetCameraState() {
    if (!reach(HostCall::GetCameraState, "CameraWrapper")) {
        return {};
    }
    hostsim::HostValueMaking making;
    return game_->cameraStateName();
}

std::string CameraWrapper::GetFocusActor() {
    if (!reach(HostCall::GetFocusActor, "CameraWrapper")) {
        return {};
    }
    hostsim::HostValueMaking making;
    return game_->cameraFocus();
}

void GameWrapper::RegisterDrawable(std::function<void(CanvasWrapper)> callback) {
    game_->record(HostCall::RegisterDrawable);
    game_->addDrawable(std::move(callback));
}

void GameWrapper::UnregisterDrawables() {
    game_->record(HostCall::UnregisterDrawables);
    game_->removeDrawables();
}

bool GameWrapper::IsInReplay() {
    game_->record(HostCall::IsInReplay);
    return game_->inReplay();
}

ReplayServerWrapper GameWrapper::GetGameEventAsReplay() {
    game_->record(HostCall::GetGameEventAsReplay);
    return ReplayServerWrapper(*game_, game_->objectAddress(Handle::Replay));
}

CameraWrapper GameWrapper::GetCamera() {
    game_->record(HostCall::GetCamera);
    return CameraWrapper(*game_, game_->objectAddress(Handle::Camera));
}

std::filesystem::path GameWrapper::GetDataFolder() {
    game_->record(HostCall::GetDataFolder);
    return game_->dataFolder();
}
