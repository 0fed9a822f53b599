#include <optional>
#include <string>

#include "bakkesmod/wrappers/Engine/ActorWrapper.h"
#include "bakkesmod/wrappers/Engine/UnrealStringWrapper.h"
#include "bakkesmod/wrappers/GameEvent/GameEventWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ReplayWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ServerWrapper.h"
#include "bakkesmod/wrappers/GameObject/BallWrapper.h"
#include "bakkesmod/wrappers/GameObject/CarWrapper.h"
#include "bakkesmod/wrappers/GameObject/PlayerReplicationInfoWrapper.h"
#include "bakkesmod/wrappers/GameObject/PriWrapper.h"
#include "bakkesmod/wrappers/GameObject/VehicleWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "hostsim/Game.h"

// The wrappers of the replay's play: the ball, the cars, their players and
// the replay file. Each call goes through the handle's null check first, as
// every call of the camera's and the replay's does.

using hostsim::ActorPose;
using hostsim::HostCall;

namespace {

// The pose an actor handle names now; a handle whose actor has left the
// field since it was handed out is a fault, as a stale pointer in the game.
std::optional<ActorPose> poseBehind(hostsim::Game& game, std::uintptr_t address, const char* call) {
    std::optional<ActorPose> pose = game.actorPose(address);
    if (!pose) {
        game.fault(std::string(call) + " called through a handle to no ball or car on the field");
    }
    return pose;
}

}  // namespace

Vector ActorWrapper::GetLocation() {
    if (!reach(HostCall::GetLocation, "ActorWrapper")) {
        return {};
    }
    std::optional<ActorPose> pose = poseBehind(*game_, memory_address, "GetLocation");
    return pose ? pose->location : Vector{};
}

Rotator ActorWrapper::GetRotation() {
    if (!reach(HostCall::GetRotation, "ActorWrapper")) {
        return {};
    }
    std::optional<ActorPose> pose = poseBehind(*game_, memory_address, "GetRotation");
    return pose ? pose->rotation : Rotator{};
}

BallWrapper ServerWrapper::GetBall() {
    if (!reach(HostCall::GetBall, "ServerWrapper")) {
        return BallWrapper(*game_, 0);
    }
    return BallWrapper(*game_, game_->ballAddress());
}

ArrayWrapper<CarWrapper> GameEventWrapper::GetCars() {
    if (!reach(HostCall::GetCars, "GameEventWrapper")) {
        return ArrayWrapper<CarWrapper>(*game_, 0);
    }
    return ArrayWrapper<CarWrapper>(*game_, game_->carsAddress());
}

BallWrapper::BallWrapper(const BallWrapper& other) = default;
BallWrapper::~BallWrapper() = default;
CarWrapper::CarWrapper(const CarWrapper& other) = default;
CarWrapper::~CarWrapper() = default;
PriWrapper::PriWrapper(const PriWrapper& other) = default;
PriWrapper::~PriWrapper() = default;

// The list's members for every element type; the stand-in's game holds one
// list, its cars, so that is the one instantiated.
template <typename T>
ArrayWrapper<T>::ArrayWrapper(const ArrayWrapper<T>& other) = default;
template <typename T>
ArrayWrapper<T>::~ArrayWrapper() = default;

template <typename T>
bool ArrayWrapper<T>::IsNull() {
    game_->record(HostCall::IsNull);
    return memory_address == 0;
}

template <typename T>
int ArrayWrapper<T>::Count() {
    game_->record(HostCall::Count);
    if (memory_address == 0) {
        game_->fault("Count called through a null ArrayWrapper");
        return 0;
    }
    return game_->carsOnField();
}

template <typename T>
T ArrayWrapper<T>::Get(int index) {
    game_->record(HostCall::Get);
    if (memory_address == 0) {
        game_->fault("Get called through a null ArrayWrapper");
        return T(*game_, 0);
    }
    if (index < 0 || index >= game_->carsOnField()) {
        game_->fault("Get called with index " + std::to_string(index) + " of " +
                     std::to_string(game_->carsOnField()) + " cars");
        return T(*game_, 0);
    }
    return T(*game_, game_->carAddress(index));
}

template class ArrayWrapper<CarWrapper>;

PriWrapper VehicleWrapper::GetPRI() {
    if (!reach(HostCall::GetPRI, "VehicleWrapper")) {
        return PriWrapper(*game_, 0);
    }
    return PriWrapper(*game_, game_->playerAddress(memory_address));
}

UnrealStringWrapper PlayerReplicationInfoWrapper::GetPlayerName() {
    if (!reach(HostCall::GetPlayerName, "PlayerReplicationInfoWrapper")) {
        return UnrealStringWrapper(*game_, 0, {});
    }
    const hostsim::PlayerInfo* player = game_->playerInfo(memory_address);
    std::uintptr_t name = game_->playerNameAddress(memory_address);
    return UnrealStringWrapper(*game_, name, player != nullptr && name != 0 ? player->name : "");
}

unsigned char PlayerReplicationInfoWrapper::GetTeamNum() {
    if (!reach(HostCall::GetTeamNum, "PlayerReplicationInfoWrapper")) {
        return 0;
    }
    const hostsim::PlayerInfo* player = game_->playerInfo(memory_address);
    return player != nullptr ? player->team : 255;
}

UnrealStringWrapper::UnrealStringWrapper(const UnrealStringWrapper& other) = default;
UnrealStringWrapper::~UnrealStringWrapper() = default;

bool UnrealStringWrapper::IsNull() {
    game_->record(HostCall::IsNull);
    return memory_address == 0;
}

std::string UnrealStringWrapper::ToString() {
    game_->record(HostCall::ToString);
    if (memory_address == 0) {
        game_->fault("ToString called through a null UnrealStringWrapper");
        return {};
    }
    return text_;
}

ReplayWrapper ReplayServerWrapper::GetReplay() {
    if (!reach(HostCall::GetReplay, "ReplayServerWrapper")) {
        return ReplayWrapper(*game_, 0);
    }
    return ReplayWrapper(*game_, game_->replayFileAddress());
}

ReplayWrapper::ReplayWrapper(const ReplayWrapper& other) = default;
ReplayWrapper::~ReplayWrapper() = default;

bool ReplayWrapper::IsNull() const {
    game_->record(HostCall::IsNull);
    return memory_address == 0;
}

bool ReplayWrapper::reach(HostCall call) const {
    game_->record(call);
    if (memory_address == 0) {
        game_->fault(std::string(hostsim::hostCallName(call)) +
                     " called through a null ReplayWrapper");
        return false;
    }
    return true;
}

UnrealStringWrapper ReplayWrapper::GetId() {
    if (!reach(HostCall::GetId)) {
        return UnrealStringWrapper(*game_, 0, {});
    }
    return UnrealStringWrapper(*game_, memory_address, game_->replayInfo().id);
}

UnrealStringWrapper ReplayWrapper::GetReplayName() {
    if (!reach(HostCall::GetReplayName)) {
        return UnrealStringWrapper(*game_, 0, {});
    }
    return UnrealStringWrapper(*game_, memory_address, game_->replayInfo().name);
}

std::string ReplayWrapper::GetMapName() const {
    if (!reach(HostCall::GetMapName)) {
        return {};
    }
    return game_->replayInfo().map;
}

float ReplayWrapper::GetRecordFPS() {
    if (!reach(HostCall::GetRecordFPS)) {
        return 0.0f;
    }
    return game_->replayInfo().recordFps;
}
