/*
 * Steps a plug-in through a simulated game and checks the CSV that flycue_probe writes, together
 * with the console lines around it. The tests that use the game build a ProbeFixture, start a
 * replay and a probe, then render frames with play, since a row is taken as a frame is rendered
 * and the file appears only with the 600th. They read the file back through rows and compare
 * messages with paths made by joined. Failures are provoked at the start, by names that are
 * refused, and at the end, by a failing write or a file put in the way meanwhile. The last test
 * needs no game and compares the writer's text directly.
 */
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProbeRecording.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"
#include "support/WriteCallsReplaced.h"

#if defined(_WIN32)
#include "support/SystemErrorText.h"
#endif

// flycue_probe through the command the plug-in registered, and the rows the
// drawable takes on the simulated replay.
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

#if defined(_WIN32)
constexpr const char* separator = "\\";
// The expected reason is built from the same code that the replaced write call returns below, so
// the message can be compared whole.
const std::string fullReason = systemErrorText(writefaults::diskFull);
const std::string missingReason = systemErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
constexpr const char* separator = "/";
const std::string fullReason = "No space left on device";
const std::string missingReason = "No such file or directory";
#endif

// The tests address the 18 columns by position, so a change of order here has to be followed
// there: 5 is camera_set, 6 to 8 the ball, 9 and 10 the camera's state and focus, 11 to 17 its
// pose and field of view.
const std::string header =
    "steady_s,replay_time,seconds_elapsed,replay_frame,animation_time,camera_set,ball_x,ball_y,"
    "ball_z,camera_state,camera_focus,camera_x,camera_y,camera_z,camera_pitch,camera_yaw,"
    "camera_roll,camera_fov";

// A plug-in on a simulated game whose data folder has a "flycue" folder.
struct ProbeFixture {
    ProbeFixture() {
        fixture.game.setDataFolder(folder.path());
        fs::create_directories(folder.path() / "flycue");
    }
    // The path as the console prints it, put together as text with the platform's separator. The
    // name is appended as it was typed, so "missing/probe.csv" keeps its slash on each platform.
    // Use file() to reach the file itself.
    std::string joined(const std::string& name) const {
        return folder.path().string() + separator + "flycue" + separator + name;
    }
    fs::path file(const std::string& name) const { return folder.path() / "flycue" / name; }
    Lines run(const std::string& line) { return fixture.run(line); }
    // Renders the frames and returns only what they printed: the console is cleared first, so
    // lines of an earlier command don't show up in the result. An empty list therefore means that
    // these frames were silent.
    Lines play(std::uint64_t frames) {
        fixture.game.clearConsole();
        fixture.game.renderFrames(frames);
        return fixture.game.consoleLines();
    }
    // The file's rows, each split at its commas.
    std::vector<std::vector<std::string>> rows(const std::string& name) const {
        // Reads the whole file, header included, so index 0 is the header and index i is the i-th
        // row taken. The split knows nothing of quotes: it suits these tests because their camera
        // names hold no comma.
        std::ifstream in(file(name), std::ios::binary);
        std::vector<std::vector<std::string>> rows;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, ',');) {
                fields.push_back(field);
            }
            // getline yields no last field when the line ends at a comma: "a,b," would give two
            // fields instead of three. Without this, a row whose camera_fov is empty would have 17
            // columns and fail the size checks.
            if (line.ends_with(',')) {
                fields.emplace_back();
            }
            rows.push_back(fields);
        }
        return rows;
    }

    // The folder is declared before the plug-in's fixture and so is destroyed after it: the game
    // and the plug-in are gone before the folder they were pointed at.
    TempFolder folder;
    PluginFixture fixture;
};

