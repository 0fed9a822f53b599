#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameObject/VehicleWrapper.h"

// A car on the field.
class BAKKESMOD_PLUGIN_IMPORT CarWrapper : public VehicleWrapper {
public:
    CarWrapper(hostsim::Game& game, std::uintptr_t mem) : VehicleWrapper(game, mem) {}
    CarWrapper(const CarWrapper& other);
    ~CarWrapper();
};
