/*
 * Plays a generated shot through the host's --preview option and checks the messages, the exit
 * status and the two pictures it writes. The option turns one file into a short session: load,
 * placement, activation, then a replay just long enough to cover the shot. Most tests run that
 * whole path and search the resulting SVG text. The last one calls previewLines directly, to check
 * how the replay's start and length are worked out from the start time and the latest key.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostOptions.h"
#include "PreviewRun.h"
#include "support/HostRunner.h"
#include "support/TempFolder.h"

namespace {

// Two seconds along the field at 60 keys a second.
std::string flight() {
    // The loop includes both ends, so there are 121 keys: time runs from 0 to 120 / 60 = 2 s and y
    // from -30 to -30 + 120 / 2 = 30. Other tests rely on these numbers, in "Loaded 121 frames"
    // and in the frame counts. The comma goes in front of a key, which leaves none before the
    // first or after the last.
    std::string text = "[";
    for (int i = 0; i <= 120; ++i) {
        char key[160];
        std::snprintf(key, sizeof key,
                      "%s{\"time\": %.9g, \"location\": [0, %.9g, 5], \"rotation\": [1, 0, 0, 0], "
                      "\"fov\": 1.2}",
                      i == 0 ? "" : ",", i / 60.0, -30.0 + i / 2.0);
        text += key;
    }
    return text + "]";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(HostPreviewTest, OneCommandPlaysTheShotWholeAndWritesBothPicturesBesideIt) {
    TempFolder folder;
    // A folder of its own, named with a space, outside any data folder.
    std::filesystem::path shot = folder.write("my shots/fly by.json", flight());
    HostRun run = runHostWith({"--preview", shot.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Loaded 121 frames\n") << "standard output: the plug-in's lines";
    const std::filesystem::path path = folder.path() / "my shots" / "fly by-path.svg";
    const std::filesystem::path view = folder.path() / "my shots" / "fly by-view.svg";
    // The host's own messages go to standard error, which keeps standard output to the plug-in's
    // lines. The comparison is exact, so the order, path preview before camera view, is checked as
    // well.
    EXPECT_EQ(run.err, "flycue-host: path preview: " + path.string() +
                           "\nflycue-host: camera view: " + view.string() + "\n");
    // Every frame of the shot, the first a frame after the replay's start,
    // the last past its last key.
    std::string plot = readFile(path);
    // The 2 s of keys and two frames more make 120 + 2 = 122 frames at 60 a second. The first
    // comes at 1/60, shown as 0.02 s, and the last at 122/60, shown as 2.03 s.
    EXPECT_TRUE(contains(plot,
                         "Camera set on 122 of 122 rendered frames, animation time 0.02 s "
                         "to 2.03 s."))
        << plot.substr(0, 2000);
    std::string sheet = readFile(view);
    EXPECT_TRUE(contains(sheet, "Camera set on 122 of 122 rendered frames; 3 tiles."));
}

TEST(HostPreviewTest, PlacementIsTakenAsTheConsoleCommandsTakeIt) {
    TempFolder folder;
    std::filesystem::path shot = folder.write("shot.json", flight());
    // A relative name, read from the current folder (on another drive, as
    // under Wine, there is none: the whole name then).
    std::string relative = std::filesystem::relative(shot).string();
    if (relative.empty()) {
        relative = shot.string();
    }
    // The values carry trailing letters on purpose: "2.5cm" must be read as 2.5 and "1x" as 1, the
    // leading number alone.
    HostRun run =
        runHostWith({"--preview", relative, "--scale", "2.5cm", "--rotation", "0", "16384", "1x",
                     "--start-time", "1.5", "--plot", (folder.path() / "p.svg").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Loaded 121 frames\nStart time: 1.5\n");
    std::string plot = readFile(folder.path() / "p.svg");
    EXPECT_TRUE(contains(plot, ">2.5</tspan>")) << "the scale as flycue_scale read it";
    EXPECT_TRUE(contains(plot, ">Pitch=0, Yaw=16384, Roll=1</tspan>"));
    EXPECT_TRUE(contains(plot, ">1.5 s</tspan>"));
    EXPECT_TRUE(contains(plot,
                         "Camera set on 122 of 122 rendered frames, animation time 0.00 s "
                         "to 2.03 s."))
        << "the replay starts where the shot does";
    // Naming the path picture with --plot moves that one alone; the camera view keeps its default
    // place beside the shot.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "shot-view.svg"));
}

TEST(HostPreviewTest, WhenNothingWasSetThePicturesSayWhy) {
    TempFolder folder;
    std::filesystem::path empty = folder.write("empty.json", "[]");
    std::filesystem::path shot = folder.write("shot.json", flight());
    struct Case {
        const char* note;
        std::vector<std::string> args;
        int status;
        const char* why;
    };
    // Just the file that does not load makes the run fail; the other two cases end with 0 and
    // explain themselves in the pictures. In the last, the replay cannot start before 0, which is
    // already 100 s after the shot's start. The one frame played, 1/60 s later, gives 100.02 s as
    // both ends of the range, far past the last key at 2 s.
    const Case cases[] = {
        {"a file that is not there",
         {"--preview", (folder.path() / "missing.json").string()},
         1,
         "the animation file did not load (the plug-in's line says why)"},
        {"a file with no keys",
         {"--preview", empty.string()},
         0,
         "the animation loaded has no keys"},
        {"a start time that puts the shot before the replay",
         {"--preview", shot.string(), "--start-time", "-100"},
         0,
         "no key was due at the animation time, 100.02 s to 100.02 s (the keys run from 0.00 s "
         "to 2.00 s; none shows before 0 s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        HostRun run = runHostWith(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The shot's name follows --preview, so it is the second argument; the pictures' names are
        // built from its stem.
        std::filesystem::path file = c.args[1];
        std::string stem = file.stem().string();
        for (const char* picture : {"-path.svg", "-view.svg"}) {
            std::string svg = readFile(folder.path() / (stem + picture));
            // The colon before and the full stop and closing tag after pin down the whole reason,
            // so a longer or shortened one would not match.
            EXPECT_TRUE(contains(svg, std::string(": ") + c.why + ".</text>")) << picture;
        }
    }
    HostRun missing = runHostWith({"--preview", (folder.path() / "missing.json").string()});
    EXPECT_TRUE(missing.err.ends_with(
        "flycue-host: " + (folder.path() / "missing.json").string() +
        " did not load (the plug-in's line says why): the pictures show no camera\n"));
}

// These are errors of usage, found from the options alone: status 2, nothing on standard output
// and a single line on standard error. Neither a.json nor session.txt is created here, and no
// message speaks of a missing file.
TEST(HostPreviewTest, PlacementOptionsBelongToThePreview) {
    struct Case {
        const char* note;
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {"a scale without a file",
         {"--scale", "2"},
         "--scale, --rotation and --start-time place the shot of --preview NAME.json"},
        {"a rotation of two values",
         {"--preview", "a.json", "--rotation", "1", "2"},
         "--rotation needs three values: pitch, yaw and roll"},
        {"lines of its own",
         {"--preview", "a.json", "-e", "flycue_show"},
         "--preview plays its file alone: it takes no -e and no script"},
        {"a script",
         {"--preview", "a.json", "session.txt"},
         "--preview plays its file alone: it takes no -e and no script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        HostRun run = runHostWith(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("flycue-host: ") + c.error + " (see flycue-host --help)\n");
    }
}

TEST(HostPreviewTest, TheReplayCoversTheShotFromItsStartToItsLastKey) {
    struct Case {
        const char* note;
        const char* startTime;  // nullptr: none given
        float latestKey;
        std::string replayStart, replayPlay;
    };
    // Two frames at 60 fps past the last key; no replay time below 0.
    const Case cases[] = {
        {"no start time", nullptr, 10.0f, "0", "10.033333333333333"},
        {"a start time", "2", 10.0f, "2", "10.033333333333333"},
        {"a start time read as the console reads it", "2s", 10.0f, "2", "10.033333333333333"},
        {"a negative start time shows the shot from its middle", "-4", 10.0f, "0",
         "6.033333333333333"},
        {"a shot entirely before the replay: one frame", "-20", 10.0f, "0", "0.016666666666666666"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PreviewOptions preview;
        preview.file = "shot.json";
        if (c.startTime != nullptr) {
            preview.startTime = c.startTime;
        }
        std::vector<std::vector<std::string>> lines =
            previewLines(preview, "/shots/shot.json", c.latestKey, 60.0);
        // Load, activate, start and play are the least there can be. The test stops here if there
        // are fewer, because the checks below count back from the end.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines.front(), (std::vector<std::string>{"flycue_load", "/shots/shot.json"}));
        // Counted from the end, since a placement line such as the start time can stand between
        // the load and the activation and shift what follows.
        EXPECT_EQ(lines[lines.size() - 3], std::vector<std::string>{"flycue_activate"});
        EXPECT_EQ(lines[lines.size() - 2],
                  (std::vector<std::string>{"replay_start", c.replayStart}));
        EXPECT_EQ(lines.back(), (std::vector<std::string>{"replay_play", c.replayPlay}));
    }
}

}  // namespace
