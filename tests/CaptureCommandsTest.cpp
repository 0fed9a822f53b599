#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "support/AllocationCounter.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"
#include "support/WriteCallsReplaced.h"

#if defined(_WIN32)
#include "support/SystemErrorText.h"
#endif

// flycue_capture_start and flycue_capture_stop through the commands the
// plug-in registered, and the drawable's samples, on the simulated replay.
namespace {

namespace fs = std::filesystem;
using hostsim::HostCall;
using Lines = std::vector<std::string>;
using nlohmann::json;

#if defined(_WIN32)
constexpr const char* separator = "\\";
const std::string deniedReason = systemErrorText(writefaults::accessDenied);
const std::string fullReason = systemErrorText(writefaults::diskFull);
const std::string missingReason = systemErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
constexpr const char* separator = "/";
const std::string deniedReason = "Permission denied";
const std::string fullReason = "No space left on device";
const std::string missingReason = "No such file or directory";
#endif

// A plug-in on a simulated game whose data folder has a "flycue" folder.
struct CaptureFixture {
    CaptureFixture() {
        fixture.game.setDataFolder(folder.path());
        fs::create_directories(folder.path() / "flycue");
    }

    std::string joined(const std::string& name) const {
        return folder.path().string() + separator + "flycue" + separator + name;
    }
    fs::path file(const std::string& name) const { return folder.path() / "flycue" / name; }
    Lines run(const std::string& line) { return fixture.run(line); }
    // Plays the replay on for that many frames; returns the lines logged.
    Lines play(std::uint64_t frames) {
        fixture.game.clearConsole();
        fixture.game.renderFrames(frames);
        return fixture.game.consoleLines();
    }
    json read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return json::parse(in);
    }

    TempFolder folder;
    PluginFixture fixture;
};

std::vector<float> sampleTimes(const json& capture) {
    std::vector<float> times;
    for (const json& segment : capture.at("tracks")[0].at("segments")) {
        for (const json& row : segment) {
            times.push_back(row[0].get<float>());
        }
    }
    return times;
}

TEST(CaptureCommandsTest, ACaptureHoldsEachTickOfTheReplayAsTheGameShowedIt) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    // What the game showed on each frame: the replay time and the ball.
    std::map<float, Vector> shown;
    game.setFrameObserver([&](const hostsim::FrameRecord& record) {
        std::optional<hostsim::ActorPose> ball = game.ballNow();
        if (ball && shown.count(record.replayTime) == 0) {
            shown[record.replayTime] = ball->location;
        }
    });
    EXPECT_EQ(capture.run("flycue_capture_start play.json"),
              Lines{"Capturing to " + capture.joined("play.json")});
    EXPECT_EQ(capture.play(60 * 5), Lines{});
    EXPECT_EQ(
        capture.run("flycue_capture_stop"),
        Lines{"Captured 151 samples, replay time 0.0 to 5.0 s, to " + capture.joined("play.json")});
    json file = capture.read("play.json");
    EXPECT_EQ(file.at("samples"), 151);
    EXPECT_EQ(file.at("replay"), (json{{"id", "7C1D59A84E2B4F03A6D9E2C5B81F0A47"},
                                       {"name", "Kickoff goal"},
                                       {"map", "Stadium_P"},
                                       {"record_fps", 30.0}}));
    // One row per replay time, the ball where the game showed it then.
    const json& ball = file.at("tracks")[0];
    ASSERT_EQ(ball.at("segments").size(), 1u);
    ASSERT_EQ(ball.at("segments")[0].size(), shown.size());
    auto expected = shown.begin();
    for (const json& row : ball.at("segments")[0]) {
        SCOPED_TRACE(expected->first);
        EXPECT_EQ(row[0].get<float>(), expected->first);
        EXPECT_EQ(row[1].get<float>(), expected->second.X);
        EXPECT_EQ(row[2].get<float>(), expected->second.Y);
        EXPECT_EQ(row[3].get<float>(), expected->second.Z);
        ++expected;
    }
    // Four players; Ridge is off the field from 3 s to 4.5 s.
    const json& tracks = file.at("tracks");
    ASSERT_EQ(tracks.size(), 5u);
    std::vector<std::string> players;
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        players.push_back(tracks[i].at("player"));
    }
    EXPECT_EQ(players, (std::vector<std::string>{"Marlowe", "Quill", "Tamsin", "Ridge"}));
    EXPECT_EQ(tracks[4].at("team"), 1);
    ASSERT_EQ(tracks[4].at("segments").size(), 2u) << "a gap, not a leap";
    EXPECT_EQ(tracks[4].at("segments")[0].back()[0].get<float>(), 89.0f / 30.0f);
    EXPECT_EQ(tracks[4].at("segments")[1].front()[0].get<float>(), 4.5f);
}

