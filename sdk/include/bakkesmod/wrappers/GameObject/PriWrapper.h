#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameObject/PriXWrapper.h"

// A player of the game shown.
class BAKKESMOD_PLUGIN_IMPORT PriWrapper : public PriXWrapper {
public:
    PriWrapper(hostsim::Game& game, std::uintptr_t mem) : PriXWrapper(game, mem) {}
    PriWrapper(const PriWrapper& other);
    ~PriWrapper();
};
