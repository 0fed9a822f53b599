#pragma once

#include <cstdint>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"

class UnrealStringWrapper;

// What the game tells every client about a player.
class BAKKESMOD_PLUGIN_IMPORT PlayerReplicationInfoWrapper : public ActorWrapper {
public:
    PlayerReplicationInfoWrapper(hostsim::Game& game, std::uintptr_t mem)
        : ActorWrapper(game, mem) {}

    UnrealStringWrapper GetPlayerName();
    // 0 blue, 1 orange.
    unsigned char GetTeamNum();
};