TEST(ProbeTest, AProbeTakesItsFramesThenWritesThemAndSaysWhere) {
    ProbeFixture probe;
    hostsim::Game& game = probe.fixture.game;
    EXPECT_EQ(probe.run("flycue_probe"),
              Lines{"Probing the next 600 frames of the replay into " + probe.joined("probe.csv")});
    EXPECT_EQ(probe.play(10), Lines{}) << "outside a replay no row is taken";
    game.startReplay(2.0);
    // One frame short of the full count. The next lines use this last moment before the write to
    // check that no file exists and that a second command is refused without disturbing the
    // running probe.
    EXPECT_EQ(probe.play(599), Lines{});
    EXPECT_FALSE(fs::exists(probe.file("probe.csv"))) << "nothing written before the last row";
    EXPECT_EQ(probe.run("flycue_probe other.csv"),
              Lines{"Error: a probe is running: 599 of its 600 frames taken"});
    EXPECT_EQ(probe.play(1), Lines{"Probed 600 frames into " + probe.joined("probe.csv")});
    EXPECT_EQ(probe.play(30), Lines{}) << "it stopped itself";

    std::vector<std::vector<std::string>> rows = probe.rows("probe.csv");
    // The header and 600 rows. The ten frames rendered before the replay began must not be among
    // them, or the probe would have ended ten frames earlier.
    ASSERT_EQ(rows.size(), 601u);
    std::ifstream in(probe.file("probe.csv"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, header);
    double steady = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::vector<std::string>& row = rows[i];
        ASSERT_EQ(row.size(), 18u);
        double now = std::stod(row[0]);
        EXPECT_GE(now, steady) << "the steady clock never goes back";
        steady = now;
        // The replay's frame is its last tick reached: 30 a second from 2.0.
        float replayTime = std::stof(row[1]);
        // At 30 ticks a second a replay time of 2.0 is frame 60 and 12.0 is frame 360. Rounding
        // absorbs the float error of times that are no exact fraction.
        EXPECT_EQ(std::stoi(row[3]), static_cast<int>(std::lround(replayTime * 30.0f)));
        EXPECT_EQ(row[5], "0") << "not activated: the camera is the game's";
        EXPECT_EQ(row[9], "CameraState_ReplayFly_TA");
        EXPECT_EQ(row[10], "");
    }
    EXPECT_EQ(rows[1][1], "2.0");
    EXPECT_EQ(rows[1][2], "0.016666668") << "the server's seconds, a frame after the start";
    // A rendered frame lasts 1/60 s, so row 600 lies 10 s after the start at 2.0. The first row
    // still says 2.0 because one frame is only half a tick of the replay.
    EXPECT_EQ(rows[600][1], "12.0");
    EXPECT_FALSE(rows[1][6].empty()) << "the ball is on the field";

    // Another probe starts afresh, over the same file.
    EXPECT_EQ(probe.run("flycue_probe").size(), 1u);
    EXPECT_EQ(probe.play(600).size(), 1u);
    EXPECT_EQ(probe.rows("probe.csv").size(), 601u);
}

