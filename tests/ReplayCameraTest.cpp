/*
 * Checks when the plug-in warns that it cannot drive the replay camera, from the inside out: the
 * function that words the line, the activate command, the drawable over many frames, and the host
 * program's output. The exact text is compared, and in places the recorded host calls too, since
 * asking the game too often or at the wrong time would not show in the console. One test covers
 * the simulated game's own camera, whose behaviour the others rely on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReplayCamera.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "support/FrameFixtures.h"
#include "support/HostRunner.h"
#include "support/PluginFixture.h"

// The replay camera's states: only the free camera, unlocked, takes the
// plug-in's poses, and the plug-in says in one line, once per change, when
// the camera is in a state it cannot drive and what the player does.
namespace {

using Lines = std::vector<std::string>;
using hostsim::HostCall;

const std::string placesItself =
    "Warning: the replay camera is CameraState_ReplayAutoCam_TA, which places itself, so flycue "
    "cannot move it: switch the replay to its free (fly) camera";
const std::string locked =
    "Warning: the free camera is locked onto Ball_TA_0, which turns it, so flycue cannot: "
    "unlock it";

TEST(ReplayCameraTest, OnlyTheUnlockedFreeCameraHasNoLine) {
    // The string view makes this a comparison of characters, where two plain pointers would be
    // compared by address.
    EXPECT_EQ(freeCameraState, std::string_view(hostsim::freeCameraState))
        << "the plug-in and the stand-in name the free camera alike";
    struct Case {
        std::string state;
        std::string focus;
        // No value means that the camera can be driven and nothing is to be said.
        std::optional<std::string> line;
        const char* guards;
    };
    const Case cases[] = {
        {"CameraState_ReplayFly_TA", "", std::nullopt, "the free camera takes the poses"},
        {"CameraState_ReplayFly_TA", "Ball_TA_0", locked, "locked onto the ball, it turns itself"},
        {"CameraState_ReplayAutoCam_TA", "", placesItself, "another state places the camera"},
        {"CameraState_ReplayAutoCam_TA", "Ball_TA_0", placesItself,
         "an actor matters to the free camera only"},
        {"CameraState_ReplayFly_TA_", "",
         std::string("Warning: the replay camera is "
                     "CameraState_ReplayFly_TA_, which places "
                     "itself, so flycue cannot move it: switch "
                     "the replay to its free (fly) camera"),
         "the free camera's name exactly"},
        {"", "",
         std::string("Warning: the game names no state for the replay camera, so flycue cannot "
                     "move it: switch the replay to its free (fly) camera"),
         "no name at all"},
        {"\x1b[2J\x9b", "",
         std::string("Warning: the replay camera is \\u001b[2J\\x9b, which "
                     "places itself, so flycue cannot move it: switch the "
                     "replay to its free (fly) camera"),
         "the game's text is quoted as every text from outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(cameraStateLine(c.state, c.focus), c.line);
    }
}

TEST(ReplayCameraTest, ActivatingSaysAtOnceWhatTheCameraCannotDo) {
    struct Case {
        const char* guards;
        bool inReplay;
        std::string state;
        std::string focus;
        bool nullCamera;
        Lines lines;
        // The host calls in their exact order, up to the release of the camera handle where one
        // was handed out.
        std::vector<HostCall> calls;
    };
    // The actor is asked for only once the state is known to be the free camera, so GetFocusActor
    // is missing from the second row. The warning is logged while the camera handle is still held,
    // hence Log before CameraReleased. A null handle is released like any other, but nothing is
    // asked of it.
    const Case cases[] = {
        {"the free camera: nothing to say",
         true,
         hostsim::freeCameraState,
         "",
         false,
         {},
         {HostCall::IsInReplay, HostCall::GetCamera, HostCall::IsNull, HostCall::GetCameraState,
          HostCall::GetFocusActor, HostCall::CameraReleased}},
        {"a camera that places itself",
         true,
         "CameraState_ReplayAutoCam_TA",
         "",
         false,
         {placesItself},
         {HostCall::IsInReplay, HostCall::GetCamera, HostCall::IsNull, HostCall::GetCameraState,
          HostCall::Log, HostCall::CameraReleased}},
        {"a locked free camera",
         true,
         hostsim::freeCameraState,
         "Ball_TA_0",
         false,
         {locked},
         {HostCall::IsInReplay, HostCall::GetCamera, HostCall::IsNull, HostCall::GetCameraState,
          HostCall::GetFocusActor, HostCall::Log, HostCall::CameraReleased}},
        {"outside a replay the camera is not the replay's: nothing asked",
         false,
         "CameraState_Car_TA",
         "",
         false,
         {},
         {HostCall::IsInReplay}},
        {"no camera yet (a replay loading): nothing asked of it",
         true,
         "CameraState_ReplayAutoCam_TA",
         "",
         true,
         {},
         {HostCall::IsInReplay, HostCall::GetCamera, HostCall::IsNull, HostCall::CameraReleased}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        if (c.inReplay) {
            fixture.game.startReplay();
        }
        fixture.game.setCameraState(c.state, c.focus);
        if (c.nullCamera) {
            // The null lasts for one frame, and the command below runs before any frame is
            // rendered.
            fixture.game.handOutNull(hostsim::Handle::Camera, 1);
        }
        // Recording starts after the set-up, so the list holds only what the command itself
        // caused.
        fixture.game.recordCalls(true);
        EXPECT_EQ(fixture.run("flycue_activate now"), c.lines);
        EXPECT_EQ(fixture.game.calls(), c.calls);
        // The warning does not refuse the command: the plug-in is active in each case, even with
        // no replay or no camera.
        EXPECT_TRUE(fixture.plugin->activated);
    }
}

// A shot that plays for ten seconds, activated in a replay.
struct PlayingFixture {
    // Only the first number changes from frame to frame, 0 to 9, while the position and rotation
    // stay the same. What the tests see therefore depends on the camera's state and not on the
    // path.
    PlayingFixture() {
        for (int i = 0; i < 10; ++i) {
            fixture.plugin->frames.push_back(
                {static_cast<float>(i), {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f});
        }
        fixture.game.startReplay();
    }
    // The lines the drawable writes over that many frames.
    Lines play(std::uint64_t frames) {
        // Lines from earlier commands are dropped first, so the result holds only what these
        // frames wrote.
        fixture.game.clearConsole();
        fixture.game.renderFrames(frames);
        return fixture.game.consoleLines();
    }
    PluginFixture fixture;
};

TEST(ReplayCameraTest, TheDrawableSaysEachChangeOnce) {
    PlayingFixture playing;
    hostsim::Game& game = playing.fixture.game;
    EXPECT_EQ(playing.fixture.run("flycue_activate"), Lines{});
    struct Step {
        const char* guards;
        std::string state;
        std::string focus;
        Lines lines;     // over 30 frames
        bool cameraSet;  // the camera took some of the pose (a locked one not its rotation)
    };
    // The steps share one game and build on each other, so their order matters. The fifth expects
    // silence only because the fourth has already reported the same lock, and the last expects its
    // line again because another state came between.
    const Step steps[] = {
        {"the free camera plays", hostsim::freeCameraState, "", {}, true},
        {"switched to a camera that places itself: said once",
         "CameraState_ReplayAutoCam_TA",
         "",
         {placesItself},
         false},
        {"back to the free camera: it plays again, nothing said",
         hostsim::freeCameraState,
         "",
         {},
         true},
        {"locked onto the ball: said once", hostsim::freeCameraState, "Ball_TA_0", {locked}, true},
        {"the same state a while on: nothing more",
         hostsim::freeCameraState,
         "Ball_TA_0",
         {},
         true},
        {"to another state: said again", "CameraState_ReplayAutoCam_TA", "", {placesItself}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.guards);
        game.setCameraState(step.state, step.focus);
        // Thirty frames span one whole interval between two questions to the camera, so a change
        // falls due within its own step.
        EXPECT_EQ(playing.play(30), step.lines);
        EXPECT_EQ(game.cameraSetThisFrame(), step.cameraSet);
    }

    // Switched off and on outside the replay's view of the camera: the next
    // frame that plays looks afresh and says what is still so.
    EXPECT_EQ(playing.fixture.run("flycue_deactivate"), Lines{});
    EXPECT_EQ(playing.play(5), Lines{}) << "off: the camera is not asked";
    // The camera's state outlasts the replay: the automatic camera set by the last step is still
    // in place after the restart below.
    game.stopReplay();
    // With no replay the command cannot look at the camera, which leaves the warning to the first
    // frames that play.
    EXPECT_EQ(playing.fixture.run("flycue_activate"), Lines{}) << "no replay: nothing asked";
    game.startReplay(2.0);
    EXPECT_EQ(playing.play(5), Lines{placesItself});
    // Said by the command, not again by the frame after it.
    EXPECT_EQ(playing.fixture.run("flycue_activate"), Lines{placesItself});
    EXPECT_EQ(playing.play(5), Lines{});
}

// Asked on the first frame that sets the camera, then on every 30th: a
// change is said within half a second at 60 frames a second, and the text
// is not asked for on every frame.
TEST(ReplayCameraTest, TheStateIsAskedForTwiceASecond) {
    PlayingFixture playing;
    // Set directly, because the command would ask for the state itself and add a call that no
    // frame made.
    playing.fixture.plugin->activated = true;
    hostsim::Game& game = playing.fixture.game;
    game.recordCalls(true, 1 << 16);
    playing.play(120);
    std::vector<std::size_t> asked;
    std::size_t frame = 0;
    for (HostCall call : game.calls()) {
        // The recorded CanvasCopied calls serve as the frame counter. Each comes before the
        // drawable's own calls of that frame, so the first question is counted in frame 1 and not
        // in frame 0.
        frame += call == HostCall::CanvasCopied ? 1 : 0;
        if (call == HostCall::GetCameraState) {
            asked.push_back(frame);
        }
    }
    // 120 frames hold four questions, 30 frames apart; the fifth would fall in frame 121.
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 31, 61, 91}));
}

TEST(ReplayCameraTest, TheFramesAskNothingWhileTheyDoNotSetTheCamera) {
    PlayingFixture playing;
    hostsim::Game& game = playing.fixture.game;
    // A state that would bring a warning if it were looked at, so the silence below means
    // something.
    game.setCameraState("CameraState_ReplayAutoCam_TA");
    // The shot now begins at 100, which the thirty frames played here do not reach.
    playing.fixture.run("flycue_start_time 100");
    playing.fixture.plugin->activated = true;
    game.recordCalls(true, 1 << 16);
    EXPECT_EQ(playing.play(30), Lines{}) << "before the shot's start the camera is left alone";
    // Empty output alone would not show a question whose answer was kept quiet, so the recorded
    // calls are searched too.
    for (HostCall call : game.calls()) {
        EXPECT_NE(call, HostCall::GetCameraState);
    }
}

// The stand-in's own model: a state other than the free camera places the
// camera, and a locked free camera turns to face its actor.
TEST(ReplayCameraTest, TheGameTakesPosesOnlyInTheFreeCamera) {
    struct Case {
        const char* guards;
        std::string state;
        std::string focus;
        bool location, rotation, fov;
    };
    const Case cases[] = {
        {"the free camera takes the whole pose", hostsim::freeCameraState, "", true, true, true},
        {"a locked one all but the rotation", hostsim::freeCameraState, "Car_TA_2", true, false,
         true},
        {"another state none of it", "CameraState_ReplayAutoCam_TA", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        hostsim::Game game;
        game.setCameraState(c.state, c.focus);
        // The pose before the calls is the expected value for each part that the camera refuses.
        const hostsim::CameraState before = game.camera();
        {
            // The block ends the handle's life before the game's camera is read.
            CameraWrapper camera = game.gameWrapper()->GetCamera();
            EXPECT_EQ(camera.GetCameraState(), c.state);
            EXPECT_EQ(camera.GetFocusActor(), c.focus);
            camera.SetLocation({1.0f, 2.0f, 3.0f});
            camera.SetRotation({4, 5, 6});
            camera.SetFOV(33.0f);
        }
        EXPECT_EQ(game.camera().location.X, c.location ? 1.0f : before.location.X);
        // Yaw is the second of the three numbers, so a rotation that was taken reads 5.
        EXPECT_EQ(game.camera().rotation.Yaw, c.rotation ? 5 : before.rotation.Yaw);
        EXPECT_EQ(game.camera().fov, c.fov ? 33.0f : before.fov);
        // A locked camera still counts as set, since it takes the location even though it refuses
        // the rotation.
        EXPECT_EQ(game.cameraSetThisFrame(), c.location);
    }
}

// The commands run in the order given. Each activation reports the state set just before it, the
// automatic camera first and then the lock. Calling camera_state with no argument or with three
// prints the usage to the error stream, yet later commands still run and the exit status stays 0.
TEST(ReplayCameraTest, TheHostPutsTheCameraInAState) {
    HostRun run =
        runHostWith({"-e", "replay_start", "-e", "camera_state CameraState_ReplayAutoCam_TA", "-e",
                     "flycue_activate", "-e", "camera_state", "-e",
                     "camera_state CameraState_ReplayFly_TA Ball_TA_0", "-e", "flycue_activate",
                     "-e", "camera_state a b c"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, placesItself + "\n" + locked + "\n");
    EXPECT_EQ(run.err, "usage: camera_state STATE [ACTOR]\nusage: camera_state STATE [ACTOR]\n");
}

}  // namespace
