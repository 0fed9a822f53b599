#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeySelection.h"
#include "LoadPipeline.h"
#include "support/FloatBits.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::vector<CameraFrame> keysAt(const std::vector<float>& times) {
    std::vector<CameraFrame> keys;
    for (float time : times) {
        keys.push_back({time, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f});
    }
    return keys;
}

// The greatest key time as one pass in list order finds it, from -1.0.
float onePassMaxTime(const std::vector<CameraFrame>& keys) {
    float maxTime = -1.0f;
    for (const CameraFrame& key : keys) {
        if (key.time > maxTime) {
            maxTime = key.time;
        }
    }
    return maxTime;
}

// The rule as one pass in list order, each step as the plug-in states it:
// the lanes of selectKey, and its search of an ascending list, must agree
// with it for every input.
std::optional<std::size_t> onePass(const std::vector<CameraFrame>& keys, float t) {
    if (0.0f > t) {
        return std::nullopt;
    }
    float maxTime = -1.0f;
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        float time = keys[i].time;
        if (time > maxTime) {
            maxTime = time;
        }
        bool eligible = !(time > t);
        if (eligible && (!selected || time > keys[*selected].time)) {
            selected = i;
        }
    }
    if (static_cast<double>(t) > static_cast<double>(maxTime) + 0.05) {
        return std::nullopt;
    }
    return selected;
}

struct SelectionCase {
    const char* guards;
    std::vector<float> times;
    float t;
    std::optional<std::size_t> shown;
};

TEST(KeySelectionTest, LanesKeepTheRuleOfOnePass) {
    // Lists longer than a lane round put the deciding keys in different
    // lanes and in the remainder after the last full round.
    const SelectionCase cases[] = {
        {"the winner in the second lane", {0, 1, 5, 2, 3, 4}, 4.5f, 5},
        {"the winner in the remainder", {0, 1, 2, 3, 4, 1, 4.5f}, 4.52f, 6},
        {"equal times in two lanes: the earlier key", {0, 3, 1, 2, 3, 3}, 3.0f, 1},
        {"equal times, the later in a lower lane", {0, 1, 2, 3, 0, 3, 2}, 3.0f, 3},
        {"0.0 and -0.0 are equal: the first wins", {-1, -0.0f, 0, 0, 0, 0.0f}, 0.0f, 1},
        {"a NaN first eligible key holds for good", {5, nan, 1, 2, 3, 4, 4.5f}, 4.52f, 1},
        {"a NaN later never displaces", {1, 2, nan, nan, nan, 0}, 2.0f, 1},
        {"a NaN does not raise the end", {0, 1, nan, nan, nan, nan}, 1.06f, std::nullopt},
        {"keys after t stay out in every lane", {0, 9, 9, 9, 9, 9, 9, 9, 9}, 1.0f, 0},
        {"the first eligible key is the last", {9, 9, 9, 9, 9, 9, 1}, 1.0f, 6},
        {"a NaN t: every key eligible, the greatest shows", {0, 3, 1, 2}, nan, 1},
        {"-inf is eligible and a selection", {-inf, 9}, 0.0f, 0},
        {"the end is the greatest time, in any lane", {0, 1, 1, 1, 2}, 2.04f, 4},
        {"past the greatest time", {0, 1, 1, 1, 2}, 2.06f, std::nullopt},
        {"before 0 nothing shows", {-5, -3, -1}, -0.5f, std::nullopt},
        {"an empty list", {}, 0.0f, std::nullopt},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.guards);
        std::vector<CameraFrame> keys = keysAt(c.times);
        EXPECT_EQ(selectKey(keys, c.t), c.shown);
        EXPECT_EQ(onePass(keys, c.t), c.shown) << "the row itself keeps the rule";
    }
}

TEST(KeySelectionTest, AgreesWithOnePassOnGeneratedLists) {
    // Times from a small set, so that equal times, signed zeros, NaNs and
    // infinities meet in every lane and every order.
    const float values[] = {nan, -inf, -1.0f, -0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 2.0f, 2.04f, inf};
    const float moments[] = {nan, -0.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 2.06f, inf};
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
    for (std::size_t length = 0; length <= 24; ++length) {
        for (int round = 0; round < 200; ++round) {
            std::vector<float> times;
            for (std::size_t i = 0; i < length; ++i) {
                times.push_back(values[pick(random)]);
            }
            std::vector<CameraFrame> keys = keysAt(times);
            for (float t : moments) {
                std::optional<std::size_t> expected = onePass(keys, t);
                std::optional<std::size_t> actual = selectKey(keys, t);
                if (actual != expected) {
                    ADD_FAILURE() << "length " << length << ", round " << round << ", t " << t;
                    return;
                }
            }
        }
    }
}

