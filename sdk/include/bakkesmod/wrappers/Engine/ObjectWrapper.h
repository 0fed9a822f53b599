#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"

// The base of every handle to an object of the game: the object's address,
// 0 when the game had none to hand out.
class BAKKESMOD_PLUGIN_IMPORT ObjectWrapper {
public:
    explicit ObjectWrapper(std::uintptr_t mem) : memory_address(mem) {}

    std::uintptr_t memory_address;
};
