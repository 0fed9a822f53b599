#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameObject/RBActorWrapper.h"

class PriWrapper;

class BAKKESMOD_PLUGIN_IMPORT VehicleWrapper : public RBActorWrapper {
public:
    VehicleWrapper(hostsim::Game& game, std::uintptr_t mem) : RBActorWrapper(game, mem) {}

    // The player driving it.
    PriWrapper GetPRI();
};