TEST(KeySelectionTest, EndTestIsInDouble) {
    struct Case {
        const char* guards;
        float t;
        float maxTime;
        bool past;
    };
    const Case cases[] = {
        {"at the greatest time", 2.0f, 2.0f, false},
        {"just within 0.05 s", 2.0499999f, 2.0f, false},
        {"beyond 0.05 s", 2.0500002f, 2.0f, true},
        // In float, 1e6 + 0.05 rounds back to 1e6; in double it does not.
        {"the float sum would round the hold away", 1000000.0625f, 1000000.0f, true},
        {"1e6 exactly holds", 1000000.0f, 1000000.0f, false},
        {"no key time: -1.0, so any t >= 0 is past", 0.0f, -1.0f, true},
        {"a NaN t is never past", nan, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(isPastTheEnd(c.t, c.maxTime), c.past);
    }
}

// The moments at which a list's selection can change: on every key's time,
// the float just before it and the one just after, and the moments no key
// decides (NaN, the zeros, the ends of the line).
std::vector<float> momentsAround(const std::vector<CameraFrame>& keys) {
    std::vector<float> moments = {nan, -0.0f, 0.0f, -1.0f, inf, -inf, 0.05f};
    for (const CameraFrame& key : keys) {
        moments.push_back(key.time);
        moments.push_back(std::nextafter(key.time, -inf));
        moments.push_back(std::nextafter(key.time, inf));
    }
    return moments;
}

// Whether the search of the list's timeline picks what the pass picks at
// every such moment, and the timeline's end is the pass's, bit for bit.
testing::AssertionResult searchAgrees(const std::vector<CameraFrame>& keys) {
    KeyTimeline timeline = keyTimeline(keys);
    if (bitsOf(timeline.maxTime) != bitsOf(onePassMaxTime(keys))) {
        return testing::AssertionFailure()
               << "greatest time " << timeline.maxTime << ", one pass " << onePassMaxTime(keys);
    }
    for (float t : momentsAround(keys)) {
        std::optional<std::size_t> expected = onePass(keys, t);
        std::optional<std::size_t> searched = selectKey(keys, timeline, t);
        if (searched != expected) {
            return testing::AssertionFailure()
                   << "at t " << t << " (bits " << bitsOf(t) << ") the "
                   << (timeline.ascending ? "search" : "scan") << " gives "
                   << (searched ? std::to_string(*searched) : "none") << ", one pass "
                   << (expected ? std::to_string(*expected) : "none");
        }
    }
    return testing::AssertionSuccess();
}

TEST(KeySelectionTest, TheTimelineSaysWhetherTheTimesNeverDecrease) {
    struct Case {
        const char* guards;
        std::vector<float> times;
        bool ascending;
    };
    const Case cases[] = {
        {"no keys", {}, true},
        {"one key", {3}, true},
        {"equal times", {1, 1, 1}, true},
        {"the zeros are equal either way round", {0.0f, -0.0f, 0.0f}, true},
        {"from -inf to inf", {-inf, -1, 0, inf, inf}, true},
        {"one step back", {0, 2, 1}, false},
        {"a NaN first", {nan, 1}, false},
        {"a NaN last", {0, 1, nan}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        std::vector<CameraFrame> keys = keysAt(c.times);
        EXPECT_EQ(keyTimeline(keys).ascending, c.ascending);
        EXPECT_TRUE(searchAgrees(keys));
    }
}

// Every animation file of the corpus and of the loader fuzzer's seeds that
// loads, as the module loads it.
TEST(KeySelectionTest, TheSearchAgreesWithOnePassOnBothCorpora) {
    std::size_t lists = 0;
    std::size_t ascending = 0;
    for (const char* folder : {FLYCUE_ANIMATION_CORPUS_DIR, FLYCUE_LOAD_SEEDS_DIR}) {
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            LoadResult loaded = loadAnimationFile(std::nullopt, item.path().string());
            if (loaded.error) {
                continue;
            }
            SCOPED_TRACE(item.path().string());
            EXPECT_TRUE(searchAgrees(loaded.frames));
            ++lists;
            ascending += keyTimeline(loaded.frames).ascending ? 1u : 0u;
        }
    }
    // Both kinds of list are among them, so both ways are compared.
    EXPECT_GT(ascending, 10u);
    EXPECT_GT(lists - ascending, 0u);
}

TEST(KeySelectionTest, TheSearchAgreesWithOnePassOnGeneratedLists) {
    // Sorted lists of times from a small set, so that runs of equal times,
    // signed zeros, negative times and infinities meet; some then get a NaN
    // or a step back, which the scan must take.
    const float values[] = {-inf, -3.0f, -1.0f, -0.0f, 0.0f,  0.0f, 0.5f,
                            1.0f, 1.0f,  1.0f,  2.0f,  2.04f, 1e6f, inf};
    std::mt19937 random(36000);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
    std::size_t ascending = 0;
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 60; ++round) {
            std::vector<float> times;
            for (std::size_t i = 0; i < length; ++i) {
                times.push_back(values[pick(random)]);
            }
            std::sort(times.begin(), times.end());
            if (length > 1 && round % 4 == 1) {
                times[random() % length] = nan;
            } else if (length > 1 && round % 4 == 2) {
                std::swap(times[random() % length], times[random() % length]);
            }
            std::vector<CameraFrame> keys = keysAt(times);
            ascending += keyTimeline(keys).ascending ? 1u : 0u;
            ASSERT_TRUE(searchAgrees(keys)) << "length " << length << ", round " << round;
        }
    }
    EXPECT_GT(ascending, 1000u);
}

}  // namespace
