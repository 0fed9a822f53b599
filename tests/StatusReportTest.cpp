/*
 * Runs flycue_show in a plug-in fixture and compares the lines it prints, and the host calls
 * behind them, with expected lists. A report is six lines of plug-in state followed by four camera
 * lines, which give way to a single line when the camera handle is null. Most expectations start
 * from the default report and change only what the test has set, so a stray change in another line
 * fails as well.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleFormat.h"
#include "math/PoseMath.h"
#include "support/PluginFixture.h"

namespace {

using posemath::Quat;
using posemath::rotatorToQuat;

using Lines = std::vector<std::string>;
using hostsim::HostCall;

// Line order matters: tests below pick lines by index and split the list after the sixth. The
// comparison is on text, so the negative zero in the quaternion's Y is part of it; a conversion
// that lost the sign would print 0.0 and fail.
const Lines defaultReport = {
    "Activated: false",
    "Start time: 0.0",
    "Replay time: 0.0",
    "Animation frames: 0",
    "Animation scale: 100.0",
    "Animation rotation: Pitch=0, Yaw=0, Roll=0",
    "Camera FOV: 90.0",
    "Camera location: X=0.0, Y=0.0, Z=0.0",
    "Camera rotation: Pitch=0, Yaw=0, Roll=0",
    "Camera quat: W=1.0, X=0.0, Y=-0.0, Z=0.0",
};

TEST(StatusReportTest, DefaultReportIgnoresExtraWords) {
    for (const char* line : {"flycue_show", "flycue_show now please", "flycue_show \"\""}) {
        SCOPED_TRACE(line);
        PluginFixture fixture;
        EXPECT_EQ(fixture.run(line), defaultReport);
    }
}

TEST(StatusReportTest, PluginLinesFollowTheState) {
    struct Case {
        const char* command;
        // Zero-based index into defaultReport: flycue_scale changes index 4, the fifth line.
        std::size_t line;
        const char* expected;
        const char* guards;
    };
    const Case cases[] = {
        {"flycue_activate", 0, "Activated: true", "bool"},
        {"flycue_start_time -2.5", 1, "Start time: -2.5", "start time"},
        {"flycue_scale 0.1", 4, "Animation scale: 0.1", "the float's own shortest digits"},
        {"flycue_scale 3", 4, "Animation scale: 3.0", "an integral float keeps .0"},
        {"flycue_scale 1e20", 4, "Animation scale: 1e+20", "exponent notation"},
        {"flycue_rotation 0 -16384 70000", 5, "Animation rotation: Pitch=0, Yaw=-16384, Roll=70000",
         "no normalisation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // A new fixture for each case, so that one command's setting does not show up in the next
        // report.
        PluginFixture fixture;
        fixture.run(c.command);
        Lines expected = defaultReport;
        expected[c.line] = c.expected;
        EXPECT_EQ(fixture.run("flycue_show"), expected);
    }
}

TEST(StatusReportTest, ReadsClockAndFramesAsTheyStand) {
    PluginFixture fixture;
    // Sets the plug-in's fields directly, without a load or a replay. 12.75 is exact in binary,
    // and only the number of frames matters here, not their content.
    fixture.plugin->animationTime = 12.75f;
    fixture.plugin->frames.resize(250);
    fixture.game.renderFrames(3);  // outside a replay the clock stays where it was
    Lines report = fixture.run("flycue_show");
    // Stops the test on a short report, since the indexing below would read past its end.
    ASSERT_EQ(report.size(), 10u);
    EXPECT_EQ(report[2], "Replay time: 12.75");
    EXPECT_EQ(report[3], "Animation frames: 250");
}

TEST(StatusReportTest, CameraLinesShowTheHostsPose) {
    PluginFixture fixture;
    // 70000 is more than a full turn of 65536 units, so a report that wrapped angles would print
    // 4464 instead.
    Rotator rotation{-3000, 70000, -123};
    fixture.game.camera() = {{-1.5f, 1e20f, 0.1f}, rotation, 57.295776f};
    Lines report = fixture.run("flycue_show");
    ASSERT_EQ(report.size(), 10u);
    EXPECT_EQ(report[6], "Camera FOV: 57.295776");
    EXPECT_EQ(report[7], "Camera location: X=-1.5, Y=1e+20, Z=0.1");
    EXPECT_EQ(report[8], "Camera rotation: Pitch=-3000, Yaw=70000, Roll=-123");
    // The quaternion's own bits are PoseMathTest's; here: W first, then X, Y, Z.
    Quat q = rotatorToQuat({rotation.Pitch, rotation.Yaw, rotation.Roll});
    // Built with consoleFloat and rotatorToQuat, so this line checks which component goes where,
    // not the arithmetic.
    EXPECT_EQ(report[9], "Camera quat: W=" + consoleFloat(q.W) + ", X=" + consoleFloat(q.X) +
                             ", Y=" + consoleFloat(q.Y) + ", Z=" + consoleFloat(q.Z));
    EXPECT_EQ(fixture.game.camera().rotation.Yaw, 70000) << "the report changes nothing";
}

TEST(StatusReportTest, HostCallOrder) {
    PluginFixture fixture;
    // Switched on after the fixture is built, so calls made while setting up stay out of the list.
    fixture.game.recordCalls(true);
    fixture.run("flycue_show");
    // GetRotation appears once although two lines need it: the rotation and the quaternion come
    // from the same read. The ten Log entries are the ten lines, and the camera is held until the
    // last is out.
    const std::vector<HostCall> expected = {
        HostCall::GetCamera,
        HostCall::IsNull,
        HostCall::GetLocation,
        HostCall::GetRotation,  // before line 1
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::GetFOV,  // only after line 6
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::Log,
        HostCall::CameraReleased,
    };
    EXPECT_EQ(fixture.game.calls(), expected);
}

TEST(StatusReportTest, NullHandlesAtEachStep) {
    // The six plug-in lines and the line for the missing camera make seven, matching the seven Log
    // entries in noCameraCalls.
    Lines noCamera(defaultReport.begin(), defaultReport.begin() + 6);
    noCamera.push_back("Camera: none");
    const std::vector<HostCall> cameraCalls = {
        HostCall::GetCamera, HostCall::IsNull, HostCall::GetLocation, HostCall::GetRotation,
        HostCall::Log,       HostCall::Log,    HostCall::Log,         HostCall::Log,
        HostCall::Log,       HostCall::Log,    HostCall::GetFOV,      HostCall::Log,
        HostCall::Log,       HostCall::Log,    HostCall::Log,         HostCall::CameraReleased};
    // After IsNull says the handle is null, no getter is called on it, but the wrapper is still
    // released.
    const std::vector<HostCall> noCameraCalls = {
        HostCall::GetCamera, HostCall::IsNull,        HostCall::Log, HostCall::Log,
        HostCall::Log,       HostCall::Log,           HostCall::Log, HostCall::Log,
        HostCall::Log,       HostCall::CameraReleased};
    struct Case {
        const char* guards;
        std::vector<hostsim::Handle> nullHandles;
        // References, so the lists they name must outlive the cases; all are declared before them
        // or at namespace scope.
        const Lines& report;
        const std::vector<HostCall>& calls;
    };
    const Case cases[] = {
        {"no null handle", {}, defaultReport, cameraCalls},
        {"a null replay: the report takes none",
         {hostsim::Handle::Replay},
         defaultReport,
         cameraCalls},
        {"a null camera: the plug-in's lines, then one line for the camera",
         {hostsim::Handle::Camera},
         noCamera,
         noCameraCalls},
        {"both null", {hostsim::Handle::Replay, hostsim::Handle::Camera}, noCamera, noCameraCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        for (hostsim::Handle handle : c.nullHandles) {
            // One frame is enough, as the report runs before the next frame is rendered.
            fixture.game.handOutNull(handle, 1);
        }
        fixture.game.recordCalls(true);
        EXPECT_EQ(fixture.run("flycue_show"), c.report);
        EXPECT_EQ(fixture.game.calls(), c.calls);
        // A getter called through the null camera would be recorded here, even if the printed
        // lines came out right.
        EXPECT_EQ(fixture.game.faults(), std::vector<std::string>{});
    }
}

// The camera is fetched anew for each report, so a null handle in one leaves no trace in the next:
// rendering a frame ends the stretch and the full report returns.
TEST(StatusReportTest, CameraLinesReturnWithTheCamera) {
    PluginFixture fixture;
    fixture.game.handOutNull(hostsim::Handle::Camera, 1);
    EXPECT_EQ(fixture.run("flycue_show").back(), "Camera: none");
    fixture.game.renderFrame();
    EXPECT_EQ(fixture.run("flycue_show"), defaultReport);
}

}  // namespace
