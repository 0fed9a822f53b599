/*
 * Checks the wording, the clock and the camera axes behind the pictures one by one, then feeds the
 * same frames to a PathPlot and a ViewSheet and searches both SVG texts for one sentence. The
 * frame function builds the records for the clock test and the picture test. In the clock test the
 * order of the frames matters, because a result depends on the frames added before it.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ArenaModel.h"
#include "CameraAxes.h"
#include "CameraProblems.h"
#include "PathPlot.h"
#include "PictureClock.h"
#include "PictureLegend.h"
#include "SvgWriter.h"
#include "ViewSheet.h"

// What the path preview and the camera view both draw with, and that they
// say the same things in the same words.

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(DrawingToolkitTest, CameraProblemsInOneSentenceEach) {
    struct Case {
        const char* note;
        CameraProblem problem;
        float fov;
        const char* text;
    };
    // The field of view goes into the text only for fovNotDrawable; the other problems ignore it.
    // It is rounded to one decimal, so 200.04 reads 200.0, while NaN and infinity are written as
    // words.
    const Case cases[] = {
        {"nothing to say", CameraProblem::none, 90.0f, ""},
        {"the location", CameraProblem::locationNotFinite, 90.0f,
         "the camera's location is not finite"},
        {"a field of view to a tenth of a degree", CameraProblem::fovNotDrawable, 200.04f,
         "a field of view of 200.0 degrees cannot be drawn"},
        {"a NaN field of view", CameraProblem::fovNotDrawable, nan,
         "a field of view of nan degrees cannot be drawn"},
        {"an infinite one", CameraProblem::fovNotDrawable, -inf,
         "a field of view of -inf degrees cannot be drawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(cameraProblemText(c.problem, c.fov), c.text);
    }
}

TEST(DrawingToolkitTest, LegendValuesTheSessionNeverShowedAreUnknown) {
    EXPECT_EQ(orUnknown(""), "unknown");
    EXPECT_EQ(orUnknown("2.5"), "2.5");
    // An empty start time gives "unknown" without a unit; only a known value gets " s" after it.
    // In the next line the fourth member is the start time, so the order of PictureLegend's
    // members matters to this initialiser.
    EXPECT_EQ(startTimeText(PictureLegend{}), "unknown");
    EXPECT_EQ(startTimeText(PictureLegend{"", "", "", "-0.5", ""}), "-0.5 s");
}

TEST(DrawingToolkitTest, SecondsAsAFloatClockShowsThem) {
    EXPECT_EQ(secondsText(1.5f), "1.50 s");
    // Rounding to two decimals keeps the sign, so a small negative time reads -0.00. Infinity
    // shares NaN's wording, unlike in the field of view sentence.
    EXPECT_EQ(secondsText(-0.004f), "-0.00 s");
    EXPECT_EQ(secondsText(nan), "not a number");
    EXPECT_EQ(secondsText(inf), "not a number");
}

// Sets just the three members the clock needs. The rest keep their defaults, which the last test
// relies on: such a record counts as a frame on which the camera was not set.
hostsim::FrameRecord frame(bool inReplay, float replayTime, float secondsElapsed) {
    hostsim::FrameRecord record;
    record.inReplay = inReplay;
    record.replayTime = replayTime;
    record.secondsElapsed = secondsElapsed;
    return record;
}

// The second replay frame repeats replay time 5.0 while the seconds go from 100.0 to 100.5, so the
// clock gives 5.0 + 0.5 = 5.5. The last frame is outside a replay: its replay time 9.0 is ignored
// and 5.5 stays. These values are exact in binary, which allows comparing for equality.
TEST(DrawingToolkitTest, PictureClockRunsOnlyWhileAReplayIsShown) {
    PictureClock clock;
    clock.addFrame(frame(false, 3.0f, 50.0f));
    EXPECT_EQ(clock.animationTime(), 0.0f) << "outside a replay the plug-in's clock stands";
    clock.addFrame(frame(true, 5.0f, 100.0f));
    EXPECT_EQ(clock.animationTime(), 5.0f) << "a new replay time anchors the clock";
    clock.addFrame(frame(true, 5.0f, 100.5f));
    EXPECT_EQ(clock.animationTime(), 5.5f) << "between steps it runs on the server's seconds";
    clock.addFrame(frame(false, 9.0f, 101.0f));
    EXPECT_EQ(clock.animationTime(), 5.5f);
}

TEST(DrawingToolkitTest, CameraAxesAreAnUprightOrthonormalFrame) {
    // The rows include a pitch of 16384, a quarter turn that points the camera straight up, where
    // yaw and roll turn about the same line, and angles at the ends of the 32-bit range, many
    // turns away from zero.
    const Rotator rotations[] = {Rotator(0, 0, 0),
                                 Rotator(0, 16384, 0),
                                 Rotator(8192, 0, 0),
                                 Rotator(-3000, 21000, 9000),
                                 Rotator(16384, -5000, 30000),
                                 Rotator(INT32_MIN, INT32_MAX, -65536 * 7 + 11)};
    for (const Rotator& r : rotations) {
        SCOPED_TRACE(std::to_string(r.Pitch) + " " + std::to_string(r.Yaw) + " " +
                     std::to_string(r.Roll));
        CameraAxes a = cameraAxes(r);
        auto dot = [](GameDirection p, GameDirection q) {
            return p.x * q.x + p.y * q.y + p.z * q.z;
        };
        EXPECT_NEAR(dot(a.forward, a.forward), 1.0, 1e-12);
        EXPECT_NEAR(dot(a.right, a.right), 1.0, 1e-12);
        EXPECT_NEAR(dot(a.forward, a.right), 0.0, 1e-12);
        // forward x right = up, as +X x +Y = +Z.
        GameDirection f = a.forward, s = a.right;
        // The order of the product matters: a mirrored frame would give the opposite of up and
        // fail. As forward and right are unit vectors at right angles, matching their product also
        // proves up's length and direction.
        GameDirection cross{f.y * s.z - f.z * s.y, f.z * s.x - f.x * s.z, f.x * s.y - f.y * s.x};
        EXPECT_NEAR(cross.x, a.up.x, 1e-12);
        EXPECT_NEAR(cross.y, a.up.y, 1e-12);
        EXPECT_NEAR(cross.z, a.up.z, 1e-12);
    }
    GameDirection quarter = cameraAxes(Rotator(0, 16384, 0)).forward;
    // The cosine of a quarter turn computed in double may leave a tiny remainder, so x gets a
    // tolerance, while the sine is exactly 1.
    EXPECT_NEAR(quarter.x, 0.0, 1e-15);
    EXPECT_EQ(quarter.y, 1.0) << "a quarter turn of yaw looks along +Y";
}

TEST(DrawingToolkitTest, BothPicturesSayTheCameraWasNeverSetAlike) {
    std::string error;
    // A null arena comes with its reason in error, so the test stops here before the pointer is
    // dereferenced below.
    const ArenaModel* arena = standardArena(error);
    ASSERT_NE(arena, nullptr) << error;
    PathPlot plot;
    ViewSheet sheet(1.0, 16.0 / 9.0);
    // Seven frames, all without a camera, go to both pictures; the 7 in the sentence has to come
    // from their own counting, since the legend carries only the reason.
    for (std::uint64_t i = 0; i < 7; ++i) {
        hostsim::FrameRecord record = frame(true, 0.0f, static_cast<float>(i) / 60.0f);
        plot.addFrame(record, 0.0f, PictureLegend{});
        sheet.addFrame(record, 0.0f);
    }
    EXPECT_EQ(noCameraSetText(7),
              "The plug-in did not set the camera on any of the 7 rendered frames.");
    EXPECT_EQ(
        noCameraSetText(1, "no replay was playing"),
        "The plug-in did not set the camera on the one rendered frame: no replay was playing.");
    for (const char* reason : {"", "the plug-in was not activated (flycue_activate)"}) {
        SCOPED_TRACE(reason);
        PictureLegend legend;
        legend.cameraNotSet = reason;
        // The sentence is escaped as it is in the SVG, and the surrounding ">" and "</text>" make
        // it the whole content of a text element, so extra words before or after it in either
        // picture would fail.
        const std::string sentence = ">" + xmlText(noCameraSetText(7, reason)) + "</text>";
        EXPECT_NE(plot.svg(legend).find(sentence), std::string::npos);
        EXPECT_NE(sheet.svg(*arena, legend).find(sentence), std::string::npos);
    }
}

}  // namespace
