/*
 * The tests drive a CaptureRecording with replay times as a viewer would cause them, then read
 * back its three linked lists: samples, cars and players. A sample points to its cars by firstCar
 * and carCount, and a car points to its player by index, so dropping samples must shorten the car
 * list with them. begin opens a sample or refuses it, and setBall and addCar fill the one last
 * opened. The last two tests check the free functions that turn a replay's record rate into a
 * sample limit and into the rate for the file.
 */
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptureRecording.h"

// The rules by which a capture keeps its samples: replay-time order whatever
// the viewer does, at most its maximum, each player one track.
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The location follows from x, so a test can tell by location[0] alone which call a stored pose
// came from.
CapturedPose at(float x) {
    return {{x, 2.0f * x, 3.0f}, {1, 2, 3}};
}

// Offers each time in turn, as the drawable does with each frame's replay
// time, taking a sample with a ball at x = time when one is wanted.
void offer(CaptureRecording& recording, const std::vector<float>& times) {
    for (float time : times) {
        // begin can still refuse a time that is wanted, as it does at the maximum. setBall takes
        // no time of its own, so it may run only once begin has opened the sample it is meant for.
        if (recording.wants(time) && recording.begin(time)) {
            recording.setBall(at(time));
        }
    }
}

// Fits only recordings filled by offer, which puts each ball at x = time. The check inside catches
// a sample that has a new time but still holds the pose of one it replaced.
std::vector<float> timesOf(const CaptureRecording& recording) {
    std::vector<float> times;
    for (const CaptureSample& sample : recording.samples()) {
        times.push_back(sample.time);
        EXPECT_EQ(sample.ball.location[0], sample.time) << "the ball sampled at that time";
    }
    return times;
}

