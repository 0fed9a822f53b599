#pragma once

#include <cstdint>
#include <string>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"

namespace hostsim {
class Game;
enum class HostCall : std::uint8_t;
}  // namespace hostsim

class UnrealStringWrapper;

// The replay file being shown: what it says about itself.
class BAKKESMOD_PLUGIN_IMPORT ReplayWrapper : public ObjectWrapper {
public:
    ReplayWrapper(hostsim::Game& game, std::uintptr_t mem) : ObjectWrapper(mem), game_(&game) {}
    ReplayWrapper(const ReplayWrapper& other);
    ReplayWrapper& operator=(const ReplayWrapper&) = delete;
    ~ReplayWrapper();

    bool IsNull() const;
    UnrealStringWrapper GetId();
    UnrealStringWrapper GetReplayName();
    std::string GetMapName() const;
    // Ticks the replay stores per second.
    float GetRecordFPS();

private:
    // Records a call; through a null handle it reports the fault and returns
    // false, and the call does nothing.
    bool reach(hostsim::HostCall call) const;

    hostsim::Game* game_;
};