TEST(CaptureCommandsTest, PauseSeekBackAndAStretchPlayedTwiceKeepOneSamplePerTime) {
    struct Case {
        const char* guards;
        std::vector<std::string> session;  // host actions: play N, pause, resume, seek T
        std::size_t samples;
        float last;
    };
    const Case cases[] = {
        // 60 frames a second, 30 ticks: a sample every other frame.
        {"a pause adds nothing", {"play 30", "pause", "play 120", "resume", "play 30"}, 31, 1.0f},
        {"a seek back replaces what followed", {"play 120", "seek 1", "play 30"}, 46, 1.5f},
        {"a stretch played twice is kept once",
         {"play 120", "seek 0", "play 120", "play 60"},
         91,
         3.0f},
        {"a seek back and a pause there", {"play 120", "seek 0.5", "pause", "play 60"}, 16, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        hostsim::Game& game = capture.fixture.game;
        game.startReplay(0.0);
        capture.run("flycue_capture_start play.json");
        for (const std::string& step : c.session) {
            std::string action = step.substr(0, step.find(' '));
            std::string value = step.size() > action.size() ? step.substr(action.size() + 1) : "";
            if (action == "play") {
                game.renderFrames(std::stoull(value));
            } else if (action == "pause") {
                game.pauseReplay();
            } else if (action == "resume") {
                game.resumeReplay();
            } else if (action == "seek") {
                game.seekReplay(std::stod(value));
            }
        }
        capture.run("flycue_capture_stop");
        std::vector<float> times = sampleTimes(capture.read("play.json"));
        EXPECT_EQ(times.size(), c.samples);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_LT(times[i - 1], times[i]) << "in replay-time order";
        }
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.back(), c.last);
    }
}

// Names, so that a difference reads as calls.
std::vector<std::string> callNames(const std::vector<HostCall>& calls) {
    std::vector<std::string> names;
    for (HostCall call : calls) {
        names.push_back(hostsim::hostCallName(call));
    }
    return names;
}

std::vector<std::string> callsOfOneFrame(hostsim::Game& game) {
    game.clearCalls();
    game.recordCalls(true);
    game.renderFrame();
    game.recordCalls(false);
    return callNames(game.calls());
}

const std::vector<std::string> frameWithoutCapture = {
    "CanvasCopied",   "IsInReplay",           "GetGameEventAsReplay",
    "IsNull",         "GetReplayTimeElapsed", "GetSecondsElapsed",
    "ReplayReleased", "CanvasReleased",       "CanvasReleased"};

TEST(CaptureCommandsTest, WithNoCaptureRunningTheDrawableDoesWhatItDidBefore) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "before any capture";
    capture.run("flycue_capture_start play.json");
    game.renderFrames(10);
    capture.run("flycue_capture_stop");
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "after one";

    // A capture that ended itself at its maximum samples no more either.
    capture.run("flycue_capture_start full.json");
    capture.fixture.plugin->capture.recording = CaptureRecording(2);
    game.renderFrames(6);
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "a capture at its maximum";
}

TEST(CaptureCommandsTest, WhileCapturingOnlyANewReplayTimeReachesTheBallAndTheCars) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(3.5);  // Ridge demolished: three cars
    capture.run("flycue_capture_start play.json");
    std::vector<std::string> sampled = {"CanvasCopied",
                                        "IsInReplay",
                                        "GetGameEventAsReplay",
                                        "IsNull",
                                        "GetReplayTimeElapsed",
                                        "GetSecondsElapsed",
                                        "GetBall",
                                        "IsNull",
                                        "GetLocation",
                                        "GetRotation",
                                        "GetCars",
                                        "IsNull",
                                        "Count"};
    for (int car = 0; car < 3; ++car) {
        sampled.insert(sampled.end(),
                       {"Get", "IsNull", "GetPRI", "IsNull", "GetPlayerName", "IsNull", "ToString",
                        "GetTeamNum", "GetLocation", "GetRotation"});
    }
    sampled.insert(sampled.end(), {"ReplayReleased", "CanvasReleased", "CanvasReleased"});
    // 60 frames a second from 3.5 s: the replay's ticks (30 a second) fall
    // on the second frame and every other one after it.
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the first frame: a new time";
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the next tick";
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "the same replay time again";
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the tick after";
    game.pauseReplay();
    game.renderFrames(3);
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "paused";
    EXPECT_EQ(game.faults(), std::vector<std::string>{});
}

