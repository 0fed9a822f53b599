/*
 * Drives the plug-in through a simulated host one rendered frame at a time and checks which key's
 * pose, if any, reaches the camera. A test supplies keys, directly or by a load command, switches
 * playback on, sets the replay time and server seconds, and renders. The plug-in turns those two
 * times into its own clock and picks a key for that moment; the test then reads back
 * animationTime, the camera and the recorded host calls. Clock anchors, keys and camera outlast a
 * frame, so steps sharing a fixture depend on their order, while table rows that build their own
 * fixture do not.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/PoseMath.h"
#include "support/AllocationCounter.h"
#include "support/OrbitShot.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

namespace {

using posemath::CameraPose;
using posemath::keyToCameraPose;

using hostsim::Handle;
using hostsim::HostCall;
// A quiet NaN compares unequal to everything, itself included, and makes every ordered comparison
// false; the NaN cases below follow from that. Within this namespace the name hides the C library
// function nan.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A key told apart from the others by its location.
CameraFrame key(float time, float x) {
    // The four rotation components of 0.5 form a unit quaternion (4 * 0.25 = 1), so the key yields
    // a finite pose. A zero quaternion here would turn the angles into NaN, and the plug-in would
    // then leave the camera alone.
    return {time, {x, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, 1.0f};
}

// Builds keys in the order given, without sorting, and numbers them through x, so that two keys
// with the same time can still be told apart: {2, 1, 1} gives x = 1, 2, 3.
std::vector<CameraFrame> keysAt(std::initializer_list<float> times) {
    std::vector<CameraFrame> keys;
    for (float time : times) {
        // The size is read before the push, so the first key gets x = 1 and the key at index i
        // gets x = i + 1.
        keys.push_back(key(time, static_cast<float>(keys.size() + 1)));
    }
    return keys;
}

// Puts the plug-in's clock exactly at `clock` on the next frame: a replay
// time that differs from the anchor, with the server clock at zero.
void renderAt(PluginFixture& fixture, float clock) {
    // Starts a replay just once, so a test can call this repeatedly and stay within one replay,
    // with the plug-in's anchors carried over.
    if (!fixture.game.inReplay()) {
        fixture.game.startReplay();
    }
    // With server seconds at zero the clock also comes out exact when the replay time equals the
    // anchor, as for clock 0 or for two steps in a row at 1.5: 1.5 + 0 - 0. That holds as long as
    // the anchored seconds are zero too, so take care when mixing this with frames rendered at
    // other server seconds.
    fixture.game.overrideClocks(0.0f, clock);
    fixture.game.renderFrame();
}

// One row is a key list, a start time and a clock value, with the key expected on the camera. The
// moment looked up in the list is the clock minus the start time.
struct SelectionCase {
    const char* guards;
    std::vector<CameraFrame> keys;
    // Subtracted from the clock: start 10 with clock 9.9 gives -0.1, before the animation, while
    // start -2 with clock 0 gives 2, the last key of {0, 1, 2}.
    float startTime;
    float clock;
    std::optional<std::size_t> shown;  // index of the key set on the camera
};

TEST(PlaybackTest, SelectsTheLatestKeyAtOrBeforeTheMoment) {
    // Among keys with a time not greater than t, the greatest time wins and a tie keeps the
    // earlier index. The end is the greatest time plus 0.05, so {0, 1, 2} still shows at 2.04 and
    // not at 2.06. NaN rows rest on false comparisons: in {NaN, 1} at 1.02 the NaN key is taken
    // first and 1 > NaN is false, so index 0 stays; in {1, NaN} the end remains 1.05, and 1.06 is
    // past it.
    const SelectionCase cases[] = {
        {"an empty list never touches the camera", {}, 0.0f, 0.0f, std::nullopt},
        {"an empty list, later", {}, 0.0f, 1.0f, std::nullopt},
        {"between two keys the earlier shows", keysAt({0, 1, 2}), 0.0f, 1.5f, 1},
        {"a key exactly at t is eligible", keysAt({0, 1, 2}), 0.0f, 1.0f, 1},
        {"the first key at t = 0", keysAt({0, 1, 2}), 0.0f, 0.0f, 0},
        {"the last key at its own time", keysAt({0, 1, 2}), 0.0f, 2.0f, 2},
        {"the last key holds for 0.05 s", keysAt({0, 1, 2}), 0.0f, 2.04f, 2},
        {"then lets go", keysAt({0, 1, 2}), 0.0f, 2.06f, std::nullopt},
        {"first of equal times, unsorted", keysAt({2, 1, 1}), 0.0f, 1.5f, 1},
        {"all negative: maxTime stays -1", keysAt({-5, -3}), 0.0f, 0.0f, std::nullopt},
        {"all negative, later", keysAt({-5, -3}), 0.0f, 1.0f, std::nullopt},
        {"all later than t", keysAt({1, 2}), 0.0f, 0.5f, std::nullopt},
        {"before the start time", keysAt({0, 1}), 10.0f, 9.9f, std::nullopt},
        {"at the start time", keysAt({0, 1}), 10.0f, 10.0f, 0},
        {"a negative start time moves the animation earlier", keysAt({0, 1, 2}), -2.0f, 0.0f, 2},
        {"a NaN start time passes both stops and shows the latest key", keysAt({0, 2, 1}), nan,
         1.0f, 1},
        {"a NaN time is eligible but never greater", {key(nan, 1), key(1, 2)}, 0.0f, 1.02f, 0},
        {"a NaN time does not raise maxTime", {key(1, 1), key(nan, 2)}, 0.0f, 1.06f, std::nullopt},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        // The list is assigned straight to the plug-in, without a load, so the unsorted, negative
        // and NaN lists arrive exactly as written.
        fixture.plugin->frames = c.keys;
        fixture.plugin->startTime = c.startTime;
        fixture.plugin->activated = true;
        // Known values placed on the camera before the frame; rows that expect no key check that
        // they are still there afterwards, besides asking whether the camera was set.
        const hostsim::CameraState untouched{{7.0f, 8.0f, 9.0f}, {1, 2, 3}, 33.0f};
        fixture.game.camera() = untouched;

        renderAt(fixture, c.clock);

        const hostsim::CameraState& camera = fixture.game.camera();
        // Exact equality is meant: renderAt keeps the server seconds at zero, so the replay time
        // passes through the float sum unchanged. It must hold also in rows where no key is shown,
        // since the clock is independent of the selection.
        EXPECT_EQ(fixture.plugin->animationTime, c.clock);
        EXPECT_EQ(fixture.game.cameraSetThisFrame(), c.shown.has_value());
        if (c.shown) {
            // The index is into this row's own list, and the expected pose comes from the same
            // conversion with the default scale and rotation. This test therefore checks which key
            // was chosen, not the arithmetic of the conversion.
            CameraPose expected = keyToCameraPose(c.keys[*c.shown], defaultAnimationScale,
                                                  defaultAnimationRotation());
            EXPECT_EQ(camera.location.X, expected.location.X);
            EXPECT_EQ(camera.rotation.Yaw, expected.rotation.Yaw);
            EXPECT_EQ(camera.fov, expected.fov);
        } else {
            EXPECT_EQ(camera.location.X, untouched.location.X);
            EXPECT_EQ(camera.rotation.Pitch, untouched.rotation.Pitch);
            EXPECT_EQ(camera.fov, untouched.fov);
        }
    }
}

// Each load says how its keys are found: an ascending list by search, any
// other by the scan, and a failed load changes neither the keys nor that.
// One session, so that what one load found could linger into the next.
TEST(PlaybackTest, EachLoadedListIsSearchedOrScannedAsItsTimesAre) {
    struct Step {
        const char* guards;
        std::string file;  // its keys' x are 1, 2, 3 ... in list order
        float clock;
        std::optional<float> shownX;
    };
    // The order of the steps matters. The malformed file has to follow the unsorted list, because
    // it expects that list to remain: at 1.5 the list {2, 1, 1} still shows index 1, x = 2. In the
    // last step the NaN key is not greater than the key at 0, and the key at 1 lies after 0.5, so
    // x = 1 stays.
    const Step steps[] = {
        {"ascending: the first of equal times", animationJson(keysAt({0, 1, 1, 2})), 1.5f, 2.0f},
        {"ascending: the last key holds", animationJson(keysAt({0, 1, 1, 2})), 2.04f, 4.0f},
        {"then unsorted: the scan's first of equal times, not the search's",
         animationJson(keysAt({2, 1, 1})), 1.5f, 2.0f},
        {"a failed load keeps the unsorted list and its scan", "[1,", 1.5f, 2.0f},
        {"ascending again, then past its end", animationJson(keysAt({0, 1})), 1.06f, std::nullopt},
        {"a NaN time: scanned", animationJson(keysAt({0, nan, 1})), 0.5f, 1.0f},
    };
    PluginFixture fixture;
    TempFolder folder;
    fixture.game.setDataFolder(folder.path());
    fixture.plugin->activated = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.guards);
        // Each step overwrites the same file, so the load command is identical throughout and a
        // changed result comes from the content alone.
        folder.write("flycue/shot.json", step.file);
        fixture.run("flycue_load shot.json");
        // Overwrites the pose left by the step before. Two steps in a row expect x = 2, and
        // without this the second could match on a leftover value.
        fixture.game.camera().location.X = -7.0f;
        renderAt(fixture, step.clock);
        EXPECT_EQ(fixture.game.cameraSetThisFrame(), step.shownX.has_value());
        if (step.shownX) {
            CameraPose expected = keyToCameraPose(key(0.0f, *step.shownX), defaultAnimationScale,
                                                  defaultAnimationRotation());
            EXPECT_EQ(fixture.game.camera().location.X, expected.location.X);
        }
    }
}

// Scale and rotation are set by commands after the key is in place, and the frame must use the
// values current at render time. Scale 2 and the given rotation go into the expected pose, so a
// conversion with the defaults would not match.
TEST(PlaybackTest, AppliesScaleAndRotationOfTheMoment) {
    PluginFixture fixture;
    fixture.plugin->frames = {{0.0f, {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f}};
    fixture.plugin->activated = true;
    fixture.run("flycue_scale 2");
    fixture.run("flycue_rotation 0 16384 0");
    // The one key is at time 0 and holds until 0.05, so 0.01 still shows it.
    renderAt(fixture, 0.01f);
    CameraPose expected = keyToCameraPose(fixture.plugin->frames[0], 2.0f, {0, 16384, 0});
    EXPECT_EQ(fixture.game.camera().location.X, expected.location.X);
    EXPECT_EQ(fixture.game.camera().location.Y, expected.location.Y);
    EXPECT_EQ(fixture.game.camera().rotation.Yaw, expected.rotation.Yaw);
}

// Input of one frame, server seconds and replay time, together with the plug-in clock expected
// after it.
struct ClockStep {
    float secondsElapsed;
    float replayTime;
    float animationTime;
};

// Renders one frame per step on the caller's fixture, which must already be in a replay for the
// clock to move. Anchors carry from step to step and from one call to the next, so a step's
// expected value depends on the ones before it.
void expectClock(PluginFixture& fixture, const std::vector<ClockStep>& steps) {
    for (const ClockStep& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "seconds " << step.secondsElapsed << ", replay " << step.replayTime);
        fixture.game.overrideClocks(step.secondsElapsed, step.replayTime);
        fixture.game.renderFrame();
        float clock = fixture.plugin->animationTime;
        // NaN never equals itself, so an expected NaN needs its own check; EXPECT_EQ would fail on
        // a correct result.
        if (std::isnan(step.animationTime)) {
            EXPECT_TRUE(std::isnan(clock)) << clock;
        } else {
            EXPECT_EQ(clock, step.animationTime);
        }
    }
}

// When the replay time changes, it and the current server seconds become the anchors; until the
// next change the clock is replay time + seconds - anchored seconds. Here 5.0 is anchored at 10.0,
// so the second frame gives 5.0 + 10.5 - 10.0 = 5.5. Any change re-anchors, forwards or backwards,
// which is why the seek to 4.0 shows at once.
TEST(PlaybackTest, ClockRunsOnServerSecondsBetweenReplaySteps) {
    PluginFixture fixture;
    fixture.game.startReplay();
    expectClock(fixture, {
                             {10.0f, 5.0f, 5.0f},
                             {10.5f, 5.0f, 5.5f},  // replay time stands, the clock goes on
                             {11.0f, 5.0f, 6.0f},
                             {11.25f, 6.0f, 6.0f},  // back in line at the next step
                             {11.0f, 4.0f, 4.0f},   // a seek backwards re-anchors at once
                         });
}

// Pins the order of the sum. Replay time plus seconds comes first: 0.5 + 16777216 rounds to
// 16777216, and taking off the anchor leaves 0. Subtracting the seconds first would give 0.5 and
// then 2.5 instead of 0 and 2.
TEST(PlaybackTest, ClockIsSummedLeftToRightInFloat) {
    PluginFixture fixture;
    fixture.game.startReplay();
    // 2^24 + 0.5 rounds to 2^24 before the anchor comes off again.
    expectClock(fixture, {{16777216.0f, 0.5f, 0.0f}, {16777218.0f, 0.5f, 2.0f}});
}

// The anchor test is an inequality, which is true whenever either side is NaN. The second NaN
// frame therefore anchors again, and the step from NaN to 7.0 anchors at second 3.0, so the frame
// at 4.0 reads 7.0 + 4.0 - 3.0 = 8.0.
TEST(PlaybackTest, NaNOnEitherSideReanchors) {
    PluginFixture fixture;
    fixture.game.startReplay();
    expectClock(fixture,
                {{1.0f, nan, nan}, {2.0f, nan, nan}, {3.0f, 7.0f, 7.0f}, {4.0f, 7.0f, 8.0f}});
}

// Both anchors begin at zero, so a replay standing at 0.0 while the server is at 7.0 reads 0 + 7 -
// 0 = 7.0. The change to 0.5 anchors second 8.0. Stopping and starting a replay keeps that pair,
// so the new replay at 0.5 and second 20.0 reads 0.5 + 20 - 8 = 12.5 until its time changes.
TEST(PlaybackTest, AnchorsAreNeverReset) {
    PluginFixture fixture;
    fixture.game.startReplay();
    // A replay that opens at 0.0 matches the initial anchor: the old anchors
    // stay until its time changes.
    expectClock(fixture, {{7.0f, 0.0f, 7.0f}, {7.5f, 0.0f, 7.5f}, {8.0f, 0.5f, 0.5f}});
    fixture.game.stopReplay();
    fixture.game.startReplay();
    expectClock(fixture, {{20.0f, 0.5f, 12.5f}, {21.0f, 1.0f, 1.0f}});
}

// The clock depends on being in a replay, not on playback being switched on. The same overridden
// times serve both frames: the first, outside a replay, leaves the clock at 0, the second moves it
// to 3.0.
TEST(PlaybackTest, ClockStandsStillOutsideReplaysAndRunsWhileDeactivated) {
    PluginFixture fixture;
    fixture.plugin->frames = keysAt({0, 1});
    fixture.game.overrideClocks(0.0f, 3.0f);
    fixture.game.renderFrame();  // no replay shown
    EXPECT_EQ(fixture.plugin->animationTime, 0.0f);
    EXPECT_FALSE(fixture.game.cameraSetThisFrame());

    fixture.game.startReplay();
    fixture.game.renderFrame();  // playback off: the clock runs, the camera is left alone
    EXPECT_EQ(fixture.plugin->animationTime, 3.0f);
    EXPECT_FALSE(fixture.game.cameraSetThisFrame());
}

TEST(PlaybackTest, DeactivatingMidReplayLeavesTheCameraWhereItWas) {
    PluginFixture fixture;
    fixture.plugin->frames = keysAt({0, 1, 2});
    fixture.game.startReplay();
    fixture.run("flycue_activate");
    renderAt(fixture, 1.0f);
    ASSERT_TRUE(fixture.game.cameraSetThisFrame());
    // Must be a copy: camera() gives access to the live state, and a reference would later compare
    // the camera with itself.
    hostsim::CameraState shown = fixture.game.camera();

    fixture.run("flycue_deactivate");
    // 2.0 is the time of the last key, so with playback still on this frame would set the camera;
    // that it does not is down to the deactivation.
    renderAt(fixture, 2.0f);
    EXPECT_FALSE(fixture.game.cameraSetThisFrame());
    EXPECT_EQ(fixture.game.camera().location.X, shown.location.X) << "no earlier pose restored";
    EXPECT_EQ(fixture.plugin->animationTime, 2.0f) << "the clock keeps running";
}

// The host calls of one frame, each handle tested before use.
const std::vector<HostCall> full = {HostCall::CanvasCopied,
                                    HostCall::IsInReplay,
                                    HostCall::GetGameEventAsReplay,
                                    HostCall::IsNull,
                                    HostCall::GetReplayTimeElapsed,
                                    HostCall::GetSecondsElapsed,
                                    HostCall::GetCamera,
                                    HostCall::IsNull,
                                    HostCall::GetCameraState,
                                    HostCall::GetFocusActor,
                                    HostCall::SetLocation,
                                    HostCall::SetRotation,
                                    HostCall::SetFOV,
                                    HostCall::CameraReleased,
                                    HostCall::ReplayReleased,
                                    HostCall::CanvasReleased,
                                    HostCall::CanvasReleased};
// The camera in a state that places itself, seen for the first time: no
// actor to ask for, the line that says so, and the pose set all the same.
const std::vector<HostCall> placedByGame = {HostCall::CanvasCopied,
                                            HostCall::IsInReplay,
                                            HostCall::GetGameEventAsReplay,
                                            HostCall::IsNull,
                                            HostCall::GetReplayTimeElapsed,
                                            HostCall::GetSecondsElapsed,
                                            HostCall::GetCamera,
                                            HostCall::IsNull,
                                            HostCall::GetCameraState,
                                            HostCall::Log,
                                            HostCall::SetLocation,
                                            HostCall::SetRotation,
                                            HostCall::SetFOV,
                                            HostCall::CameraReleased,
                                            HostCall::ReplayReleased,
                                            HostCall::CanvasReleased,
                                            HostCall::CanvasReleased};
// The frame ends after both clocks are read and before the camera is asked for. Playback off, a
// moment before the start or past the end, and a key without a finite pose all make this same
// sequence, so the clock advances in each of them.
const std::vector<HostCall> stopped = {
    HostCall::CanvasCopied,   HostCall::IsInReplay,           HostCall::GetGameEventAsReplay,
    HostCall::IsNull,         HostCall::GetReplayTimeElapsed, HostCall::GetSecondsElapsed,
    HostCall::ReplayReleased, HostCall::CanvasReleased,       HostCall::CanvasReleased};
// Outside a replay the frame ends right after the first question: no replay handle is obtained and
// neither clock is read, so the plug-in's clock stays where it was.
const std::vector<HostCall> outside = {HostCall::CanvasCopied, HostCall::IsInReplay,
                                       HostCall::CanvasReleased, HostCall::CanvasReleased};
// A null replay is found by the test right after it is obtained, before either clock is read. The
// handle is still released, ahead of the canvas.
const std::vector<HostCall> nullReplay = {HostCall::CanvasCopied,         HostCall::IsInReplay,
                                          HostCall::GetGameEventAsReplay, HostCall::IsNull,
                                          HostCall::ReplayReleased,       HostCall::CanvasReleased,
                                          HostCall::CanvasReleased};
// By the time the camera turns out to be null, both clocks have been read, so the plug-in's clock
// has moved on although no pose is set. Release runs in reverse order of obtaining: camera,
// replay, canvas.
const std::vector<HostCall> nullCamera = {HostCall::CanvasCopied,
                                          HostCall::IsInReplay,
                                          HostCall::GetGameEventAsReplay,
                                          HostCall::IsNull,
                                          HostCall::GetReplayTimeElapsed,
                                          HostCall::GetSecondsElapsed,
                                          HostCall::GetCamera,
                                          HostCall::IsNull,
                                          HostCall::CameraReleased,
                                          HostCall::ReplayReleased,
                                          HostCall::CanvasReleased,
                                          HostCall::CanvasReleased};

// Names, so that a difference reads as calls.
std::vector<std::string> callNames(const std::vector<HostCall>& calls) {
    std::vector<std::string> names;
    for (HostCall call : calls) {
        names.push_back(hostsim::hostCallName(call));
    }
    return names;
}

// Compares the full recorded sequence of a single frame, so an added, dropped or reordered host
// call fails even when the camera ends up right. Someone who changes the plug-in's per-frame calls
// has to change the lists above with it.
TEST(PlaybackTest, HostCallsOfOneFrameInOrder) {
    struct Case {
        const char* guards;
        bool inReplay;
        bool activated;
        float clock;
        // Refers to one of the lists at namespace scope, which outlive the table; a temporary list
        // would not be a fit for this field.
        const std::vector<HostCall>& calls;
        // The default lets rows leave the state out; one row names another state, in which the
        // frame logs a line where it would otherwise ask for the focus actor.
        const char* cameraState = hostsim::freeCameraState;
    };
    const Case cases[] = {
        {"a frame that sets the camera", true, true, 0.5f, full},
        {"the camera in a state that places itself", true, true, 0.5f, placedByGame,
         "CameraState_ReplayAutoCam_TA"},
        {"outside a replay", false, true, 0.5f, outside},
        {"playback off", true, false, 0.5f, stopped},
        {"before the start", true, true, -0.5f, stopped},
        {"past the end", true, true, 5.0f, stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // A new plug-in per row also matters for the logged line, which belongs to the first sight
        // of a camera state: a plug-in that had already met the state would make a different
        // sequence.
        PluginFixture fixture;
        fixture.plugin->frames = keysAt({0, 1});
        fixture.plugin->activated = c.activated;
        fixture.game.setCameraState(c.cameraState);
        if (c.inReplay) {
            fixture.game.startReplay();
        }
        fixture.game.overrideClocks(0.0f, c.clock);
        // Recording starts after the setup, so the list holds the calls of the one frame rendered
        // next.
        fixture.game.recordCalls(true);
        fixture.game.renderFrame();
        EXPECT_EQ(callNames(fixture.game.calls()), callNames(c.calls));
    }
}

// Hands out a null replay, a null camera or both for one frame and expects the frame to end early,
// with its handles released, no fault noted and the camera untouched. The clock tells where it
// ended: 0 if the replay was null, the replay time if the frame got past that check.
TEST(PlaybackTest, NullHandleEndsTheFrameAsAStopDoes) {
    struct Case {
        const char* guards;
        std::vector<Handle> nullHandles;
        bool activated;
        float clock;
        const std::vector<HostCall>& calls;
        float animationTime;  // where the plug-in's clock stands after the frame
    };
    const Case cases[] = {
        {"a null replay: nothing read, the clock stands",
         {Handle::Replay},
         true,
         0.5f,
         nullReplay,
         0.0f},
        {"a null replay with playback off", {Handle::Replay}, false, 0.5f, nullReplay, 0.0f},
        {"a null camera on a frame that would set it: the clock runs",
         {Handle::Camera},
         true,
         0.5f,
         nullCamera,
         0.5f},
        {"a null camera with playback off is never obtained",
         {Handle::Camera},
         false,
         0.5f,
         stopped,
         0.5f},
        {"a null camera before the start is never obtained",
         {Handle::Camera},
         true,
         -0.5f,
         stopped,
         -0.5f},
        {"both null: the replay ends the frame first",
         {Handle::Replay, Handle::Camera},
         true,
         0.5f,
         nullReplay,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        fixture.plugin->frames = keysAt({0, 1});
        fixture.plugin->activated = c.activated;
        const hostsim::CameraState untouched{{7.0f, 8.0f, 9.0f}, {1, 2, 3}, 33.0f};
        fixture.game.camera() = untouched;
        fixture.game.startReplay();
        fixture.game.overrideClocks(0.0f, c.clock);
        for (Handle handle : c.nullHandles) {
            // The count is in handles given out, not in frames; one is enough here because a frame
            // asks for each kind at most once.
            fixture.game.handOutNull(handle, 1);
        }
        fixture.game.recordCalls(true);
        fixture.game.renderFrame();

        EXPECT_EQ(callNames(fixture.game.calls()), callNames(c.calls));
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the faults themselves.
        EXPECT_EQ(fixture.game.faults(), std::vector<std::string>{});
        EXPECT_FALSE(fixture.game.cameraSetThisFrame());
        EXPECT_EQ(fixture.game.camera().location.X, untouched.location.X);
        EXPECT_EQ(fixture.game.camera().fov, untouched.fov);
        EXPECT_EQ(fixture.plugin->animationTime, c.animationTime);
    }
}

// Frames 0 to 29 of a replay at 60 frames a second, the handle null on
// frames 10 to 14: what the game saw on each frame.
std::vector<hostsim::FrameRecord> playWithNullStretch(std::optional<Handle> handle) {
    PluginFixture fixture;
    for (int i = 0; i < 60; ++i) {
        // Each key has its own x, equal to its index, so a pose off by one key shows up as a
        // different location. The last key is at 59/60 s, beyond the half second that is played,
        // so playback never reaches its end.
        fixture.plugin->frames.push_back(key(static_cast<float>(i) / 60.0f, static_cast<float>(i)));
    }
    fixture.plugin->activated = true;
    std::vector<hostsim::FrameRecord> seen;
    fixture.game.setFrameObserver(
        [&](const hostsim::FrameRecord& record) { seen.push_back(record); });
    fixture.game.startReplay();
    fixture.game.renderFrames(10);
    if (handle) {
        // Five nulls cover exactly five frames because each of these frames asks for the handle
        // once. That relies on a key being due on each of them, since a stopped frame would not
        // ask for the camera.
        fixture.game.handOutNull(*handle, 5);
    }
    fixture.game.renderFrames(20);
    EXPECT_EQ(fixture.game.faults(), std::vector<std::string>{});
    return seen;
}

TEST(PlaybackTest, PlaybackGoesOnAfterAStretchOfNullHandles) {
    const std::vector<hostsim::FrameRecord> reference = playWithNullStretch(std::nullopt);
    // The reference run is indexed by frame below, so its length has to be certain first; an
    // ASSERT ends the test here instead of reading past the end.
    ASSERT_EQ(reference.size(), 30u);
    for (Handle handle : {Handle::Replay, Handle::Camera}) {
        SCOPED_TRACE(handle == Handle::Replay ? "null replay" : "null camera");
        const std::vector<hostsim::FrameRecord> seen = playWithNullStretch(handle);
        ASSERT_EQ(seen.size(), 30u);
        for (std::size_t frame = 0; frame < seen.size(); ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            bool inStretch = frame >= 10 && frame < 15;
            EXPECT_EQ(seen[frame].cameraSet, !inStretch);
            // The stretch ends on a step of the replay's time, where the
            // plug-in's clock re-anchors: every pose after it is the one it
            // would have been.
            if (!inStretch) {
                EXPECT_EQ(seen[frame].camera.location.X, reference[frame].camera.location.X);
            }
        }
    }
}

// A key whose pose is not finite never reaches the camera: that frame ends
// as a stop does (the camera is not even asked for), the camera keeps what
// the key before it set, and the key after it is set as usual.
TEST(PlaybackTest, AKeyWhosePoseIsNotFiniteLeavesTheCameraAsItIs) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* guards;
        CameraFrame key;  // at time 1
    };
    const CameraFrame good{1.0f, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, 1.0f};
    // Applies one change to a copy of the good key, which itself stays as it is. What makes a
    // row's pose non-finite is therefore just what its lambda sets, and the good key can still
    // serve as the neighbour before and after.
    auto with = [&](auto change) {
        CameraFrame key = good;
        change(key);
        return key;
    };
    // Most rows put an infinity or a NaN straight into one field. Others are finite as stored and
    // leave the float range in the conversion: y = 1e37 at scale 100 is 1e39, above the largest
    // float of about 3.4e38.
    const Case cases[] = {
        {"location x infinite", with([](CameraFrame& k) { k.location[0] = inf; })},
        {"location y NaN", with([](CameraFrame& k) { k.location[1] = nan; })},
        {"location z negative infinite", with([](CameraFrame& k) { k.location[2] = -inf; })},
        {"rotation w infinite", with([](CameraFrame& k) { k.rotation[0] = inf; })},
        {"rotation x NaN", with([](CameraFrame& k) { k.rotation[1] = nan; })},
        {"rotation y negative infinite", with([](CameraFrame& k) { k.rotation[2] = -inf; })},
        {"rotation z NaN", with([](CameraFrame& k) { k.rotation[3] = nan; })},
        {"fov infinite", with([](CameraFrame& k) { k.fov = inf; })},
        {"fov NaN", with([](CameraFrame& k) { k.fov = nan; })},
        {"a zero quaternion: every angle NaN", with([](CameraFrame& k) {
             k.rotation[0] = k.rotation[1] = k.rotation[2] = k.rotation[3] = 0.0f;
         })},
        {"a finite location that the scale takes past the float range",
         with([](CameraFrame& k) { k.location[1] = 1e37f; })},
        {"a finite fov past the float range in degrees",
         with([](CameraFrame& k) { k.fov = 1e37f; })},
        {"the example of a 1e39 location and a zero rotation", with([](CameraFrame& k) {
             k.location[0] = inf;
             k.rotation[0] = k.rotation[1] = k.rotation[2] = k.rotation[3] = 0.0f;
         })},
    };
    // Each frame makes the calls of one that sets no camera (stopped, above).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // Checks the row itself first: if the conversion gave a finite pose, the frames below
        // would be testing an ordinary key.
        ASSERT_FALSE(posemath::isFinitePose(keyToCameraPose(c.key, 100.0f, {0, 0, 0})));
        PluginFixture fixture;
        CameraFrame before = good;
        before.time = 0.0f;
        CameraFrame after = good;
        after.time = 2.0f;
        // A different x from the key at time 0, so that the final check can tell the third key's
        // pose from the first one still standing on the camera.
        after.location[0] = 5.0f;
        fixture.plugin->frames = {before, c.key, after};
        fixture.plugin->activated = true;

        renderAt(fixture, 0.5f);
        ASSERT_TRUE(fixture.game.cameraSetThisFrame());
        // A copy taken while the first key shows; the frame at 1.5 selects the key under test and
        // has to leave all seven values equal to these.
        const hostsim::CameraState shown = fixture.game.camera();

        fixture.game.recordCalls(true);
        renderAt(fixture, 1.5f);
        std::vector<std::string> names;
        for (HostCall call : fixture.game.calls()) {
            names.push_back(hostsim::hostCallName(call));
        }
        std::vector<std::string> expected;
        for (HostCall call : stopped) {
            expected.push_back(hostsim::hostCallName(call));
        }
        EXPECT_EQ(names, expected);
        EXPECT_FALSE(fixture.game.cameraSetThisFrame());
        const hostsim::CameraState& camera = fixture.game.camera();
        EXPECT_EQ(camera.location.X, shown.location.X);
        EXPECT_EQ(camera.location.Y, shown.location.Y);
        EXPECT_EQ(camera.location.Z, shown.location.Z);
        EXPECT_EQ(camera.rotation.Pitch, shown.rotation.Pitch);
        EXPECT_EQ(camera.rotation.Yaw, shown.rotation.Yaw);
        EXPECT_EQ(camera.rotation.Roll, shown.rotation.Roll);
        EXPECT_EQ(camera.fov, shown.fov);
        EXPECT_EQ(fixture.plugin->animationTime, 1.5f) << "the clock runs on";

        fixture.game.recordCalls(false);
        // 2.01 lies between the third key's time and the end of its hold at 2.05, so the frame
        // selects that key and must set it.
        renderAt(fixture, 2.01f);
        EXPECT_TRUE(fixture.game.cameraSetThisFrame()) << "the next key is set as usual";
        EXPECT_EQ(fixture.game.camera().location.X,
                  keyToCameraPose(after, 100.0f, {0, 0, 0}).location.X);
    }
}

// Counts allocations over 1200 frames of active playback. At 60 frames a second that is 20 s,
// while the keys run to 599 / 20 = 29.95 s, so the frames stay inside the animation.
TEST(PlaybackTest, FramesAllocateNothing) {
    PluginFixture fixture;
    for (int i = 0; i < 600; ++i) {
        fixture.plugin->frames.push_back(key(static_cast<float>(i) / 20.0f, 1.0f));
    }
    fixture.plugin->activated = true;
    fixture.game.startReplay();
    // Created after the keys are filled and the replay has started, so that setup is not counted.
    // Anything added inside the loop that allocates, such as a SCOPED_TRACE, would be counted
    // against the plug-in.
    AllocationCounter counter;
    for (int frame = 0; frame < 1200; ++frame) {
        fixture.game.renderFrame();
    }
    EXPECT_EQ(counter.count(), 0u);
    // Shows that the last frame was still setting the camera; a run that had stopped early could
    // reach a count of zero without doing the work.
    EXPECT_TRUE(fixture.game.cameraSetThisFrame());
}

}  // namespace
