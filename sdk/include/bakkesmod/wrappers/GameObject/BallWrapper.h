#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameObject/RBActorWrapper.h"

// The ball of the game shown; null while there is none (after a goal's
// explosion, until the next kickoff).
class BAKKESMOD_PLUGIN_IMPORT BallWrapper : public RBActorWrapper {
public:
    BallWrapper(hostsim::Game& game, std::uintptr_t mem) : RBActorWrapper(game, mem) {}
    BallWrapper(const BallWrapper& other);
    ~BallWrapper();
};