TEST(CaptureCommandsTest, NullHandlesLeaveThatActorOutOfTheSample) {
    struct Case {
        const char* guards;
        hostsim::Handle handle;
        bool ball;
        std::size_t cars;
    };
    const Case cases[] = {
        {"no ball", hostsim::Handle::Ball, false, 4},
        {"no list of cars", hostsim::Handle::Cars, true, 0},
        {"a null car", hostsim::Handle::Car, true, 0},
        {"a car without its player", hostsim::Handle::Player, true, 0},
        {"a player without a name", hostsim::Handle::PlayerName, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        hostsim::Game& game = capture.fixture.game;
        game.startReplay(2.0);
        capture.run("flycue_capture_start play.json");
        game.handOutNull(c.handle, 1);
        game.renderFrame();
        game.renderFrames(1);  // the same replay time: no sample
        game.renderFrames(1);  // the next tick, every handle as it should be
        const CaptureRecording& recording = capture.fixture.plugin->capture.recording;
        ASSERT_EQ(recording.samples().size(), 2u);
        EXPECT_EQ(recording.samples()[0].hasBall, c.ball);
        EXPECT_EQ(recording.samples()[0].carCount, c.cars);
        EXPECT_TRUE(recording.samples()[1].hasBall);
        EXPECT_EQ(recording.samples()[1].carCount, 4u);
        EXPECT_EQ(game.faults(), std::vector<std::string>{});
    }
}

TEST(CaptureCommandsTest, TheMaximumStopsTheCaptureWithOneLine) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    // A replay that says it stores one tick a second: twenty minutes of it
    // are 1200 samples, while the stand-in's replay ticks 30 times a second.
    game.replayInfo().recordFps = 1.0f;
    game.startReplay(0.0);
    capture.run("flycue_capture_start long.json");
    EXPECT_EQ(capture.fixture.plugin->capture.recording.maxSamples(), 1200u);
    EXPECT_EQ(capture.play(2 * 1200 - 2), Lines{}) << "up to the last tick that fits";
    EXPECT_EQ(capture.play(2), Lines{"Capture stopped: 1200 samples is the most one capture holds; "
                                     "flycue_capture_stop writes them"});
    EXPECT_EQ(capture.play(600), Lines{}) << "said once";
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 1200 samples, replay time 0.0 to 39.966667 s, to " +
                    capture.joined("long.json")});
    EXPECT_EQ(capture.read("long.json").at("samples"), 1200);
}

TEST(CaptureCommandsTest, SamplingGrowsTheRecordingOnlyAsItsVectorsGrow) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    game.renderFrames(2);  // the players' table made
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        game.renderFrames(2 * 3000);
        allocations = counter.count();
    }
    ASSERT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 3002u);
    // Two vectors doubling from a few entries to 3000 and 12000: some twenty
    // growths, never one per sample.
    EXPECT_LE(allocations, 30u);
}

TEST(CaptureCommandsTest, MemoryThatRunsOutWhileSamplingStopsTheCaptureAndKeepsItsSamples) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    game.renderFrames(2);
    std::size_t before = capture.fixture.plugin->capture.recording.samples().size();
    game.clearConsole();
    {
        // The first allocation from here on: the recording's next growth.
        AllocationCounter failing(1);
        game.renderFrames(2 * 600);
        EXPECT_TRUE(failing.failed());
    }
    EXPECT_EQ(game.consoleLines(),
              Lines{"Error: not enough memory to capture more; flycue_capture_stop writes what "
                    "was taken to " +
                    capture.joined("play.json")});
    std::size_t kept = capture.fixture.plugin->capture.recording.samples().size();
    EXPECT_EQ(kept, before) << "what was sampled before stays; nothing after";
    EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::stopped);
    EXPECT_EQ(capture.run("flycue_capture_stop").size(), 1u);
    EXPECT_EQ(capture.read("play.json").at("samples"), kept);
}

