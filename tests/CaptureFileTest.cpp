/*
 * The tests fill a CaptureRecording in memory, hand it to writeCaptureFile with a PieceSink that
 * keeps each piece of text, and check the joined text, mostly after parsing it back as JSON. A
 * recording is filled one sample at a time: begin opens the sample at a replay time, and setBall
 * and addCar then add to that sample, so their order matters. One test compares the text byte for
 * byte with a stored file, and another lets the sink fail midway to see the writing stop.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CaptureFile.h"
#include "CaptureRecording.h"
#include "FileWriting.h"
#include "support/TempFolder.h"

// The capture file's text: what a reader gets back, its segments, its
// streaming.
namespace {

using nlohmann::json;

// Keeps every piece it is given.
class PieceSink final : public filelayer::TextSink {
public:
    // The piece is kept before failure is decided, so a refused piece is counted too. With
    // failAfter at 2 the first call gives true (1 < 2) and the second false (2 < 2), with both
    // pieces in the list.
    bool write(std::string_view bytes) override {
        pieces.emplace_back(bytes);
        return !failAfter || pieces.size() < *failAfter;
    }
    // Joins the pieces in the order they came, so that the checks on the content do not depend on
    // where the writer cuts its text.
    std::string text() const {
        std::string all;
        for (const std::string& piece : pieces) {
            all += piece;
        }
        return all;
    }

    // Owned copies: a view passed to write need not outlive that call.
    std::vector<std::string> pieces;
    // Left unset, no write ever fails.
    std::optional<std::size_t> failAfter;
};

// The quotes and the line feed in the name make each test that uses this identity pass through
// JSON escaping as well.
const ReplayIdentity replay{"7C1D", "Kickoff \"goal\"\n", "Stadium_P", 30.0f};

CapturedPose pose(float x, float y, float z, std::int32_t pitch, std::int32_t yaw,
                  std::int32_t roll) {
    return {{x, y, z}, {pitch, yaw, roll}};
}

// A text that is not JSON makes json::parse throw, which fails the calling test. Each call has its
// own sink, so one test can write several recordings.
json written(const CaptureRecording& recording, const ReplayIdentity& identity = replay) {
    PieceSink sink;
    EXPECT_TRUE(writeCaptureFile(identity, recording, sink));
    return json::parse(sink.text());
}

// Rows of a track's segments.
using Rows = std::vector<std::vector<json>>;

// The rows are copied out of the track, one inner list per segment. A track without "segments"
// throws at at() and so cannot pass for one that has no segments.
Rows segmentsOf(const json& track) {
    Rows rows;
    for (const json& segment : track.at("segments")) {
        rows.emplace_back(segment.begin(), segment.end());
    }
    return rows;
}

TEST(CaptureFileTest, ReadBackItHoldsWhatWasSampledBitForBit) {
    CaptureRecording recording(100);
    // Values whose shortest digits are long, and rotations at their ends.
    const float times[] = {0.1f, 1.0f / 3.0f, 1e-7f};
    // Asserted, not expected: without an opened sample the poses below would have nowhere to go.
    ASSERT_TRUE(recording.begin(-0.1f));
    recording.setBall(pose(0.1f, -0.0f, 92.75f, 0, 0, 0));
    recording.addCar("Marlowe", 0, pose(1e20f, -1.17549435e-38f, 17.0f, -16384, 32767, -32768));
    ASSERT_TRUE(recording.begin(times[0]));
    // Only times[0] is a replay time; the other two serve as coordinates here. 3.4028235e38 is the
    // largest float, and 1.17549435e-38 above is the smallest normal one. A roll of 65535 does not
    // fit 16 signed bits, so it shows that rotations are kept wider than that.
    recording.setBall(pose(times[1], times[2], 3.4028235e38f, 1, -1, 65535));
    recording.addCar("Marlowe", 0, pose(-2048.0f, -2560.0f, 17.01f, 0, 9340, 0));
    recording.addCar("Tamsin", 1, pose(2048.0f, 2560.0f, 17.01f, 0, -23428, 0));

    json file = written(recording);
    EXPECT_EQ(file.at("format"), "flycue capture");
    EXPECT_EQ(file.at("version"), captureFileVersion);
    // The whole object is compared, so a member too many fails as surely as one that is missing.
    EXPECT_EQ(file.at("replay"), (json{{"id", "7C1D"},
                                       {"name", "Kickoff \"goal\"\n"},
                                       {"map", "Stadium_P"},
                                       {"record_fps", 30.0}}));
    EXPECT_EQ(file.at("samples"), 2);
    ASSERT_EQ(file.at("time_range").size(), 2u);
    EXPECT_EQ(file.at("time_range")[0].get<float>(), -0.1f);
    EXPECT_EQ(file.at("time_range")[1].get<float>(), times[0]);
    EXPECT_EQ(file.at("columns"), (json{"time", "x", "y", "z", "pitch", "yaw", "roll"}));

    // Every number reads back as the float or integer sampled.
    auto same = [](const json& row, float time, const CapturedPose& p) {
        // A failed ASSERT leaves only this lambda, not the test, but it does so before a short row
        // is indexed.
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0].get<float>(), time);
        // Column 0 is the time, so x, y, z sit at 1 to 3 and the rotation at 4 to 6. The integer
        // check rejects a rotation written as 0.0, which would still compare equal.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(row[1 + i].get<float>(), p.location[i]) << i;
            EXPECT_TRUE(row[4 + i].is_number_integer());
            EXPECT_EQ(row[4 + i].get<std::int32_t>(), p.rotation[i]) << i;
        }
    };
    const json& tracks = file.at("tracks");
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].at("actor"), "ball");
    Rows ball = segmentsOf(tracks[0]);
    // From -0.1 s to 0.1 s is a step of 0.2 s, and it still counts as one stretch of play.
    ASSERT_EQ(ball.size(), 1u);
    ASSERT_EQ(ball[0].size(), 2u);
    const CaptureRecording::Samples& samples = recording.samples();
    same(ball[0][0], samples[0].time, samples[0].ball);
    same(ball[0][1], samples[1].time, samples[1].ball);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(ball[0][0][2].get<float>())) << "-0.0 stays negative";

    EXPECT_EQ(tracks[1].at("actor"), "car");
    EXPECT_EQ(tracks[1].at("player"), "Marlowe");
    EXPECT_EQ(tracks[1].at("team"), 0);
    Rows marlowe = segmentsOf(tracks[1]);
    ASSERT_EQ(marlowe.size(), 1u);
    ASSERT_EQ(marlowe[0].size(), 2u);
    // cars() is one flat list over all samples in the order added: index 0 is Marlowe in the first
    // sample, 1 Marlowe in the second, 2 Tamsin in the second.
    same(marlowe[0][0], samples[0].time, recording.cars()[0].pose);
    same(marlowe[0][1], samples[1].time, recording.cars()[1].pose);
    EXPECT_EQ(tracks[2].at("player"), "Tamsin");
    EXPECT_EQ(tracks[2].at("team"), 1);
    Rows tamsin = segmentsOf(tracks[2]);
    ASSERT_EQ(tamsin.size(), 1u);
    ASSERT_EQ(tamsin[0].size(), 1u);
    same(tamsin[0][0], samples[1].time, recording.cars()[2].pose);
}

TEST(CaptureFileTest, AnActorOffTheFieldOrAJumpInTheReplayStartsANewSegment) {
    CaptureRecording recording(100);
    // Ticks at 30 a second; the ball gone from 0.1 s to 0.2 s, a seek forward
    // from 0.3 s to 1.0 s, Quill only at the start.
    const float ticks[] = {0.0f, 0.0333f, 0.0667f, 0.1f, 0.1333f,
                           0.2f, 0.2333f, 0.3f,    1.0f, 1.0333f};
    for (float t : ticks) {
        ASSERT_TRUE(recording.begin(t));
        // The limits fall between ticks: 0.1 and 0.1333 get a sample without a ball, while 0.0667
        // and 0.2 keep theirs.
        if (t < 0.09f || t > 0.19f) {
            recording.setBall(pose(t, 0, 0, 0, 0, 0));
        }
        if (t < 0.05f) {
            recording.addCar("Quill", 0, pose(t, 0, 0, 0, 0, 0));
        }
    }
    json file = written(recording);
    // Keeps column 0 of each row. A list is opened per segment before its rows are read, so an
    // empty segment would show as an empty list instead of vanishing.
    auto timesOf = [](const Rows& rows) {
        std::vector<std::vector<float>> times;
        for (const std::vector<json>& segment : rows) {
            times.emplace_back();
            for (const json& row : segment) {
                times.back().push_back(row[0].get<float>());
            }
        }
        return times;
    };
    // The two splits have different causes. From 0.0667 to 0.2 is only 0.1333 s, less than a step
    // that stays whole in the test above, so the samples without a ball make that split. From 0.3
    // to 1.0 no sample lies between, and the length of the step alone makes it.
    EXPECT_EQ(timesOf(segmentsOf(file.at("tracks")[0])),
              (std::vector<std::vector<float>>{
                  {0.0f, 0.0333f, 0.0667f}, {0.2f, 0.2333f, 0.3f}, {1.0f, 1.0333f}}));
    EXPECT_EQ(timesOf(segmentsOf(file.at("tracks")[1])),
              (std::vector<std::vector<float>>{{0.0f, 0.0333f}}));
}

TEST(CaptureFileTest, AnEmptyCaptureAndAPlayerWhoseSamplesWereAllReplaced) {
    CaptureRecording empty(10);
    json file = written(empty);
    EXPECT_EQ(file.at("samples"), 0);
    EXPECT_EQ(file.at("time_range"), json::array());
    // The ball has its track even with no rows; a player gets one only with at least one row, as
    // the second half of the test shows.
    EXPECT_EQ(file.at("tracks"), (json{{{"actor", "ball"}, {"segments", json::array()}}}));

    CaptureRecording replaced(10);
    ASSERT_TRUE(replaced.begin(1.0f));
    replaced.addCar("Ridge", 1, pose(1, 2, 3, 0, 0, 0));
    ASSERT_TRUE(replaced.begin(0.5f));  // a seek back to before Ridge was there
    EXPECT_EQ(written(replaced).at("tracks").size(), 1u) << "only the ball's track";
}

TEST(CaptureFileTest, TextsFromTheGameAreValidJsonWhateverTheirBytes) {
    CaptureRecording recording(10);
    ASSERT_TRUE(recording.begin(0.0f));
    // Ten is the full byte count: three letters, two bytes that are not UTF-8, a control character
    // and four letters.
    recording.addCar(std::string("Bad\xff\xfe\x01name", 10), 0, pose(0, 0, 0, 0, 0, 0));
    recording.addCar("Zoë 🚗", 1, pose(0, 0, 0, 0, 0, 0));
    json file = written(recording, {"", std::string("nul\0in", 6), "Stadium_P", 30.0f});
    // Each of the two bad bytes gives its own U+FFFD, three bytes long in UTF-8. The control
    // character is valid text and comes back unchanged.
    EXPECT_EQ(file.at("tracks")[1].at("player"), "Bad\xef\xbf\xbd\xef\xbf\xbd\x01name")
        << "an invalid byte reads as U+FFFD";
    EXPECT_EQ(file.at("tracks")[2].at("player"), "Zoë 🚗");
    // Compared with a string of explicit length, since a plain literal would end at its NUL.
    EXPECT_EQ(file.at("replay").at("name"), std::string("nul\0in", 6));
}

TEST(CaptureFileTest, TheTextGoesOutInPiecesOneSamplePerLine) {
    CaptureRecording recording(20000);
    for (int tick = 0; tick < 20000; ++tick) {
        ASSERT_TRUE(recording.begin(static_cast<float>(tick) / 30.0f));
        recording.setBall(pose(1.0f / 3.0f, 2.0f / 3.0f, 92.75f, 0, 0, 12345));
    }
    PieceSink sink;
    ASSERT_TRUE(writeCaptureFile(replay, recording, sink));
    std::string text = sink.text();
    ASSERT_GT(text.size(), 500000u);
    EXPECT_GT(sink.pieces.size(), 10u);
    for (const std::string& piece : sink.pieces) {
        // With each piece under 40000 bytes, a text above 500000 needs at least 13 of them, so
        // this bound and the count above agree.
        EXPECT_LT(piece.size(), 40000u) << "the writer holds a piece, not the file";
    }
    std::size_t lines = 0;
    for (char c : text) {
        // The line feed in the replay's name is escaped in the text and adds no line here.
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 20000u + 6u) << "a line per sample, six for the head and the end";
    EXPECT_EQ(json::parse(text).at("samples"), 20000);
}

// The capture the add-on's unit tests read (tests/corpus/capture/golden.json,
// blender/tests/unit/test_capture_corpus.py): the writer gives its bytes
// exactly, so that the writer and the add-on's reader cannot drift apart
// unseen. A sample of each kind the reader meets: the ball gone for a tick, a
// car that joins late and one that leaves, a seek forward, texts to escape,
// numbers whose shortest digits are long, rotations at their ends.
TEST(CaptureFileTest, WritesTheCorpusCaptureTheAddOnReads) {
    CaptureRecording recording(20);
    // The expressions are part of the expected bytes: another way of computing the same tick may
    // round to a neighbouring float with other digits.
    const float ticks[] = {0.0f,         1.0f / 30.0f, 2.0f / 30.0f,
                           3.0f / 30.0f, 1.0f,         1.0f + 1.0f / 30.0f};
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        const float t = ticks[i];
        ASSERT_TRUE(recording.begin(t));
        if (i != 2) {  // the ball explodes for a tick
            recording.setBall(pose(0.1f * static_cast<float>(i), -0.0f, 92.75f + t, 0, 0,
                                   static_cast<std::int32_t>(300 * i)));
        }
        recording.addCar("Marlowe", 0, pose(-2048.0f + t, -2560.0f, 17.01f, -16384, 32767, -32768));
        if (i == 1 || i == 2) {
            recording.addCar("Zoë \"Z\"", 1,
                             pose(1e20f, -1.17549435e-38f, 3.4028235e38f, 1, -1, 65535));
        }
        if (i >= 3) {
            recording.addCar("Quill", 0, pose(t / 3.0f, 2.0f / 3.0f, 17.0f, 0, 9340, 0));
        }
    }
    PieceSink sink;
    // The identity is spelled out here, so a change to the shared one leaves the corpus bytes
    // alone.
    ASSERT_TRUE(
        writeCaptureFile({"7C1D", "Kickoff \"goal\"\n", "Stadium_P", 30.0f}, recording, sink));
    const std::filesystem::path corpus =
        std::filesystem::path(FLYCUE_CORPUS_DIR) / "capture" / "golden.json";
    const std::string text = sink.text();
    EXPECT_EQ(text, readFile(corpus));
    if (text != readFile(corpus)) {
        // The text as written now, beside the build, for a change that is meant.
        std::ofstream out("capture-golden.json", std::ios::binary);
        out << text;
        // Closing flushes the buffer, so a failed write shows in the stream's state before the
        // message is chosen.
        out.close();
        ADD_FAILURE() << (out ? "written to capture-golden.json in "
                              : "could not write capture-golden.json in ")
                      << std::filesystem::current_path()
                      << "; when the change is meant, it is the new " << corpus;
    }
}

TEST(CaptureFileTest, ASinkThatFailsEndsTheWriting) {
    CaptureRecording recording(20000);
    for (int tick = 0; tick < 20000; ++tick) {
        ASSERT_TRUE(recording.begin(static_cast<float>(tick)));
        recording.setBall(pose(1.0f / 3.0f, 2.0f / 3.0f, 92.75f, 0, 0, 12345));
    }
    PieceSink sink;
    sink.failAfter = 2;
    EXPECT_FALSE(writeCaptureFile(replay, recording, sink));
    // The same number of samples with the same poses takes more than ten pieces when the sink
    // holds, so stopping at two is the writer's doing and not the end of the text.
    EXPECT_EQ(sink.pieces.size(), 2u) << "nothing more is written after a failure";
}

}  // namespace
