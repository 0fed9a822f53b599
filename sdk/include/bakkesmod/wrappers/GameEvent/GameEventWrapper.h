#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"

template <typename T>
class ArrayWrapper;
class CarWrapper;

class BAKKESMOD_PLUGIN_IMPORT GameEventWrapper : public ActorWrapper {
public:
    GameEventWrapper(hostsim::Game& game, std::uintptr_t mem) : ActorWrapper(game, mem) {}

    // The cars on the field now.
    ArrayWrapper<CarWrapper> GetCars();
};
