#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ObjectWrapper.h"

namespace hostsim {
class Game;
enum class HostCall : std::uint8_t;
}  // namespace hostsim

// A handle to an actor, which the game may hand out null (a camera while a
// replay is still loading). IsNull is the one call a null handle takes: any
// other would crash the game, so the stand-in reports it as a fault. The
// platform's classes between this one and the camera or the replay add
// nothing the stand-in needs, so its wrappers derive from it directly.
class BAKKESMOD_PLUGIN_IMPORT ActorWrapper : public ObjectWrapper {
public:
    ActorWrapper(hostsim::Game& game, std::uintptr_t mem) : ObjectWrapper(mem), game_(&game) {}
    ActorWrapper(const ActorWrapper& other) = default;
    ActorWrapper(ActorWrapper&& other) noexcept : ObjectWrapper(other), game_(other.game_) {
        other.game_ = nullptr;
    }
    ActorWrapper& operator=(const ActorWrapper&) = delete;
    ActorWrapper& operator=(ActorWrapper&&) = delete;

    bool IsNull();
    bool IsNull() const;

protected:
    // Records a call through this handle; through a null one it reports the
    // fault and returns false, and the call does nothing.
    bool reach(hostsim::HostCall call, const char* wrapper);

    // The game behind the handle; none once the handle was moved from, and
    // then its release is not reported.
    hostsim::Game* game_;
};
