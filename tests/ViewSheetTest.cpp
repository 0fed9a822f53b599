/*
 * Checks the sheet of camera views on two levels. The first tests feed made-up frame records
 * straight into a ViewSheet and read back its tiles or its SVG. The later ones run the whole host
 * with command-line options and judge its exit status, its two output streams and the files it
 * leaves. Status 1 stands for a run whose output failed, status 2 for options that cannot be used.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewSheet.h"
#include "ViewVideo.h"
#include "support/HostRunner.h"
#include "support/TempFolder.h"

namespace {

// A frame on which the plug-in set the camera.
hostsim::FrameRecord setFrame(std::uint64_t frame, float replayTime) {
    hostsim::FrameRecord record;
    record.frame = frame;
    record.replayTime = replayTime;
    record.inReplay = true;
    record.cameraSet = true;
    return record;
}

// Feeds `frames` frames at 60 a second, the camera set on each, and returns
// the animation times of the tiles shown.
std::vector<float> tileTimes(ViewSheet& sheet, std::uint64_t frames, float startTime = 0.0f) {
    for (std::uint64_t i = 0; i < frames; ++i) {
        // Each time is worked out from the frame number rather than by adding 1/60 again and
        // again, so rounding errors do not pile up over the 216000 frames of the longest case.
        float t = static_cast<float>(static_cast<double>(i) / 60.0);
        sheet.addFrame(setFrame(i, t), t - startTime);
    }
    std::vector<float> times;
    for (const ViewTile& tile : sheet.tiles()) {
        times.push_back(tile.animationTime);
    }
    return times;
}

TEST(ViewSheetTest, OneTileForEachIntervalOfAnimationTime) {
    ViewSheet sheet(1.0, 16.0 / 9.0);
    // A frame without the camera set never makes a tile.
    hostsim::FrameRecord unset = setFrame(0, 0.0f);
    unset.cameraSet = false;
    // At -0.5 s this frame lies in an interval of its own, so counting it would give a twelfth
    // tile below.
    sheet.addFrame(unset, -0.5f);
    // Frames 0 to 600 run from 0 to exactly 10 s, and the frame at 10 s opens an eleventh
    // interval.
    std::vector<float> times = tileTimes(sheet, 601);  // 0 to 10 s
    ASSERT_EQ(times.size(), 11u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        // The first frame of each second: 0, 1, ..., 10, each within a frame.
        EXPECT_NEAR(times[i], static_cast<float>(i), 1.0 / 60.0);
        EXPECT_GE(times[i], static_cast<float>(i));
    }
}

TEST(ViewSheetTest, ManyIntervalsAreThinnedEvenlyKeepingBothEnds) {
    struct Case {
        const char* note;
        double every;
        std::uint64_t frames;
        std::uint64_t intervals;
    };
    // The extra frame in the first two rows lands on a whole second and opens one more interval:
    // 36 * 60 + 1 frames end at 36 s, which makes 37. The hour has no extra frame and ends just
    // short of 3600 s, so it has 36000 intervals of 0.1 s.
    const Case cases[] = {
        {"37 intervals: just over the limit", 1.0, 36 * 60 + 1, 37},
        {"a minute at a second each", 1.0, 60 * 60 + 1, 61},
        {"an hour at a tenth of a second: thousands, kept in bounded memory", 0.1, 60 * 60 * 60,
         36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ViewSheet sheet(c.every, 16.0 / 9.0);
        std::vector<float> times = tileTimes(sheet, c.frames);
        // The count covers the intervals that were thinned out too, not just the tiles that are
        // kept.
        EXPECT_EQ(sheet.intervals(), c.intervals);
        ASSERT_EQ(times.size(), ViewSheet::maxTiles);
        EXPECT_EQ(times.front(), 0.0f);
        float last = static_cast<float>(static_cast<double>(c.frames - 1) / 60.0);
        // The last interval's first frame; float times put it a frame either way.
        EXPECT_NEAR(times.back(), std::floor(last / c.every) * c.every, 2.0 / 60.0);
        // Evenly: every step between two tiles is within one interval (and
        // a stride's rounding) of the mean step.
        double mean = (times.back() - times.front()) / static_cast<double>(times.size() - 1);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_NEAR(times[i] - times[i - 1], mean, mean * 0.5 + c.every) << "tile " << i;
        }
    }
}

TEST(ViewSheetTest, SeekingBackShowsTheSameMomentAgain) {
    ViewSheet sheet(1.0, 1.0);
    // A tile begins whenever the interval differs from that of the frame before: 0.0, 1.0, 0.2 and
    // 1.2 each begin one, while 0.5, 1.5 and 0.4 stay in the interval already open. Going back to
    // 0.2 therefore adds a tile and does not reuse the first.
    for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 0.2f, 0.4f, 1.2f}) {
        sheet.addFrame(setFrame(0, t), t);
    }
    std::vector<ViewTile> tiles = sheet.tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[2].animationTime, 0.2f) << "after the seek, the first frame of the interval";
}

TEST(ViewSheetTest, KeyNamesEachLineAndTilesDrawTheHorizonWhereItIs) {
    std::string error;
    const ArenaModel* arena = standardArena(error);
    ASSERT_NE(arena, nullptr) << error;
    struct Case {
        const char* note;
        Rotator rotation;
        bool horizon;
    };
    // A rotation of 16384 units is a quarter turn, so the last row points the camera at the
    // ground, where no horizon can be in view. The roll of 12000 is about 66 degrees and must not
    // lose the line.
    const Case cases[] = {
        {"level", Rotator(0, 16384, 0), true},
        {"rolled", Rotator(1000, 16384, 12000), true},
        {"looking straight down", Rotator(-16384, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ViewSheet sheet(1.0, 16.0 / 9.0);
        hostsim::FrameRecord record = setFrame(0, 0.0f);
        record.camera.location = Vector(0.0f, -3000.0f, 500.0f);
        record.camera.rotation = c.rotation;
        record.camera.fov = 90.0f;
        sheet.addFrame(record, 0.0f);
        std::string svg = sheet.svg(*arena, PictureLegend{});
        // The search is for the drawn path, because the word "horizon" alone stands in the key in
        // each case, as the loop below requires.
        EXPECT_EQ(svg.find("<path class=\"horizon\"") != std::string::npos, c.horizon);
        for (const char* item :
             {">field<", ">centre line and circle<", ">walls<", ">ceiling (dashed)<", ">blue goal<",
              ">orange goal<", ">horizon<"}) {
            EXPECT_NE(svg.find(item), std::string::npos) << item;
        }
    }
}

// Plays a short animation with the camera view switched on and returns the SVG text; the host's
// status and streams come back through "run". The extra arguments go last, after the commands.
std::string hostSheet(TempFolder& folder, std::vector<std::string> extra, HostRun& run) {
    // Two keyframes two seconds apart. The field of view is in radians: 1.2 is 68.75 degrees,
    // which the tile's label shows as 68.8.
    folder.write(
        "data/flycue/shot.json",
        R"([{"time": 0, "location": [0, -30, 2], "rotation": [0.7071068, 0.7071068, 0, 0], "fov": 1.2},
                     {"time": 2, "location": [0, 30, 15], "rotation": [0.7071068, 0.7071068, 0, 0], "fov": 1.2}])");
    std::string svg = (folder.path() / "view.svg").string();
    // The commands run in this order: the animation is loaded and activated before the replay
    // starts at 3 s. Playing 3 s renders 180 frames, and the start time of 3.5 puts half a second
    // of replay before the animation's zero.
    std::vector<std::string> args{"--data-dir", (folder.path() / "data").string(),
                                  "--view",     svg,
                                  "-e",         "flycue_load shot.json",
                                  "-e",         "flycue_activate",
                                  "-e",         "replay_start 3",
                                  "-e",         "flycue_start_time 3.5",
                                  "-e",         "replay_play 3"};
    args.insert(args.end(), extra.begin(), extra.end());
    run = runHostWith(args);
    return readFile(svg);
}

TEST(ViewSheetTest, SheetLabelsEachTileWithBothClocks) {
    TempFolder folder;
    HostRun run;
    std::string svg = hostSheet(folder, {}, run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Loaded 2 frames\nStart time: 3.5\n")
        << "the legend's flycue_show stays off standard output";
    EXPECT_NE(svg.find("Camera set on 124 of 180 rendered frames; 3 tiles."), std::string::npos);
    // Replay time 3.5 is animation time 0; the tiles begin their seconds.
    for (const char* label :
         {"replay</tspan> 3.50 s<tspan fill=\"#777\" dx=\"10\">animation"
          "</tspan> 0.00 s",
          "animation</tspan> 1.00 s", "animation</tspan> 2.00 s", "fov</tspan> 68.8\u00b0"}) {
        SCOPED_TRACE(label);
        EXPECT_NE(svg.find(label), std::string::npos);
    }
    EXPECT_NE(svg.find("file</tspan><tspan dx=\"6\" font-weight=\"bold\">shot.json"),
              std::string::npos);
    // A coordinate that was not a number would be printed as "nan" and spoil the drawing without
    // any error.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST(ViewSheetTest, OutputsThatCannotBeWrittenFailTheRunNamingTheFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "a-folder");
    const std::string dir = (folder.path() / "a-folder").string();
    struct Case {
        const char* note;
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {"the sheet's name is a folder",
         {"--view", dir},
         "flycue-host: cannot create the camera view file " + dir + "\n"},
        {"the vertex table's name is a folder",
         {"--view-points", dir},
         "flycue-host: cannot create the view points file " + dir + "\n"},
    };
    // This device can be opened but refuses every write for want of space, so it reaches the
    // failure while writing, which a folder's name cannot: that already fails on opening. Not
    // every system has it, hence the check and the growing vector.
    if (std::filesystem::exists("/dev/full")) {
        cases.push_back({"the sheet's device is full",
                         {"--view", "/dev/full"},
                         "flycue-host: writing the camera view file /dev/full failed\n"});
        cases.push_back({"the vertex table's device is full",
                         {"--view-points", "/dev/full"},
                         "flycue-host: writing the view points file /dev/full failed\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A fifth of a second gives the host twelve frames to run through before its outputs are
        // judged.
        std::vector<std::string> args{"-e", "replay_start", "-e", "replay_play 0.2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostRun run = runHostWith(args);
        EXPECT_EQ(run.status, 1);
        // The whole stream is compared, so a second message or a different one fails as well.
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ViewSheetTest, ViewOptionsThatCannotBeUsedAreUsageErrors) {
    struct Case {
        const char* note;
        std::vector<std::string> args;
        const char* error;
    };
    // The value "nan" needs a row of its own because it can parse as a number, and a test for
    // "zero or less" is false for it. The ratio 100:1 is well formed and is refused for its shape
    // alone, so its message differs from the other aspect rows.
    const Case cases[] = {
        {"no file name", {"--view"}, "--view needs a value"},
        {"an empty file name", {"--view-video", ""}, "--view-video needs a file name"},
        {"no tiles at all",
         {"--view-every", "0"},
         "--view-every needs a positive number of seconds, not \"0\""},
        {"not a number",
         {"--view-every", "nan"},
         "--view-every needs a positive number of seconds, not \"nan\""},
        {"an x instead of a colon",
         {"--aspect", "16x9"},
         "--aspect needs WIDTH:HEIGHT, two positive numbers, not \"16x9\""},
        {"a zero side",
         {"--aspect", "16:0"},
         "--aspect needs WIDTH:HEIGHT, two positive numbers, not \"16:0\""},
        {"text after the height",
         {"--aspect", "16:9:1"},
         "--aspect needs WIDTH:HEIGHT, two positive numbers, not \"16:9:1\""},
        {"a sliver of a window",
         {"--aspect", "100:1"},
         "--aspect 100:1 is further from square than 8:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        HostRun run = runHostWith(c.args);
        EXPECT_EQ(run.status, 2);
        // The table holds just the middle of the message; the program's name and the pointer to
        // the help are the same for each row.
        EXPECT_EQ(run.err, std::string("flycue-host: ") + c.error + " (see flycue-host --help)\n");
    }
}

TEST(ViewSheetTest, VideoIsEncodedOrItsFailureReported) {
    if (!ViewVideo::available()) {
        GTEST_SKIP() << "this build draws no video";
    }
    TempFolder folder;
    std::string video = (folder.path() / "view.mp4").string();
    HostRun made =
        runHostWith({"--view-video", video, "-e", "replay_start", "-e", "replay_play 0.5"});
    // Only a missing encoder skips the test. Any other failure goes on to the status check and
    // fails there.
    if (made.status != 0 && made.err.find("cannot start the encoder") != std::string::npos) {
        GTEST_SKIP() << "no ffmpeg: " << made.err;
    }
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    std::string bytes = readFile(video);
    // Makes sure there are bytes to look at before substr, which throws when its start lies past
    // the end. An MP4 file opens with a four-byte box size followed by the box type.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(4, 4), "ftyp") << "an MP4 file";

    // A folder cannot take the video's place: the run fails before it starts.
    std::filesystem::create_directories(folder.path() / "a-folder");
    std::string dir = (folder.path() / "a-folder").string();
    HostRun failed =
        runHostWith({"--view-video", dir, "-e", "replay_start", "-e", "replay_play 0.5"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "flycue-host: cannot create the video file " + dir + "\n");
    // Nothing may be left inside the folder either, such as a video begun there.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