TEST(CaptureRecordingTest, SamplesStayInReplayTimeOrderWhateverTheViewerDoes) {
    struct Case {
        const char* guards;
        std::vector<float> offered;  // the replay time on each frame
        std::vector<float> kept;
    };
    // A time at or before the last one drops the samples from that time on and is then added:
    // after 0, 1, 2, 3 a seek to 1.5 drops 2 and 3. A stretch played twice works the same way: 1
    // cuts back to 0, and 1, 2, 3, 4 follow afresh. The -inf case matters because, taken for a
    // seek back before the first sample, it would empty the recording; 0 and 1 must stay.
    const Case cases[] = {
        {"one sample per new replay time, not per frame", {0, 0, 0.5f, 0.5f, 1, 1}, {0, 0.5f, 1}},
        {"a pause shows the same time and adds nothing",
         {0, 0.5f, 0.5f, 0.5f, 0.5f, 1},
         {0, 0.5f, 1}},
        {"a seek back replaces what follows the new time", {0, 1, 2, 3, 1.5f}, {0, 1, 1.5f}},
        {"a seek back onto a sampled time takes it again", {0, 1, 2, 3, 1}, {0, 1}},
        {"a stretch played twice is kept once", {0, 1, 2, 3, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"a seek back before the first sample starts over", {1, 2, 3, 0.5f}, {0.5f}},
        {"a seek forward leaves a gap", {0, 1, 5, 6}, {0, 1, 5, 6}},
        {"a NaN time is never sampled", {0, nan, 1, nan}, {0, 1}},
        {"nor an infinite one", {0, inf, 1, -inf}, {0, 1}},
        {"times before 0 are replay times like any other", {-1, -0.5f, 0}, {-1, -0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // The maximum of 100 is far above the number of times in a case, so it plays no part here.
        CaptureRecording recording(100);
        offer(recording, c.offered);
        EXPECT_EQ(timesOf(recording), c.kept);
    }
}

TEST(CaptureRecordingTest, ASeekBackDropsTheCarsOfTheSamplesItReplaces) {
    CaptureRecording recording(100);
    for (float time : {0.0f, 1.0f, 2.0f}) {
        ASSERT_TRUE(recording.begin(time));
        recording.addCar("Marlowe", 0, at(time));
        recording.addCar("Tamsin", 1, at(-time));
    }
    // Three samples of two cars make six. Going back to 1.0 drops the last two samples with cars 2
    // to 5 and leaves the two cars at time 0.
    ASSERT_TRUE(recording.begin(1.0f));
    recording.addCar("Tamsin", 1, at(10.0f));
    ASSERT_EQ(recording.samples().size(), 2u);
    const CaptureSample& last = recording.samples().back();
    // The new sample's cars begin right behind the two that stayed. A start of 6 would mean the
    // dropped cars were still counted.
    EXPECT_EQ(last.firstCar, 2u);
    EXPECT_EQ(last.carCount, 1u);
    ASSERT_EQ(recording.cars().size(), 3u);
    EXPECT_EQ(recording.cars().back().pose.location[0], 10.0f);
    EXPECT_EQ(recording.players()[recording.cars().back().player].name, "Tamsin");
}

TEST(CaptureRecordingTest, EachPlayerIsOneTrackAndACarThatLeavesLeavesAGap) {
    CaptureRecording recording(100);
    ASSERT_TRUE(recording.begin(0.0f));
    recording.addCar("Ridge", 1, at(1.0f));
    recording.addCar("Quill", 0, at(2.0f));
    ASSERT_TRUE(recording.begin(0.5f));
    recording.addCar("Quill", 0, at(3.0f));  // Ridge demolished
    ASSERT_TRUE(recording.begin(1.0f));
    recording.addCar("Quill", 0, at(4.0f));
    recording.addCar("Ridge", 1, at(5.0f));  // back
    recording.addCar("Ridge", 0, at(6.0f));  // the same name in the other team is another player
    recording.addCar("Ridge", 1, at(7.0f));  // a second car of one player in one sample
    // A player is a name together with a team: Ridge in team 1, Quill in team 0 and Ridge in team
    // 0, numbered in the order first seen. Coming back gives Ridge no new entry.
    ASSERT_EQ(recording.players().size(), 3u);
    EXPECT_EQ(recording.players()[0].name, "Ridge");
    EXPECT_EQ(recording.players()[0].team, 1);
    EXPECT_EQ(recording.players()[2].team, 0);
    const CaptureRecording::Samples& samples = recording.samples();
    EXPECT_EQ(samples[1].carCount, 1u) << "no pose of Ridge while it was off the field";
    EXPECT_EQ(samples[2].carCount, 3u) << "the second car of one player is left out";
    // The first car of a player in a sample wins. This sample holds x = 4, 5 and 6, and 5 in the
    // middle shows that the later 7 neither replaced it nor was added.
    EXPECT_EQ(recording.cars()[samples[2].firstCar + 1].pose.location[0], 5.0f);
}

TEST(CaptureRecordingTest, PosesThatAreNotFiniteAreLeftOut) {
    CaptureRecording recording(100);
    ASSERT_TRUE(recording.begin(0.0f));
    // One bad coordinate is enough to leave out the whole pose. The sample itself stays, without
    // ball or cars.
    recording.setBall({{0.0f, nan, 0.0f}, {0, 0, 0}});
    recording.addCar("Quill", 0, {{inf, 0.0f, 0.0f}, {0, 0, 0}});
    EXPECT_FALSE(recording.samples().back().hasBall);
    EXPECT_EQ(recording.samples().back().carCount, 0u);
    // The pose is judged before the player is entered, so a rejected car takes up no place in the
    // table.
    EXPECT_TRUE(recording.players().empty());
}

TEST(CaptureRecordingTest, TheMaximumStopsNewSamplesButASeekBackStillReplaces) {
    CaptureRecording recording(3);
    offer(recording, {0, 1, 2});
    EXPECT_TRUE(recording.full());
    EXPECT_FALSE(recording.begin(3.0f));
    EXPECT_EQ(timesOf(recording), (std::vector<float>{0, 1, 2}));
    // Going back to 1.5 drops the sample at 2 before adding, so 0, 1, 1.5 is again three. A full
    // recording is therefore no reason to stop calling begin.
    EXPECT_TRUE(recording.begin(1.5f)) << "replacing the tail keeps within the maximum";
    EXPECT_EQ(recording.samples().size(), 3u);
}

TEST(CaptureRecordingTest, PlayersBeyondTheTablesSizeAreNotRecorded) {
    CaptureRecording recording(10);
    ASSERT_TRUE(recording.begin(0.0f));
    // The <= offers one name more than the table holds. That last player gets neither an entry nor
    // a car, and the ones before are untouched.
    for (std::size_t i = 0; i <= CaptureRecording::maxPlayers; ++i) {
        recording.addCar("player " + std::to_string(i), 0, at(1.0f));
    }
    EXPECT_EQ(recording.players().size(), CaptureRecording::maxPlayers);
    EXPECT_EQ(recording.samples().back().carCount, CaptureRecording::maxPlayers);
}

TEST(CaptureRecordingTest, TheLimitIsTwentyMinutesAtTheRecordRate) {
    struct Case {
        const char* guards;
        float recordFps;
        std::size_t limit;
    };
    // The limit is 1200 seconds times the rate: 30 gives 36000. The float 29.97f lies just below
    // 29.97, so the product is slightly under 35964 and must round up to reach it.
    const Case cases[] = {
        {"the game's 30 ticks a second", 30.0f, 36000},
        {"a faster replay", 60.0f, 72000},
        {"a fraction of a tick rounds up", 29.97f, 35964},
        {"the fastest taken", 120.0f, 144000},
        {"faster still counts as 120", 1000.0f, 144000},
        {"infinite counts as 120", inf, 144000},
        {"no rate counts as the game's", 0.0f, 36000},
        {"below one tick a second counts as the game's", 0.5f, 36000},
        {"NaN counts as the game's", nan, 36000},
        {"negative counts as the game's", -30.0f, 36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(captureSampleLimit(c.recordFps), c.limit);
    }
}

TEST(CaptureRecordingTest, TheFileGivesARecordRateFromOneTo120OrTheGames) {
    struct Case {
        const char* guards;
        float recordFps;
        float written;
    };
    // Here a rate above 120 falls back to 30, unlike in the sample limit, where 1000 and infinity
    // count as 120. A rate within the range passes through unchanged, hence the exact comparison.
    const Case cases[] = {
        {"the game's", 30.0f, 30.0f},
        {"the slowest taken", 1.0f, 1.0f},
        {"a fraction", 29.97f, 29.97f},
        {"the fastest taken", 120.0f, 120.0f},
        {"NaN", nan, 30.0f},
        {"infinite", inf, 30.0f},
        {"minus infinity", -inf, 30.0f},
        {"none", 0.0f, 30.0f},
        {"below one", 0.5f, 30.0f},
        {"absurdly fast", 1000.0f, 30.0f},
        {"the largest float", std::numeric_limits<float>::max(), 30.0f},
        {"negative", -30.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(captureRecordRate(c.recordFps), c.written);
    }
}

}  // namespace
