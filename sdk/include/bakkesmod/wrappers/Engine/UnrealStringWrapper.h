#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "bakkesmod/plugin/bakkesmodsdk.h"

namespace hostsim {
class Game;
}

// A text of the game's. The platform's is an array of wide characters; the
// stand-in's holds the UTF-8 text itself.
class BAKKESMOD_PLUGIN_IMPORT UnrealStringWrapper {
public:
    UnrealStringWrapper(hostsim::Game& game, std::uintptr_t mem, std::string text)
        : game_(&game), memory_address(mem), text_(std::move(text)) {}
    UnrealStringWrapper(const UnrealStringWrapper& other);
    UnrealStringWrapper& operator=(const UnrealStringWrapper&) = delete;
    ~UnrealStringWrapper();

    std::string ToString();
    bool IsNull();

private:
    hostsim::Game* game_;
    std::uintptr_t memory_address;
    std::string text_;
};