TEST(ProbeTest, EachRowShowsTheFrameAsTheGameAndThePlugInLeftIt) {
    ProbeFixture probe;
    hostsim::Game& game = probe.fixture.game;
    // Two keys with the same pose, 100 s apart. The probe covers about 10 s, so the camera's
    // expected place is the same in each row, whatever the animation time.
    probe.fixture.plugin->frames = {
        {0.0f, {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f},
        {100.0f, {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f},
    };
    probe.run("flycue_activate");
    game.startReplay(0.0);
    probe.run("flycue_probe steps.csv");
    // The calls to play fix the row numbers used below: this one takes rows 1 and 2, the next
    // three take rows 3, 4 and 5, each after a change to the game. The final 595 bring the total
    // to 600, which is when the file is written.
    probe.play(2);
    game.setCameraState("CameraState_ReplayAutoCam_TA", "Ball_TA_0");
    probe.play(1);
    game.setCameraState(hostsim::freeCameraState, "Car_TA_2");
    probe.play(1);
    game.handOutNull(hostsim::Handle::Ball, 1);
    game.handOutNull(hostsim::Handle::Camera, 1);
    probe.play(1);
    game.setCameraState(hostsim::freeCameraState);
    EXPECT_EQ(probe.play(595).size(), 1u);

    std::vector<std::vector<std::string>> rows = probe.rows("steps.csv");
    ASSERT_EQ(rows.size(), 601u);
    struct Expected {
        const char* guards;
        std::size_t row;
        const char* cameraSet;
        const char* state;
        const char* focus;
        bool ball;
    };
    const Expected expected[] = {
        {"the free camera, set from the shot", 1, "1", "CameraState_ReplayFly_TA", "", true},
        {"a state that places the camera: set all the same, as the game is told", 3, "1",
         "CameraState_ReplayAutoCam_TA", "Ball_TA_0", true},
        {"a locked free camera", 4, "1", "CameraState_ReplayFly_TA", "Car_TA_2", true},
        {"no ball, no camera: their columns empty, the camera not set", 5, "0", "", "", false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.guards);
        const std::vector<std::string>& row = rows[e.row];
        ASSERT_EQ(row.size(), 18u);
        EXPECT_EQ(row[5], e.cameraSet);
        // Only ball_x is looked at, as a sign of whether the row has a ball.
        EXPECT_EQ(row[6].empty(), !e.ball);
        EXPECT_EQ(row[9], e.state);
        EXPECT_EQ(row[10], e.focus);
    }
    // The pose the frame left: the shot's key, scaled by 100 and mirrored.
    EXPECT_EQ(rows[1][11], "-100.0");
    EXPECT_EQ(rows[1][12], "200.0");
    EXPECT_EQ(rows[1][13], "300.0");
    EXPECT_EQ(rows[5][11], "") << "no camera";
    // Columns 11 to 17 run from camera_x to camera_fov. A missing camera must leave each of them
    // empty rather than zero, which would read as a real pose at the origin.
    for (std::size_t column = 11; column < 18; ++column) {
        EXPECT_EQ(rows[5][column], "") << column;
    }
}

TEST(ProbeTest, EachFailureToStartIsOneLineAndStartsNothing) {
    struct Case {
        const char* guards;
        std::string line;
        std::string error;  // "{}" stands for the file's joined path
    };
    const Case cases[] = {
        {"two names", "flycue_probe a.csv b.csv", "Usage: flycue_probe [<filename>]"},
        {"a folder", "flycue_probe folder.csv", "Error: refused to write over a folder: {}"},
        {"a folder that is not there", "flycue_probe missing/probe.csv",
         "Error: failed to create file: {}: " + missingReason},
#if !defined(_WIN32)
        {"a device", "flycue_probe /dev/null",
         "Error: refused to write to a device, a pipe or a socket: /dev/null"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        ProbeFixture probe;
        // A folder under the name of a CSV file, for the case that tries to write over it. Each
        // case gets a fixture of its own, so nothing started by one can show in the next.
        fs::create_directories(probe.file("folder.csv"));
        probe.fixture.game.startReplay(0.0);
        std::string error = c.error;
        if (std::size_t at = error.find("{}"); at != std::string::npos) {
            // What follows the first space of the command is the name, so "flycue_probe
            // folder.csv" gives "folder.csv", whose joined path then takes the place of the two
            // characters "{}". An error without the mark is compared as it stands.
            std::string name = c.line.substr(c.line.find(' ') + 1);
            error.replace(at, 2, probe.joined(name));
        }
        EXPECT_EQ(probe.run(c.line), Lines{error});
        EXPECT_FALSE(probe.fixture.plugin->probe.running);
        // The replay is running, so a probe that had started in spite of the error would fill up
        // within these 600 frames and print its closing line.
        EXPECT_EQ(probe.play(600), Lines{});
    }
}

// Takes the place of the write call and reports a full disk without writing a byte.
int diskFull(std::intptr_t, const char*, std::size_t) {
    return writefaults::diskFull;
}

TEST(ProbeTest, AFileThatCannotBeWrittenSaysSoAndLeavesTheEarlierOne) {
    ProbeFixture probe;
    probe.folder.write("flycue/probe.csv", "earlier");
    probe.fixture.game.startReplay(0.0);
    probe.run("flycue_probe");
    probe.play(599);
    {
        // A copy of the current calls with only write exchanged, so the other steps of the file
        // layer still act on the real folder. The block keeps the replacement to the one frame
        // that writes the file; the 599 before it and the new probe after it use the ordinary
        // calls.
        filelayer::WriteCalls full = filelayer::writeCalls;
        full.write = diskFull;
        WriteCallsReplaced failing(full);
        EXPECT_EQ(probe.play(1), Lines{"Error: failed to write file: " + probe.joined("probe.csv") +
                                       ": " + fullReason +
                                       " (the probe's 600 frames are dropped; flycue_probe "
                                       "takes another)"});
    }
    EXPECT_EQ(readFile(probe.file("probe.csv")), "earlier");
    // Counts the folder's entries: the one that is left has to be the earlier probe.csv, whose
    // text was just compared.
    EXPECT_EQ(std::distance(fs::directory_iterator(probe.folder.path() / "flycue"),
                            fs::directory_iterator()),
              1)
        << "no temporary file left";
    EXPECT_FALSE(probe.fixture.plugin->probe.running);
    EXPECT_EQ(probe.run("flycue_probe").size(), 1u) << "another one starts";
}

// A probe's file is no capture: it replaces whatever file is there, as long
// as that may be written, whether it was there at the start or came later.
TEST(ProbeTest, AProbeReplacesAnyFileButAReadOnlyOne) {
    const std::string readOnly = "Error: refused to replace a read-only file: ";
    const std::string dropped = " (the probe's 600 frames are dropped; flycue_probe takes another)";
    struct Case {
        const char* guards;
        bool readOnly;
        bool atStart;       // there when the probe starts, or put there before its last row
        std::string error;  // the path follows; empty when the probe writes its file
    };
    const Case cases[] = {
        {"notes there at the start", false, true, ""},
        {"notes put there while it runs", false, false, ""},
        {"a read-only file there at the start", true, true, readOnly},
        {"a read-only file put there while it runs", true, false, readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        ProbeFixture probe;
        fs::path file = probe.file("notes.txt");
        // Creates the file in the way, either before the command or after 599 frames. The
        // permissions are set after the text is written, and they replace the file's old ones,
        // leaving no write bit.
        auto put = [&] {
            probe.folder.write("flycue/notes.txt", "earlier");
            if (c.readOnly) {
                fs::permissions(
                    file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
        };
        probe.fixture.game.startReplay(0.0);
        if (c.atStart) {
            put();
        }
        Lines started = probe.run("flycue_probe notes.txt");
        // A read-only file that is already there is refused by the command itself, with no frames
        // taken and no mention of dropped ones. One that comes later is noticed only at the write,
        // so its message carries the extra text about the 600 lost frames.
        if (c.atStart && !c.error.empty()) {
            EXPECT_EQ(started, Lines{c.error + probe.joined("notes.txt")});
            EXPECT_FALSE(probe.fixture.plugin->probe.running);
        } else {
            EXPECT_EQ(started.size(), 1u);
            probe.play(599);
            if (!c.atStart) {
                put();
            }
            EXPECT_EQ(probe.play(1),
                      Lines{c.error.empty() ? "Probed 600 frames into " + probe.joined("notes.txt")
                                            : c.error + probe.joined("notes.txt") + dropped});
        }
        if (c.error.empty()) {
            EXPECT_EQ(probe.rows("notes.txt").size(), 601u);
        } else {
            EXPECT_EQ(readFile(file), "earlier");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(probe.folder.path() / "flycue"),
                                fs::directory_iterator()),
                  1)
            << "nothing left beside it";
        // Adds the owner's write permission again before the fixture goes out of scope, so no case
        // hands over a read-only file to the folder's clean-up.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

// The file's text itself: a name the game gives with a separator or a quote
// in it is one field all the same.
TEST(ProbeTest, ANameWithACommaIsOneField) {
    ProbeRecording recording(2);
    ProbeRow row{0.25, 1.0f, 2.0f, 30, 0.5f, false, std::nullopt, std::nullopt};
    row.camera = ProbeRow::Camera{
        recording.name("a,\"b\""), recording.name(""), {1.0f, 2.0f, 3.0f}, {4, 5, 6}, 90.0f};
    recording.add(row);
    // Collects the text in memory and accepts each write, so the comparison covers the format
    // alone and no file is involved.
    struct Text : filelayer::TextSink {
        bool write(std::string_view bytes) override {
            text += bytes;
            return true;
        }
        std::string text;
    } sink;
    ASSERT_TRUE(writeProbeFile(recording, sink));
    // The name is wrapped in quotes and each quote inside it is doubled, so a,"b" becomes
    // "a,""b""". The missing ball gives three empty fields between the 0 and the name, and the
    // empty focus one more. Whole floats keep their ".0", the steady time has six decimals, and
    // the camera's three angles are plain integers.
    EXPECT_EQ(sink.text,
              header + "\n0.250000,1.0,2.0,30,0.5,0,,,,\"a,\"\"b\"\"\",,1.0,2.0,3.0,4,5,6,90.0\n");
}

}  // namespace
