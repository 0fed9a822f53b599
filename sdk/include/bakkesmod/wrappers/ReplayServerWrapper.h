#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameEvent/ServerWrapper.h"

class ReplayWrapper;

// The replay being shown.
class BAKKESMOD_PLUGIN_IMPORT ReplayServerWrapper : public ServerWrapper {
public:
    ReplayServerWrapper(hostsim::Game& game, std::uintptr_t mem) : ServerWrapper(game, mem) {}
    ReplayServerWrapper(const ReplayServerWrapper& other);
    ReplayServerWrapper(ReplayServerWrapper&& other) noexcept = default;
    ~ReplayServerWrapper();

    // The replay's current time, seconds.
    float GetReplayTimeElapsed();
    // The replay's current frame: the number of its last tick reached.
    int GetCurrentReplayFrame();
    // The replay file it shows.
    ReplayWrapper GetReplay();
};
