#include "hostsim/Game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

namespace hostsim {

namespace {

void crash(const std::string& fault) {
    std::fprintf(stderr, "flycue stand-in: %s: the game would crash here\n", fault.c_str());
    std::abort();
}

FaultHandler faultHandler = &crash;

}  // namespace

FaultHandler setFaultHandler(FaultHandler handler) {
    FaultHandler previous = faultHandler;
    faultHandler = handler != nullptr ? handler : &crash;
    return previous;
}

Game::Game(ClockRates rates)
    : rates_(rates),
      cvarManager_(std::make_shared<CVarManagerWrapper>(*this)),
      gameWrapper_(std::make_shared<GameWrapper>(*this)),
      play_(rates.replayHz),
      replayInfo_{"7C1D59A84E2B4F03A6D9E2C5B81F0A47", "Kickoff goal", "Stadium_P",
                  static_cast<float>(rates.replayHz)},
      dataFolder_("data") {}

Game::~Game() = default;

const Command* Game::findCommand(std::string_view name) const {
    for (const Command& command : commands_) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

bool Game::execute(std::vector<std::string> words) {
    if (words.empty()) {
        return false;
    }
    // A plug-in may register a name twice (a second onLoad); the newest wins.
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        if (it->name == words.front()) {
            // Copied first: a handler may register commands and move the table.
            auto handler = it->handler;
            // Its place stays its own: registering appends.
            std::size_t place = static_cast<std::size_t>(commands_.rend() - it) - 1;
            // The plug-in's code: an exception it lets out would reach the
            // game, which would crash there.
            try {
                handler(std::move(words));
            } catch (...) {
                fault("an exception left the command " +
                      (place < commands_.size() ? commands_[place].name : std::string("?")));
            }
            return true;
        }
    }
    return false;
}

void Game::setConsoleSink(std::function<void(const std::string&)> sink) {
    consoleSink_ = std::move(sink);
}

void Game::dropPluginCallbacks() {
    commands_.clear();
    commands_.shrink_to_fit();
    drawables_.clear();
    drawables_.shrink_to_fit();
}

void Game::removeDrawables() {
    drawables_.clear();
}

void Game::setFrameObserver(std::function<void(const FrameRecord&)> observer) {
    frameObserver_ = std::move(observer);
}

void Game::renderFrame() {
    if (inReplay_ && playing_) {
        ++serverFrames_;
        ++playbackFrames_;
    }
    cameraSetThisFrame_ = false;
    for (auto& drawable : drawables_) {
        try {
            drawable(CanvasWrapper(*this));
        } catch (...) {
            fault("an exception left a drawable");
        }
    }
    if (frameObserver_) {
        FrameRecord record;
        record.frame = framesRendered_;
        record.secondsElapsed = secondsElapsed();
        record.replayTime = replayTime();
        record.inReplay = inReplay_;
        record.cameraSet = cameraSetThisFrame_;
        record.camera = camera_;
        if (inReplay_) {
            record.ball = ballNow();
            for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
                record.cars[car] = {carNow(car), play_.player(car).team};
            }
        }
        frameObserver_(record);
    }
    ++framesRendered_;
    for (std::uint64_t& frames : nullFrames_) {
        if (frames > 0) {
            --frames;
        }
    }
}

void Game::renderFrames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        renderFrame();
    }
}

void Game::startReplay(double replayTime) {
    inReplay_ = true;
    playing_ = true;
    seekReplay(replayTime);
}

void Game::stopReplay() {
    inReplay_ = false;
    playing_ = false;
}

void Game::seekReplay(double replayTime) {
    replayBase_ = replayTime;
    playbackFrames_ = 0;
}

double Game::replayClock() const {
    return replayBase_ + static_cast<double>(playbackFrames_) / rates_.renderFps;
}

float Game::secondsElapsed() const {
    if (clockOverride_) {
        return overrideSeconds_;
    }
    return static_cast<float>(static_cast<double>(serverFrames_) / rates_.renderFps);
}

// The replay's ticks reached: the small allowance keeps a tick that lands
// exactly on a frame from being lost to the rounding of the division.
double Game::replayTicks() const {
    return std::floor(replayClock() * rates_.replayHz + 1e-9);
}

float Game::replayTime() const {
    if (clockOverride_) {
        return overrideReplayTime_;
    }
    // The replay reports the last step of its own tick rate that was reached.
    return static_cast<float>(replayTicks() / rates_.replayHz);
}

int Game::replayFrame() const {
    double ticks = clockOverride_
                       ? std::floor(static_cast<double>(overrideReplayTime_) * rates_.replayHz)
                       : replayTicks();
    if (!(ticks >= 0.0)) {
        return 0;  // before the replay's start, or no number
    }
    return ticks > 2147483647.0 ? 2147483647 : static_cast<int>(ticks);
}

void Game::setCameraState(std::string state, std::string focus) {
    cameraStateName_ = std::move(state);
    cameraFocus_ = std::move(focus);
}

void Game::overrideClocks(float secondsElapsed, float replayTime) {
    clockOverride_ = true;
    overrideSeconds_ = secondsElapsed;
    overrideReplayTime_ = replayTime;
}

void Game::handOutNull(Handle handle, std::uint64_t frames) {
    nullFrames_[static_cast<std::size_t>(handle)] = frames;
}

std::uintptr_t Game::objectAddress(Handle handle) const {
    if (nullFrames_[static_cast<std::size_t>(handle)] > 0) {
        return 0;
    }
    // Any address that is not 0 will do: the stand-in's objects live in the game.
    return handle == Handle::Camera ? reinterpret_cast<std::uintptr_t>(&camera_)
                                    : reinterpret_cast<std::uintptr_t>(this);
}

void Game::fault(std::string what) {
    faults_.push_back(what);
    faultHandler(what);
}

void Game::recordCalls(bool on, std::size_t capacity) {
    recording_ = on;
    if (on) {
        calls_.reserve(capacity);
    }
}

void Game::record(HostCall call) {
    if (recording_ && calls_.size() < calls_.capacity()) {
        calls_.push_back(call);
    }
}

void Game::addCommand(Command command) {
    commands_.push_back(std::move(command));
}

void Game::addDrawable(std::function<void(CanvasWrapper)> drawable) {
    drawables_.push_back(std::move(drawable));
}

void Game::log(std::string line) {
    if (consoleSink_) {
        consoleSink_(line);
    } else {
        consoleLines_.push_back(std::move(line));
    }
}

}  // namespace hostsim
