#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"

// An actor moved by the physics: the ball and the cars.
class BAKKESMOD_PLUGIN_IMPORT RBActorWrapper : public ActorWrapper {
public:
    RBActorWrapper(hostsim::Game& game, std::uintptr_t mem) : ActorWrapper(game, mem) {}
};
