#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SharedValues.h"
#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/canvaswrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"
#include "hostsim/HostCall.h"
#include "hostsim/SimulatedPlay.h"

class CVarManagerWrapper;
class GameWrapper;

namespace hostsim {

struct Command {
    std::string name;
    std::function<void(std::vector<std::string>)> handler;
    std::string description;
    unsigned char permission = 0;
};

// The state of the replay's free camera, the one state whose camera takes
// the poses a plug-in sets. Every other state places the camera itself.
inline constexpr const char* freeCameraState = "CameraState_ReplayFly_TA";

// What the simulated game's camera holds: the values the plug-in sets and
// the status report reads back.
struct CameraState {
    Vector location{0.0f, 0.0f, 0.0f};
    Rotator rotation{0, 0, 0};
    float fov = 90.0f;
};

// A car as the game showed it on one frame.
struct CarOnFrame {
    std::optional<ActorPose> pose;  // nothing while it is off the field
    unsigned char team = 0;
};

// What the host reported and what the camera became during one rendered
// frame, and where the replay's play was on it (in a replay).
struct FrameRecord {
    std::uint64_t frame = 0;
    float secondsElapsed = 0.0f;
    float replayTime = 0.0f;
    bool inReplay = false;
    bool cameraSet = false;
    CameraState camera;
    std::optional<ActorPose> ball;
    std::array<CarOnFrame, SimulatedPlay::carCount> cars;
};

struct ClockRates {
    double renderFps = sharedvalues::renderFps;
    double replayHz = sharedvalues::recordFps;
};

// The handles the game may hand out null: the replay, the camera, the ball,
// the list of cars, a car in it, a car's player, a player's name and the
// replay's file.
enum class Handle : std::uint8_t {
    Replay,
    Camera,
    Ball,
    Cars,
    Car,
    Player,
    PlayerName,
    ReplayFile
};
inline constexpr std::size_t handleCount = 8;

// What a replay file says about itself.
struct ReplayInfo {
    std::string id;
    std::string name;
    std::string map;
    float recordFps;  // ticks stored per second
};

// What follows a fault once the game has recorded it: by default (or after
// setting nullptr) a line on standard error and an abort, as the game would
// crash there. A test program fails the running test instead. Returns the
// handler it replaces.
using FaultHandler = void (*)(const std::string& fault);
BAKKESMOD_PLUGIN_IMPORT FaultHandler setFaultHandler(FaultHandler handler);

// The simulated game behind the wrapper classes: a command table, drawables,
// a replay with its clocks, one camera and a data folder. The host program
// and the tests drive it; plug-ins only reach it through the wrappers.
class BAKKESMOD_PLUGIN_IMPORT Game {
public:
    explicit Game(ClockRates rates = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The handles a host gives a plug-in.
    std::shared_ptr<CVarManagerWrapper> cvarManager() const { return cvarManager_; }
    std::shared_ptr<GameWrapper> gameWrapper() const { return gameWrapper_; }

    // Console.
    const std::vector<Command>& commands() const { return commands_; }
    const Command* findCommand(std::string_view name) const;
    // Runs the registered command named by words[0]; false when there is none.
    bool execute(std::vector<std::string> words);
    // Where logged lines go; without a sink they collect in consoleLines().
    void setConsoleSink(std::function<void(const std::string&)> sink);
    const std::vector<std::string>& consoleLines() const { return consoleLines_; }
    void clearConsole() { consoleLines_.clear(); }

    // Drawables. Dropping what a plug-in registered is the host's job when it
    // unloads the plug-in: the callables' code lives in the plug-in module.
    std::size_t drawableCount() const { return drawables_.size(); }
    void dropPluginCallbacks();
    // What a plug-in's GameWrapper::UnregisterDrawables does.
    void removeDrawables();

    // Rendering: each frame first advances the clocks, then calls the drawables.
    void renderFrame();
    void renderFrames(std::uint64_t count);
    std::uint64_t framesRendered() const { return framesRendered_; }
    void setFrameObserver(std::function<void(const FrameRecord&)> observer);

    // The replay viewer. Clocks are kept as frame counts and narrowed to float
    // once per query, so nothing drifts over long sessions.
    void startReplay(double replayTime = 0.0);
    void stopReplay();
    void pauseReplay() { playing_ = false; }
    void resumeReplay() { playing_ = true; }
    void seekReplay(double replayTime);
    bool inReplay() const { return inReplay_; }
    bool replayPlaying() const { return playing_; }
    const ClockRates& rates() const { return rates_; }
    // The two values the host reports this frame.
    float secondsElapsed() const;
    float replayTime() const;
    // The replay's frame: the number of the last of its ticks reached.
    int replayFrame() const;
    // Frames where a test wants exact host values instead of the clock model.
    void overrideClocks(float secondsElapsed, float replayTime);

    // The camera.
    CameraState& camera() { return camera_; }
    bool cameraSetThisFrame() const { return cameraSetThisFrame_; }
    // The state that places the camera (freeCameraState to begin with) and
    // the actor a free camera is locked onto (none to begin with). In any
    // other state the game places the camera itself, so a pose set through
    // the wrapper does not take; a locked free camera takes the location
    // and the field of view, and turns to face its actor.
    void setCameraState(std::string state, std::string focus = {});
    const std::string& cameraStateName() const { return cameraStateName_; }
    const std::string& cameraFocus() const { return cameraFocus_; }
    bool cameraIsFree() const { return cameraStateName_ == freeCameraState; }

    // Null handles, as the game hands them out while a replay loads: for the
    // next `frames` rendered frames, and to commands run before those end.
    void handOutNull(Handle handle, std::uint64_t frames);
    // The address a handle handed out now names; 0 for a null one.
    std::uintptr_t objectAddress(Handle handle) const;

    // The play the replay shows, and the replay file's own description (its
    // record rate is the replay's tick rate unless a test sets another).
    const SimulatedPlay& play() const { return play_; }
    ReplayInfo& replayInfo() { return replayInfo_; }
    // The replay time the game moves the actors to on this frame: the
    // replay's clock between its ticks (or the time a test set).
    double playClock() const;
    // The poses the game shows now; nothing for an actor off the field.
    std::optional<ActorPose> ballNow() const;
    std::optional<ActorPose> carNow(std::size_t car) const;

    // The objects behind the play's handles. An address is 0 for a null
    // handle: one handed out null on purpose, or an actor off the field.
    std::uintptr_t ballAddress() const;
    std::uintptr_t carsAddress() const;
    // The cars on the field now, in the play's order.
    int carsOnField() const;
    std::uintptr_t carAddress(int index) const;
    std::uintptr_t playerAddress(std::uintptr_t car) const;
    std::uintptr_t playerNameAddress(std::uintptr_t player) const;
    std::uintptr_t replayFileAddress() const;
    // What an address names: the ball, a car, a player. Nothing for an
    // address the game never handed out.
    std::optional<ActorPose> actorPose(std::uintptr_t address) const;
    const PlayerInfo* playerInfo(std::uintptr_t address) const;

    // Faults: what the module did that the game would crash on (a call
    // through a null handle, a drawable left behind at unload).
    void fault(std::string what);
    const std::vector<std::string>& faults() const { return faults_; }

    // The data folder the host reports.
    void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Call recording. Recording appends to storage reserved up front, so a
    // recorded frame allocates nothing.
    void recordCalls(bool on, std::size_t capacity = 4096);
    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Entry points of the wrapper classes.
    void record(HostCall call);
    void addCommand(Command command);
    void addDrawable(std::function<void(CanvasWrapper)> drawable);
    void log(std::string line);
    void noteCameraSet() { cameraSetThisFrame_ = true; }

private:
    double replayClock() const;
    double replayTicks() const;
    bool handsOutNull(Handle handle) const;
    std::uintptr_t playObject(std::size_t slot) const;
    // The slot of an address among the play's objects, or none.
    std::optional<std::size_t> playSlot(std::uintptr_t address) const;
    // The play at the present clock, worked out once per clock value: a
    // plug-in asks for it many times a frame.
    struct PlayNow {
        double clock;
        std::optional<ActorPose> ball;
        std::array<std::optional<ActorPose>, SimulatedPlay::carCount> cars;
    };
    const PlayNow& playNow() const;

    ClockRates rates_;
    std::shared_ptr<CVarManagerWrapper> cvarManager_;
    std::shared_ptr<GameWrapper> gameWrapper_;
    std::vector<Command> commands_;
    std::vector<std::function<void(CanvasWrapper)>> drawables_;
    std::function<void(const std::string&)> consoleSink_;
    std::vector<std::string> consoleLines_;
    std::function<void(const FrameRecord&)> frameObserver_;

    bool inReplay_ = false;
    bool playing_ = false;
    std::uint64_t framesRendered_ = 0;
    std::uint64_t serverFrames_ = 0;    // frames rendered while a replay played
    double replayBase_ = 0.0;           // replay time at the last start or seek
    std::uint64_t playbackFrames_ = 0;  // frames played since then
    bool clockOverride_ = false;
    float overrideSeconds_ = 0.0f;
    float overrideReplayTime_ = 0.0f;

    CameraState camera_;
    bool cameraSetThisFrame_ = false;
    std::string cameraStateName_ = freeCameraState;
    std::string cameraFocus_;
    std::array<std::uint64_t, handleCount> nullFrames_{};  // by Handle
    SimulatedPlay play_;
    mutable std::optional<PlayNow> playNow_;
    ReplayInfo replayInfo_;
    // Their addresses name the play's objects: the ball, then the list of
    // cars, then each car, each player and each player's name.
    std::array<unsigned char, 2 + 3 * SimulatedPlay::carCount> playObjects_{};
    std::vector<std::string> faults_;
    std::filesystem::path dataFolder_;

    bool recording_ = false;
    std::vector<HostCall> calls_;
};

}  // namespace hostsim
