#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

// A game event (match or replay). Its release is reported to the simulated game.
class BAKKESMOD_PLUGIN_IMPORT ServerWrapper : public ActorWrapper {
public:
    ServerWrapper(hostsim::Game& game, std::uintptr_t mem) : ActorWrapper(game, mem) {}
    ServerWrapper(const ServerWrapper& other);
    ServerWrapper(ServerWrapper&& other) noexcept = default;
    ServerWrapper& operator=(const ServerWrapper&) = delete;
    ServerWrapper& operator=(ServerWrapper&&) = delete;
    ~ServerWrapper();

    // A steadily advancing clock, seconds.
    float GetSecondsElapsed();
};
