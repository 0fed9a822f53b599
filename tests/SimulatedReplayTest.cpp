/*
 * Checks the simulated host by driving a hostsim::Game directly, with no plug-in loaded. The first
 * tests read the two replay clocks, most of them through a frame observer that copies each frame's
 * times into a list, and compare them with exact fractions of the frame and replay rates. The
 * later ones make the game hand out null handles for a number of frames, then check what calls
 * through such a handle return, record and leave unchanged. The fault handler is shared by the
 * whole program rather than owned by a Game, so tests that replace it must put it back or do so in
 * a process of their own.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "hostsim/Game.h"

namespace {

struct Reported {
    float secondsElapsed;
    float replayTime;
};

// Takes over the game's single observer slot for the run. The frame count is cast to unsigned, so
// it must not be negative.
std::vector<Reported> renderAndRead(hostsim::Game& game, int frames) {
    std::vector<Reported> reported;
    game.setFrameObserver([&](const hostsim::FrameRecord& record) {
        reported.push_back({record.secondsElapsed, record.replayTime});
    });
    game.renderFrames(static_cast<std::uint64_t>(frames));
    // The observer captures the local vector by reference. Left in place, it would write to a dead
    // object on the next frame rendered.
    game.setFrameObserver(nullptr);
    return reported;
}

TEST(SimulatedReplayTest, ReplayTimeMovesInStepsOfItsOwnRate) {
    hostsim::Game game({60.0, 30.0});
    game.startReplay(0.0);
    std::vector<Reported> frames = renderAndRead(game, 4);
    ASSERT_EQ(frames.size(), 4u);
    // The clocks advance before the drawables run, so frame 0 already shows 1/60.
    EXPECT_EQ(frames[0].secondsElapsed, static_cast<float>(1.0 / 60.0));
    // At 60 frames and 30 replay steps per second, a replay step takes two frames. Frame 0 stands
    // at 1/60 s, half a step, so the replay still shows 0. Frame 1 reaches 2/60 = 1/30, frame 2 at
    // 3/60 stays there, and frame 3 at 4/60 shows 2/30.
    EXPECT_EQ(frames[0].replayTime, 0.0f);
    EXPECT_EQ(frames[1].replayTime, static_cast<float>(1.0 / 30.0));
    EXPECT_EQ(frames[2].replayTime, static_cast<float>(1.0 / 30.0));
    EXPECT_EQ(frames[3].replayTime, static_cast<float>(2.0 / 30.0));
    EXPECT_EQ(frames[3].secondsElapsed, static_cast<float>(4.0 / 60.0));
}

TEST(SimulatedReplayTest, PauseHoldsBothClocksAndSeekJumps) {
    hostsim::Game game({60.0, 30.0});
    game.startReplay(10.0);
    // 30 frames at 60 per second are 0.5 s, which takes the replay from 10.0 to 10.5. Both values
    // are exact in binary, so they can be compared without a tolerance.
    renderAndRead(game, 30);
    game.pauseReplay();
    std::vector<Reported> paused = renderAndRead(game, 3);
    for (const Reported& frame : paused) {
        EXPECT_EQ(frame.secondsElapsed, 0.5f);
        EXPECT_EQ(frame.replayTime, 10.5f);
    }
    game.resumeReplay();
    game.seekReplay(2.0);
    std::vector<Reported> sought = renderAndRead(game, 1);
    // One frame after the seek is only half a replay step, so the replay time is still the seek's
    // target. The server clock counts 30 + 1 frames; the three paused ones add nothing.
    EXPECT_EQ(sought[0].replayTime, 2.0f);
    EXPECT_EQ(sought[0].secondsElapsed, static_cast<float>(31.0 / 60.0))
        << "the server clock never jumps";
}

TEST(SimulatedReplayTest, ClocksStandOutsideAReplay) {
    hostsim::Game game;
    std::vector<Reported> frames = renderAndRead(game, 2);
    EXPECT_EQ(frames[1].secondsElapsed, 0.0f);
    game.startReplay(1.0);
    // No frame is rendered between start and stop, so the server clock has had no chance to leave
    // 0.
    game.stopReplay();
    frames = renderAndRead(game, 2);
    EXPECT_EQ(frames[1].secondsElapsed, 0.0f);
}

TEST(SimulatedReplayTest, LongSessionsDoNotDrift) {
    hostsim::Game game({60.0, 30.0});
    game.startReplay(0.0);
    game.renderFrames(60 * 60 * 100);  // 100 minutes
    // 360,000 frames / 60 = 6000 s. The comparison is exact: a clock that summed a rounded 1/60
    // each frame would gather error and miss it.
    EXPECT_EQ(game.secondsElapsed(), 6000.0f);
    EXPECT_EQ(game.replayTime(), 6000.0f);
}

TEST(SimulatedReplayTest, NullHandlesForTheNextFrames) {
    hostsim::Game game;
    GameWrapper& wrapper = *game.gameWrapper();
    game.startReplay();
    // The count is in frames, not calls: asking for the camera again within a frame does not use
    // it up.
    game.handOutNull(hostsim::Handle::Camera, 2);
    // Before the first of the two frames and before the second, then no more.
    for (bool expectNull : {true, true, false}) {
        EXPECT_EQ(wrapper.GetCamera().IsNull(), expectNull);
        EXPECT_FALSE(wrapper.GetGameEventAsReplay().IsNull()) << "the other handle is not null";
        if (expectNull) {
            game.renderFrame();
        }
    }
    game.handOutNull(hostsim::Handle::Replay, 5);
    EXPECT_TRUE(wrapper.GetGameEventAsReplay().IsNull());
    game.handOutNull(hostsim::Handle::Replay, 0);
    EXPECT_FALSE(wrapper.GetGameEventAsReplay().IsNull()) << "0 frames ends a stretch at once";
}

// Faults are left in the game's record, not passed on to fail the test.
class QuietFaults {
public:
    // Setting a handler returns the one it replaces, which the destructor puts back, so later
    // tests report faults as before even if this one leaves early.
    QuietFaults() : previous_(hostsim::setFaultHandler([](const std::string&) {})) {}
    ~QuietFaults() { hostsim::setFaultHandler(previous_); }

private:
    hostsim::FaultHandler previous_;
};

TEST(SimulatedReplayTest, CallsThroughANullHandleAreFaults) {
    struct Case {
        // The exact text expected in the game's record, naming the method and the wrapper class.
        const char* fault;
        std::function<void(GameWrapper&)> call;
    };
    const Case cases[] = {
        {"GetLocation called through a null CameraWrapper",
         [](GameWrapper& game) { EXPECT_EQ(game.GetCamera().GetLocation().X, 0.0f); }},
        {"GetRotation called through a null CameraWrapper",
         [](GameWrapper& game) { EXPECT_EQ(game.GetCamera().GetRotation().Yaw, 0); }},
        {"GetFOV called through a null CameraWrapper",
         [](GameWrapper& game) { EXPECT_EQ(game.GetCamera().GetFOV(), 0.0f); }},
        {"SetLocation called through a null CameraWrapper",
         [](GameWrapper& game) {
             game.GetCamera().SetLocation({1.0f, 2.0f, 3.0f});
         }},
        {"SetRotation called through a null CameraWrapper",
         [](GameWrapper& game) {
             game.GetCamera().SetRotation({1, 2, 3});
         }},
        {"SetFOV called through a null CameraWrapper",
         [](GameWrapper& game) { game.GetCamera().SetFOV(10.0f); }},
        {"GetReplayTimeElapsed called through a null ReplayServerWrapper",
         [](GameWrapper& game) {
             EXPECT_EQ(game.GetGameEventAsReplay().GetReplayTimeElapsed(), 0.0f);
         }},
        {"GetSecondsElapsed called through a null ServerWrapper",
         [](GameWrapper& game) {
             // The fault names ServerWrapper, although the handle comes from GetGameEventAsReplay.
             EXPECT_EQ(game.GetGameEventAsReplay().GetSecondsElapsed(), 0.0f);
         }},
    };
    QuietFaults quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        hostsim::Game game;
        // Nonzero values everywhere, so that a call reaching the real camera cannot pass for the
        // zeros a null handle returns. The replay start at 2.0 and the rendered frame do the same
        // for the clocks.
        game.camera() = {{7.0f, 8.0f, 9.0f}, {4, 5, 6}, 33.0f};
        game.startReplay(2.0);
        game.renderFrame();
        // Set after the frame is rendered: a frame in between would use up the stretch of one, and
        // the call would get a working handle.
        game.handOutNull(hostsim::Handle::Camera, 1);
        game.handOutNull(hostsim::Handle::Replay, 1);
        c.call(*game.gameWrapper());
        // Comparing the whole list also shows that one call leaves one fault. Each case has its
        // own Game, so none carries over.
        EXPECT_EQ(game.faults(), std::vector<std::string>{c.fault});
        EXPECT_FALSE(game.cameraSetThisFrame()) << "a call through a null handle does nothing";
        EXPECT_EQ(game.camera().location.X, 7.0f);
        EXPECT_EQ(game.camera().rotation.Pitch, 4);
        EXPECT_EQ(game.camera().fov, 33.0f);
    }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// The statement runs in a child process, so removing the handler there does not touch this
// program's own. The text is matched against what the child writes to stderr.
TEST(SimulatedReplayTest, OutsideATestProgramAFaultEndsTheProcess) {
    hostsim::Game game;
    EXPECT_DEATH(
        {
            hostsim::setFaultHandler(nullptr);
            game.fault("GetFOV called through a null CameraWrapper");
        },
        "flycue stand-in: GetFOV called through a null CameraWrapper: the game would crash here");
}
#endif

TEST(SimulatedReplayTest, TestingAndReleasingANullHandleIsNoFault) {
    hostsim::Game game;
    game.handOutNull(hostsim::Handle::Camera, 1);
    game.handOutNull(hostsim::Handle::Replay, 1);
    game.recordCalls(true);
    {
        CameraWrapper camera = game.gameWrapper()->GetCamera();
        const ReplayServerWrapper replay = game.gameWrapper()->GetGameEventAsReplay();
        EXPECT_TRUE(camera.IsNull());
        EXPECT_TRUE(replay.IsNull()) << "the const overload";
    }
    EXPECT_EQ(game.faults(), std::vector<std::string>{});
    using hostsim::HostCall;
    // Leaving the inner scope destroys the wrappers in reverse order of construction, so the
    // replay is released before the camera. Releases are recorded for null handles too.
    EXPECT_EQ(game.calls(),
              (std::vector<HostCall>{HostCall::GetCamera, HostCall::GetGameEventAsReplay,
                                     HostCall::IsNull, HostCall::IsNull, HostCall::ReplayReleased,
                                     HostCall::CameraReleased}));
}

}  // namespace