// The failures of each command: one line each, and the session as it was.
TEST(CaptureCommandsTest, EachFailureIsOneLineAndChangesNothing) {
    const std::string noReplay =
        "Error: no replay is shown: a capture records a replay as it plays";
    const std::string usage = "Usage: flycue_capture_start <filename>";
    const std::string device = "Error: refused to write to a device, a pipe or a socket: ";
    struct Case {
        const char* guards;
        bool inReplay;
        std::optional<hostsim::Handle> nullHandle;
        std::string line;  // the command
        std::function<std::string(const CaptureFixture&)> error;
    };
    auto just = [](std::string text) { return [text](const CaptureFixture&) { return text; }; };
    const Case cases[] = {
        {"no name", true, {}, "flycue_capture_start", just(usage)},
        {"two names", true, {}, "flycue_capture_start a.json b.json", just(usage)},
        {"outside a replay", false, {}, "flycue_capture_start play.json", just(noReplay)},
        {"a replay still loading", true, hostsim::Handle::Replay, "flycue_capture_start play.json",
         just(noReplay)},
        {"a replay without its file", true, hostsim::Handle::ReplayFile,
         "flycue_capture_start play.json", just(noReplay)},
        {"a folder",
         true,
         {},
         "flycue_capture_start folder.json",
         [](const CaptureFixture& f) {
             return "Error: refused to write over a folder: " + f.joined("folder.json");
         }},
        {"a folder that is not there",
         true,
         {},
         "flycue_capture_start missing/play.json",
         [](const CaptureFixture& f) {
             return "Error: failed to create file: " + f.joined("missing/play.json") + ": " +
                    missingReason;
         }},
#if defined(_WIN32)
        {"a device name",
         true,
         {},
         "flycue_capture_start NUL",
         [device](const CaptureFixture& f) { return device + f.joined("NUL"); }},
        {"a device name with an extension",
         true,
         {},
         "flycue_capture_start com1.json",
         [device](const CaptureFixture& f) { return device + f.joined("com1.json"); }},
#else
        {"a device", true, {}, "flycue_capture_start /dev/null", just(device + "/dev/null")},
#endif
        {"stopping without a capture",
         true,
         {},
         "flycue_capture_stop",
         just("Error: no capture is running: start one with flycue_capture_start <filename>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        capture.folder.write("flycue/play.json", "earlier");
        fs::create_directories(capture.file("folder.json"));
        hostsim::Game& game = capture.fixture.game;
        if (c.inReplay) {
            game.startReplay(1.0);
        }
        if (c.nullHandle) {
            game.handOutNull(*c.nullHandle, 1);
        }
        EXPECT_EQ(capture.run(c.line), Lines{c.error(capture)});
        EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::none);
        EXPECT_EQ(readFile(capture.file("play.json")), "earlier");
        EXPECT_EQ(game.faults(), std::vector<std::string>{});
        game.renderFrames(4);
        EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 0u);
    }
}

TEST(CaptureCommandsTest, TheDataFoldersFlycueFolderIsMadeWhenMissing) {
    struct Case {
        const char* guards;
        const char* dataFolder;  // in the temporary folder
        bool made;               // whether the start makes DATA/flycue and the capture runs
    };
    const Case cases[] = {
        {"the data folder without its flycue folder", "data", true},
        {"no data folder: it is the host's, not made", "gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        fs::path data = capture.folder.path() / c.dataFolder;
        if (c.made) {
            fs::create_directory(data);
        }
        capture.fixture.game.setDataFolder(data);
        capture.fixture.game.startReplay(0.0);
        const std::string folder = data.string() + separator + "flycue";
        const std::string target = folder + separator + "play.json";
        if (c.made) {
            EXPECT_EQ(capture.run("flycue_capture_start play.json"),
                      Lines{"Capturing to " + target});
            capture.play(30);
            EXPECT_EQ(capture.run("flycue_capture_stop"),
                      Lines{"Captured 16 samples, replay time 0.0 to 0.5 s, to " + target});
            EXPECT_TRUE(fs::is_regular_file(data / "flycue" / "play.json"));
        } else {
            EXPECT_EQ(capture.run("flycue_capture_start play.json"),
                      Lines{"Error: failed to create folder: " + folder + ": " + missingReason});
            EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::none);
            EXPECT_FALSE(fs::exists(data));
        }
    }
}

#if !defined(_WIN32)
TEST(CaptureCommandsTest, AFifoIsRefusedWithoutWaiting) {
    CaptureFixture capture;
    ASSERT_EQ(mkfifo(capture.file("fifo.json").c_str(), 0600), 0);
    capture.fixture.game.startReplay(0.0);
    EXPECT_EQ(capture.run("flycue_capture_start fifo.json"),
              Lines{"Error: refused to write to a device, a pipe or a socket: " +
                    capture.joined("fifo.json")});
}
#endif

