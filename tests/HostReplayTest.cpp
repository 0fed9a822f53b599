/*
 * Runs the host program from end to end on a list of console commands, then checks its exit
 * status, its printed text and the CSV trace it writes. Each test first puts a three-key shot in a
 * temporary data folder, where the load command finds it by file name. The trace has a header and
 * then one row per rendered frame, so its length follows from the seconds played times the render
 * rate. The camera columns are checked against the shot's keys at the replay time less the start
 * time.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostRunner.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

namespace {

// Splits at every comma and knows no quoting. A blank line still gives a row, an empty one, and an
// empty cell after a last comma is dropped, so "a,b," gives two cells.
std::vector<std::vector<std::string>> readCsv(const std::filesystem::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, ',')) {
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Keys one second apart, told apart by their location.
constexpr const char* threeKeys = R"([
  {"time": 0, "location": [1, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1},
  {"time": 1, "location": [2, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1},
  {"time": 2, "location": [3, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1}
])";

TEST(HostReplayTest, TraceFollowsTheAnimationThroughAReplay) {
    TempFolder folder;
    folder.write("data/flycue/shot.json", threeKeys);
    std::filesystem::path trace = folder.path() / "trace.csv";
    HostRun run = runHostWith({"--data-dir",   (folder.path() / "data").string(),
                               "--trace",      trace.string(),
                               "--render-fps", "10",
                               "--replay-hz",  "5",
                               "-e",           "flycue_load shot.json",
                               "-e",           "flycue_start_time 1",
                               "-e",           "flycue_activate",
                               "-e",           "render",
                               "-e",           "replay_start",
                               "-e",           "replay_play 4",
                               "-e",           "replay_stop",
                               "-e",           "render"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The whole output is compared, so activating, rendering and the replay commands must print
    // nothing.
    EXPECT_EQ(run.out, "Loaded 3 frames\nStart time: 1.0\n");

    auto rows = readCsv(trace);
    // Header, one render, 4 s at 10 frames a second, one render: 43 rows. The 5 Hz replay rate
    // does not change the count. The assertion ends the test on a mismatch, because the code below
    // indexes rows unchecked.
    ASSERT_EQ(rows.size(), 1u + 1u + 40u + 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "seconds_elapsed", "replay_time",
                                                 "in_replay", "camera_set", "x", "y", "z", "pitch",
                                                 "yaw", "roll", "fov"}));
    // Before the replay: clocks at zero, camera untouched at its default pose.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                                 "0", "90"}));
    // Skips the header. Row 0 is the render before the replay, so row n of the replay stands at n
    // / 10 seconds.
    auto row = [&](int frame) { return rows[static_cast<std::size_t>(frame) + 1]; };
    // Frame 9 of the replay: the clocks have advanced by 1.0; t = 0 shows key 0.
    EXPECT_EQ(row(10)[1], "1");
    EXPECT_EQ(row(10)[2], "1");
    EXPECT_EQ(row(10)[3], "1");
    EXPECT_EQ(row(10)[4], "1");
    // Location 1 appears as -100: the x axis is mirrored and scaled by 100.
    EXPECT_EQ(row(10)[5], "-100");
    EXPECT_EQ(row(9)[4], "0") << "t < 0 before the start time";
    // Between replay steps the smoothed clock moves on: at 2.1 s key 1 shows.
    EXPECT_EQ(row(21)[5], "-200");
    // At 3.0 s the shot is at t = 2, exactly on its last key.
    EXPECT_EQ(row(30)[5], "-300");
    // The key's fov of 1 is in radians, the trace's in degrees: 180 / pi.
    EXPECT_EQ(row(30)[11], "57.295776");
    // More than 0.05 s past the last key the camera is let go and keeps its last pose.
    EXPECT_EQ(row(31)[4], "0");
    EXPECT_EQ(row(31)[5], "-300");
    // After the replay: out of the replay, nothing set.
    EXPECT_EQ(row(41)[3], "0");
    EXPECT_EQ(row(41)[4], "0");
}

TEST(HostReplayTest, NullHandlesLeaveTheCameraForTheirFrames) {
    TempFolder folder;
    folder.write("data/flycue/shot.json", threeKeys);
    std::filesystem::path trace = folder.path() / "trace.csv";
    HostRun run = runHostWith({"--data-dir",   (folder.path() / "data").string(),
                               "--trace",      trace.string(),
                               "--render-fps", "10",
                               "-e",           "flycue_load shot.json",
                               "-e",           "flycue_activate",
                               "-e",           "replay_start",
                               "-e",           "handle_null camera 3",
                               "-e",           "flycue_show",
                               "-e",           "replay_play 1",
                               "-e",           "handle_null replay 2",
                               "-e",           "replay_play 0.5",
                               "-e",           "handle_null camera 0",
                               "-e",           "flycue_show"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The camera's part while the camera is null, then again once it is back
    // (key 1 of the shot, 1.5 s in).
    const std::string pluginLines =
        "Activated: true\nStart time: 0.0\nReplay time: 0.0\nAnimation frames: 3\n"
        "Animation scale: 100.0\nAnimation rotation: Pitch=0, Yaw=0, Roll=0\n";
    // Searching backwards from position 0 can match only at the start of the output. The closing
    // "Activated: true" opens the second report, which proves that no pose lines followed "Camera:
    // none" in the first.
    EXPECT_EQ(
        run.out.rfind("Loaded 3 frames\n" + pluginLines + "Camera: none\nActivated: true\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("Replay time: 1.5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Camera FOV: 57.295776\nCamera location: X=-200.0, Y=0.0, Z=0.0\n"),
              std::string::npos)
        << run.out;

    auto rows = readCsv(trace);
    ASSERT_EQ(rows.size(), 1u + 15u);
    for (std::size_t frame = 0; frame < 15; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // The camera is null for frames 0 to 2. The first play renders ten frames, so the two null
        // replay frames are 10 and 11. The last frame, at 1.5 s, is still within the shot.
        bool nullHandle = frame < 3 || frame == 10 || frame == 11;
        EXPECT_EQ(rows[frame + 1][4], nullHandle ? "0" : "1");
    }
}

}  // namespace
