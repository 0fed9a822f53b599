/*
 * Runs the plug-in's setting commands as console lines against a simulated game and checks two
 * things: the lines printed, which run returns, and the plug-in's fields afterwards. An empty list
 * means the command said nothing. Each table row or listed line gets a fixture of its own, so no
 * setting carries over to the next. Where a wrong number of arguments must change nothing, the
 * field is given a value first and compared after the usage line.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PluginFixture.h"

namespace {

using Lines = std::vector<std::string>;
constexpr float infinity = std::numeric_limits<float>::infinity();

// Text that is no number is not an error here: the command stores 0 and prints nothing, so only
// the field shows what was read.
TEST(ControlCommandsTest, ScaleReadsTheLongestNumericPrefix) {
    struct Case {
        const char* line;
        float scale;
        const char* guards;
    };
    // Both overflow rows end at infinity by different routes: 1e39 fits a double but exceeds the
    // largest float, about 3.4e38, while 1e400 exceeds a double as well.
    const Case cases[] = {
        {"flycue_scale abc", 0.0f, "no number gives 0"},
        {"flycue_scale 1e3", 1000.0f, "exponent"},
        {"flycue_scale 2.5cm", 2.5f, "the rest of the word is ignored"},
        {"flycue_scale 0x10", 16.0f, "hexadecimal"},
        {"flycue_scale 0x1.8p1", 3.0f, "hexadecimal with a binary exponent"},
        {"flycue_scale 1e39", infinity, "beyond the float range"},
        {"flycue_scale -1e400", -infinity, "beyond the double range keeps its sign"},
        {"flycue_scale 1e-400", 0.0f, "below the double range"},
        {"flycue_scale \" +7.5\"", 7.5f, "leading white space and a plus"},
        {"flycue_scale -0", -0.0f, "negative zero"},
        {"flycue_scale INFinity", infinity, "the words in any letter case"},
        {"flycue_scale -", 0.0f, "a sign alone"},
        {"flycue_scale --5", 0.0f, "two signs"},
        {"flycue_scale 0.1", 0.1f, "the float nearest 0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        EXPECT_EQ(fixture.run(c.line), Lines{});
        float scale = fixture.plugin->animationScale;
        EXPECT_EQ(scale, c.scale);
        // 0.0 and -0.0 compare equal, so the check above cannot tell them apart; the sign bit can.
        EXPECT_EQ(std::signbit(scale), std::signbit(c.scale));
    }
    // NaN has its own check because it equals nothing, itself included, and would fail as a table
    // row.
    PluginFixture fixture;
    fixture.run("flycue_scale nan");
    EXPECT_TRUE(std::isnan(fixture.plugin->animationScale));
}

TEST(ControlCommandsTest, ScaleNeedsExactlyOneArgument) {
    for (const char* line : {"flycue_scale", "flycue_scale 2 3"}) {
        SCOPED_TRACE(line);
        PluginFixture fixture;
        // 42 appears in neither line, so a number stored before the arguments were counted would
        // show.
        fixture.plugin->animationScale = 42.0f;
        EXPECT_EQ(fixture.run(line), Lines{"Usage: flycue_scale <scale>"});
        EXPECT_EQ(fixture.plugin->animationScale, 42.0f);
    }
}

// Angles are read by a narrower rule than flycue_scale uses: "1e3" gives 1 and "0x10" gives 0
// here, while the scale reads 1000 and 16.
TEST(ControlCommandsTest, RotationReadsThreeIntegers) {
    struct Case {
        const char* line;
        Rotator rotation;
        const char* guards;
    };
    // Numbers beyond 32 bits stop at the nearest end of the range instead of wrapping. 70000 is
    // more than a full turn of 65536 and is still stored as typed.
    const Case cases[] = {
        {"flycue_rotation 3.9 -7 abc",
         {3, -7, 0},
         "digits up to the first non-digit; none gives 0"},
        {"flycue_rotation 1e3 +5 0x10", {1, 5, 0}, "base 10 only"},
        {"flycue_rotation 99999999999 -99999999999 70000",
         {2147483647, -2147483647 - 1, 70000},
         "saturates at the 32-bit range, no normalisation"},
        {"flycue_rotation -2147483648 2147483647 -16384",
         {-2147483647 - 1, 2147483647, -16384},
         "the range's own ends"},
        {"flycue_rotation \"  12\" \"\t-3\" +", {12, -3, 0}, "white space skipped; a sign alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SCOPED_TRACE(c.guards);
        PluginFixture fixture;
        EXPECT_EQ(fixture.run(c.line), Lines{});
        const posemath::Rotator& r = fixture.plugin->animationRotation;
        EXPECT_EQ(r.Pitch, c.rotation.Pitch);
        EXPECT_EQ(r.Yaw, c.rotation.Yaw);
        EXPECT_EQ(r.Roll, c.rotation.Roll);
    }
}

// Missing angles are not filled in with zeros: with only two given, all three stay as they were.
TEST(ControlCommandsTest, RotationNeedsExactlyThreeArguments) {
    for (const char* line :
         {"flycue_rotation 0 16384", "flycue_rotation", "flycue_rotation 1 2 3 4"}) {
        SCOPED_TRACE(line);
        PluginFixture fixture;
        fixture.plugin->animationRotation = {1, 2, 3};
        EXPECT_EQ(fixture.run(line), Lines{"Usage: flycue_rotation <pitch> <yaw> <roll>"});
        EXPECT_EQ(fixture.plugin->animationRotation.Pitch, 1);
        EXPECT_EQ(fixture.plugin->animationRotation.Yaw, 2);
        EXPECT_EQ(fixture.plugin->animationRotation.Roll, 3);
    }
}

// Without an argument the command takes the plug-in's current animation time; with one, the clock
// plays no part. The printed number has the console's float form, so 3 is shown as 3.0.
TEST(ControlCommandsTest, StartTimeIsLoggedAsStored) {
    struct Case {
        const char* line;
        float clock;
        float startTime;
        const char* logged;
    };
    // In the last row the clock stands at 5 but the result is 0: a word that is no number counts
    // as an argument of 0, not as a missing one.
    const Case cases[] = {
        {"flycue_start_time", 0.0f, 0.0f, "Start time: 0.0"},
        {"flycue_start_time", 7.25f, 7.25f, "Start time: 7.25"},
        {"flycue_start_time 12.5", 7.25f, 12.5f, "Start time: 12.5"},
        {"flycue_start_time 3", 0.0f, 3.0f, "Start time: 3.0"},
        {"flycue_start_time -2", 0.0f, -2.0f, "Start time: -2.0"},
        {"flycue_start_time 0.1", 0.0f, 0.1f, "Start time: 0.1"},
        {"flycue_start_time 1e39", 0.0f, infinity, "Start time: inf"},
        {"flycue_start_time soon", 5.0f, 0.0f, "Start time: 0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PluginFixture fixture;
        // The clock is set directly, without rendering a frame, so the expected time is exact.
        fixture.plugin->animationTime = c.clock;
        EXPECT_EQ(fixture.run(c.line), Lines{c.logged});
        EXPECT_EQ(fixture.plugin->startTime, c.startTime);
    }
}

TEST(ControlCommandsTest, StartTimeWithTwoArgumentsKeepsTheOldValue) {
    PluginFixture fixture;
    fixture.plugin->startTime = 4.0f;
    EXPECT_EQ(fixture.run("flycue_start_time 1 2"),
              Lines{"Usage: flycue_start_time [<start time>]"});
    EXPECT_EQ(fixture.plugin->startTime, 4.0f);
}

// Each command runs twice in a row to show that it sets a state and does not toggle it: a second
// flycue_activate leaves the plug-in active.
TEST(ControlCommandsTest, ActivateAndDeactivateIgnoreExtraWordsAndPrintNothing) {
    PluginFixture fixture;
    EXPECT_EQ(fixture.run("flycue_activate now please"), Lines{});
    EXPECT_TRUE(fixture.plugin->activated);
    EXPECT_EQ(fixture.run("flycue_activate"), Lines{});
    EXPECT_TRUE(fixture.plugin->activated);
    EXPECT_EQ(fixture.run("flycue_deactivate at once"), Lines{});
    EXPECT_FALSE(fixture.plugin->activated);
    EXPECT_EQ(fixture.run("flycue_deactivate"), Lines{});
    EXPECT_FALSE(fixture.plugin->activated);
}

}  // namespace
