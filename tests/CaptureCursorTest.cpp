#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptureCursor.h"
#include "CaptureFile.h"

// Which frames a capture samples: none on the first after a start, a seek,
// a frame without the replay, or a time that is not finite.
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float lost = -12345.0f;  // in a case: a frame without the replay

// One letter per frame: s sample, . settle, - none.
std::string framesOf(const std::vector<float>& times) {
    CaptureCursor cursor;
    std::string frames;
    for (float time : times) {
        if (time == lost) {
            cursor.lose();
            frames += ' ';
            continue;
        }
        switch (cursor.next(time)) {
            case CaptureFrame::none:
                frames += '-';
                break;
            case CaptureFrame::settle:
                frames += '.';
                break;
            case CaptureFrame::sample:
                frames += 's';
                break;
        }
    }
    return frames;
}

TEST(CaptureCursorTest, OnlyAStepOfTheReplayAfterAFirstFrameIsSampled) {
    const float tick = 1.0f / 30.0f;
    const float gap = captureSegmentGap;
    struct Case {
        const char* guards;
        std::vector<float> times;  // each frame's replay time
        const char* frames;
    };
    const Case cases[] = {
        {"the first frame settles, each tick after it samples", {0, tick, tick, 2 * tick}, ".s-s"},
        {"a pause shows one time and takes nothing", {1, 1, 1, 1 + tick, 1 + tick}, ".--s-"},
        {"a seek back settles again", {2, 2 + tick, 1, 1 + tick}, ".s.s"},
        {"a seek forward past the gap settles again", {0, tick, tick + gap + 0.01f, 0.5f}, ".s.s"},
        {"a step up to the gap is a step (a slow frame)", {0, gap}, ".s"},
        {"a frame without the replay settles again", {0, tick, lost, 2 * tick, 3 * tick}, ".s .s"},
        {"an infinite time takes nothing and settles again after",
         {0, tick, inf, inf, 2 * tick, 3 * tick},
         ".s--.s"},
        {"NaN too", {0, nan, tick, 2 * tick}, ".-.s"},
        {"minus infinity too", {-inf, 0, tick}, "-.s"},
        {"times before 0 are replay times like any other", {-1, -1 + tick}, ".s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(framesOf(c.times), c.frames);
    }
}

}  // namespace
