#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/GameObject/CarWrapper.h"

namespace hostsim {
class Game;
}

// A list of the game's objects, as the game holds them now. Its members are
// the stand-in's, for the element types instantiated below, as in the
// platform's SDK.
template <typename T>
class ArrayWrapper {
public:
    ArrayWrapper(hostsim::Game& game, std::uintptr_t mem) : game_(&game), memory_address(mem) {}
    ArrayWrapper(const ArrayWrapper<T>& other);
    ArrayWrapper& operator=(const ArrayWrapper<T>&) = delete;
    ~ArrayWrapper();

    int Count();
    T Get(int index);
    bool IsNull();

private:
    hostsim::Game* game_;
    std::uintptr_t memory_address;
};

extern template class BAKKESMOD_PLUGIN_IMPORT ArrayWrapper<CarWrapper>;