TEST(CaptureCommandsTest, AStartWhileOneRunsIsRefused) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start one.json");
    capture.play(10);
    EXPECT_EQ(capture.run("flycue_capture_start two.json"),
              Lines{"Error: a capture is running: flycue_capture_stop ends it first"});
    EXPECT_EQ(capture.fixture.plugin->capture.target, capture.file("one.json"));
    EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 6u);
}

const filelayer::WriteCalls systemCalls = filelayer::writeCalls;

int createDenied(const fs::path&, std::intptr_t&) {
    return writefaults::accessDenied;
}
int diskFull(std::intptr_t, const char*, std::size_t) {
    return writefaults::diskFull;
}
int renameDenied(const fs::path&, const fs::path&) {
    return writefaults::accessDenied;
}

TEST(CaptureCommandsTest, AFolderWithoutWriteAccessIsFoundWhenTheCaptureStarts) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    filelayer::WriteCalls calls = systemCalls;
    calls.create = createDenied;
    WriteCallsReplaced denied(calls);
    EXPECT_EQ(capture.run("flycue_capture_start play.json"),
              Lines{"Error: failed to create file: " + capture.joined("play.json") + ": " +
                    deniedReason});
    EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::none);
}

TEST(CaptureCommandsTest, AWriteThatFailsKeepsTheCaptureAndTheEarlierFile) {
    struct Case {
        const char* guards;
        filelayer::WriteCalls calls;
        std::string error;
    };
    filelayer::WriteCalls full = systemCalls;
    full.write = diskFull;
    filelayer::WriteCalls locked = systemCalls;
    locked.replace = renameDenied;
    const Case cases[] = {
        {"a full disk", full, "Error: failed to write file: {}: " + fullReason},
        {"a file that cannot be replaced", locked,
         "Error: failed to replace file: {}: " + deniedReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        capture.folder.write("flycue/play.json", "earlier");
        capture.fixture.game.startReplay(0.0);
        capture.run("flycue_capture_start play.json");
        capture.play(20);
        std::string error = c.error;
        error.replace(error.find("{}"), 2, capture.joined("play.json"));
        {
            WriteCallsReplaced failing(c.calls);
            EXPECT_EQ(capture.run("flycue_capture_stop"),
                      Lines{error + " (the capture is kept: flycue_capture_stop tries again)"});
        }
        EXPECT_EQ(readFile(capture.file("play.json")), "earlier");
        EXPECT_FALSE(fs::exists(capture.file("play.json.flycue-partial")));
        EXPECT_EQ(capture.play(20), Lines{}) << "no more samples";
        EXPECT_EQ(capture.run("flycue_capture_stop"),
                  Lines{"Captured 11 samples, replay time 0.0 to 0.33333334 s, to " +
                        capture.joined("play.json")})
            << "tried again";
        EXPECT_EQ(capture.read("play.json").at("samples"), 11);
    }
}

TEST(CaptureCommandsTest, WhatTookTheFilesPlaceSinceTheStartIsRefusedAtTheStop) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    capture.play(4);
    fs::create_directories(capture.file("play.json"));
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Error: refused to write over a folder: " + capture.joined("play.json") +
                    " (the capture is kept: flycue_capture_stop tries again)"});
    fs::remove(capture.file("play.json"));
    EXPECT_EQ(capture.run("flycue_capture_stop").size(), 1u);
    EXPECT_EQ(capture.read("play.json").at("samples"), 3);
}

TEST(CaptureCommandsTest, ANewStartAfterAFailedWriteSaysWhatItDrops) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    capture.play(6);
    {
        filelayer::WriteCalls full = systemCalls;
        full.write = diskFull;
        WriteCallsReplaced failing(full);
        capture.run("flycue_capture_stop");
    }
    EXPECT_EQ(capture.run("flycue_capture_start other.json"),
              Lines{"Capturing to " + capture.joined("other.json") +
                    " (the 4 samples not written are dropped)"});
}

TEST(CaptureCommandsTest, AnEmptyCaptureIsWrittenToo) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 0 samples to " + capture.joined("play.json")});
    EXPECT_EQ(capture.read("play.json").at("samples"), 0);
}

}  // namespace
