#include "hostsim/Game.h"

// The simulated game's side of the play: where its actors are on each frame
// and the addresses behind the handles the wrappers hand out.
namespace hostsim {

namespace {

constexpr std::size_t ballSlot = 0;
constexpr std::size_t carsSlot = 1;
constexpr std::size_t firstCarSlot = 2;
constexpr std::size_t firstPlayerSlot = firstCarSlot + SimulatedPlay::carCount;
constexpr std::size_t firstNameSlot = firstPlayerSlot + SimulatedPlay::carCount;

}  // namespace

double Game::playClock() const {
    if (clockOverride_) {
        return overrideReplayTime_;
    }
    return replayClock();
}

const Game::PlayNow& Game::playNow() const {
    double clock = playClock();
    // A negated equality, so that a NaN clock is worked out afresh.
    if (!playNow_ || !(playNow_->clock == clock)) {
        PlayNow now{clock, play_.ballAt(clock), {}};
        for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
            now.cars[car] = play_.carAt(car, clock);
        }
        playNow_ = now;
    }
    return *playNow_;
}

std::optional<ActorPose> Game::ballNow() const {
    return playNow().ball;
}

std::optional<ActorPose> Game::carNow(std::size_t car) const {
    return playNow().cars[car];
}

bool Game::handsOutNull(Handle handle) const {
    return nullFrames_[static_cast<std::size_t>(handle)] > 0;
}

std::uintptr_t Game::playObject(std::size_t slot) const {
    return reinterpret_cast<std::uintptr_t>(&playObjects_[slot]);
}

std::optional<std::size_t> Game::playSlot(std::uintptr_t address) const {
    std::uintptr_t first = playObject(0);
    if (address < first || address >= first + playObjects_.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(address - first);
}

std::uintptr_t Game::ballAddress() const {
    if (handsOutNull(Handle::Ball) || !ballNow()) {
        return 0;
    }
    return playObject(ballSlot);
}

std::uintptr_t Game::carsAddress() const {
    return handsOutNull(Handle::Cars) ? 0 : playObject(carsSlot);
}

int Game::carsOnField() const {
    int count = 0;
    for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
        count += carNow(car) ? 1 : 0;
    }
    return count;
}

std::uintptr_t Game::carAddress(int index) const {
    if (handsOutNull(Handle::Car)) {
        return 0;
    }
    int seen = 0;
    for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
        if (carNow(car) && seen++ == index) {
            return playObject(firstCarSlot + car);
        }
    }
    return 0;
}

std::uintptr_t Game::playerAddress(std::uintptr_t car) const {
    std::optional<std::size_t> slot = playSlot(car);
    if (handsOutNull(Handle::Player) || !slot || *slot < firstCarSlot || *slot >= firstPlayerSlot) {
        return 0;
    }
    return playObject(firstPlayerSlot + (*slot - firstCarSlot));
}

std::uintptr_t Game::playerNameAddress(std::uintptr_t player) const {
    std::optional<std::size_t> slot = playSlot(player);
    if (handsOutNull(Handle::PlayerName) || !slot || *slot < firstPlayerSlot ||
        *slot >= firstNameSlot) {
        return 0;
    }
    return playObject(firstNameSlot + (*slot - firstPlayerSlot));
}

std::uintptr_t Game::replayFileAddress() const {
    return handsOutNull(Handle::ReplayFile) ? 0 : reinterpret_cast<std::uintptr_t>(&replayInfo_);
}

std::optional<ActorPose> Game::actorPose(std::uintptr_t address) const {
    std::optional<std::size_t> slot = playSlot(address);
    if (!slot) {
        return std::nullopt;
    }
    if (*slot == ballSlot) {
        return ballNow();
    }
    if (*slot >= firstCarSlot && *slot < firstPlayerSlot) {
        return carNow(*slot - firstCarSlot);
    }
    return std::nullopt;
}

const PlayerInfo* Game::playerInfo(std::uintptr_t address) const {
    std::optional<std::size_t> slot = playSlot(address);
    if (!slot || *slot < firstPlayerSlot || *slot >= firstNameSlot) {
        return nullptr;
    }
    return &play_.player(*slot - firstPlayerSlot);
}

}  // namespace hostsim
