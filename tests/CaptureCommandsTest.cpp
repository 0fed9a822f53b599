/*
 * Drives the capture commands on a simulated game and checks three things: the console lines, the
 * samples held in memory and the file written. A capture starts with a file name, takes samples as
 * frames are rendered, and is written by the stop command or at unload; a write that fails leaves
 * it stopped but kept, so that a stop can be tried again. The game renders 60 frames a second
 * while the replay ticks 30 times, so a sample falls on every other frame, and the first frame
 * after a start or a seek gives none. Most expected counts follow from that: 20 frames make 10
 * samples.
 */
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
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
// The plug-in's error lines end with the system's own text for the failure, and its paths use the
// system's separator. Both differ by platform, so the expected pieces are set here once for all
// the tests.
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

// What a capture written before holds, as far as a new one looks.
const std::string earlierCapture = "{\"format\": \"flycue capture\", \"version\": 1}\n";

// A plug-in on a simulated game whose data folder has a "flycue" folder.
struct CaptureFixture {
    // The data folder has to be set before a command runs, since the plug-in resolves a bare file
    // name under its "flycue" folder. That folder is made here, so tests about other things do not
    // depend on the start making it.
    CaptureFixture() {
        fixture.game.setDataFolder(folder.path());
        fs::create_directories(folder.path() / "flycue");
    }

    // Builds the path as the console shows it, by joining text and not path objects. The name is
    // kept exactly as given, which lets a test pass "missing/play.json" or a name already escaped.
    std::string joined(const std::string& name) const {
        return folder.path().string() + separator + "flycue" + separator + name;
    }
    fs::path file(const std::string& name) const { return folder.path() / "flycue" / name; }
    Lines run(const std::string& line) { return fixture.run(line); }
    // Plays the replay on for that many frames; returns the lines logged.
    Lines play(std::uint64_t frames) {
        // Lines from earlier commands are cleared first, so what is returned was logged during
        // these frames.
        fixture.game.clearConsole();
        fixture.game.renderFrames(frames);
        return fixture.game.consoleLines();
    }
    // parse throws on text that is not JSON, so a damaged or missing file fails the test that
    // reads it.
    json read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return json::parse(in);
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the game and
    // the plug-in that may still write into it.
    TempFolder folder;
    PluginFixture fixture;
};

// Collects the times of the first track, the ball's, across its segments. A row begins with its
// replay time, so gaps between segments vanish and the times come out in file order.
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
    // What the game showed on the frames that show the actors at the tick
    // the replay time names: the replay time and the ball. The first frame
    // after the start shows the time 0.0 with the actors a frame on.
    std::map<float, Vector> shown;
    // The observer is set before the capture starts, so it sees the same frames as the plug-in. It
    // keeps its own record of time and ball position, and the file is compared with that record
    // instead of with numbers worked out in advance.
    game.setFrameObserver([&](const hostsim::FrameRecord& record) {
        std::optional<hostsim::ActorPose> ball = game.ballNow();
        // At 60 frames a second the play clock advances half a tick a frame, so ticks is a whole
        // number on every second frame. The tolerance of 1e-6 absorbs the rounding of the clock.
        // The count() test keeps the first position seen for a replay time.
        double ticks = game.playClock() * game.rates().replayHz;
        bool atTick = std::abs(ticks - std::round(ticks)) < 1e-6;
        if (ball && atTick && shown.count(record.replayTime) == 0) {
            shown[record.replayTime] = ball->location;
        }
    });
    EXPECT_EQ(capture.run("flycue_capture_start play.json"),
              Lines{"Capturing to " + capture.joined("play.json")});
    // Five seconds are 300 frames and 150 ticks, the first at 1/30 s and the last at 5.0 s. The
    // empty list says that sampling logs nothing.
    EXPECT_EQ(capture.play(60 * 5), Lines{});
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 150 samples, replay time 0.033333335 to 5.0 s, to " +
                    capture.joined("play.json")});
    json file = capture.read("play.json");
    EXPECT_EQ(file.at("samples"), 150);
    EXPECT_EQ(file.at("replay"), (json{{"id", "7C1D59A84E2B4F03A6D9E2C5B81F0A47"},
                                       {"name", "Kickoff goal"},
                                       {"map", "Stadium_P"},
                                       {"record_fps", 30.0}}));
    // One row per replay time, the ball where the game showed it then.
    const json& ball = file.at("tracks")[0];
    ASSERT_EQ(ball.at("segments").size(), 1u);
    // Equal sizes are asserted before the loop because the loop advances an iterator through the
    // map without testing for its end. The map sorts by time, which is the order the rows must
    // have.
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
    // The last tick before 3 s is number 89, at 89 / 30 s, and the first one back is at 4.5 s. The
    // absence splits the track in two, so a reader does not join the positions on either side of
    // it.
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
    // Thirty frames are half a second, or 15 samples. In the seek back, 120 frames give 60 samples
    // up to 2.0 s; those up to 1.0 s stay, 30 of them, and 15 new ones follow up to 1.5 s, 45 in
    // all. The later samples go when the first new one is taken, not at the seek itself: paused at
    // 0.5 s, the capture still holds its 60.
    const Case cases[] = {
        // 60 frames a second, 30 ticks: a sample every other frame, none on
        // the first after the start or a seek.
        {"a pause adds nothing", {"play 30", "pause", "play 120", "resume", "play 30"}, 30, 1.0f},
        {"a seek back replaces what followed", {"play 120", "seek 1", "play 30"}, 45, 1.5f},
        {"a stretch played twice is kept once",
         {"play 120", "seek 0", "play 120", "play 60"},
         90,
         3.0f},
        {"a seek back and a pause there keep what followed until the play goes on",
         {"play 120", "seek 0.5", "pause", "play 60"},
         60,
         2.0f},
        {"a seek back, a pause there, then the play",
         {"play 120", "seek 0.5", "pause", "play 60", "resume", "play 30"},
         30,
         1.0f},
        {"a seek forward", {"play 30", "seek 10", "play 30"}, 30, 10.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        hostsim::Game& game = capture.fixture.game;
        game.startReplay(0.0);
        capture.run("flycue_capture_start play.json");
        for (const std::string& step : c.session) {
            // A step is an action, optionally followed by a space and a number. For "pause" find()
            // returns npos, so substr takes the whole step, the sizes match and the value stays
            // empty.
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
        // Asserted before back() is called, which has no meaning on an empty vector.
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

// Recording is switched on around a single frame and the earlier calls are cleared, so the list
// holds just what the plug-in asked of the game in that frame, in order.
std::vector<std::string> callsOfOneFrame(hostsim::Game& game) {
    game.clearCalls();
    game.recordCalls(true);
    game.renderFrame();
    game.recordCalls(false);
    return callNames(game.calls());
}

// The calls of a frame that takes no sample: the drawable still looks up the replay and its time.
// The order matters beyond the comparison, because another test inserts further calls at position
// 6, right after the two time calls.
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
    // The recording is swapped for one that holds two samples, so the maximum is reached within a
    // few frames. The six frames that follow bring three ticks, one more than fits.
    capture.fixture.plugin->capture.recording = CaptureRecording(2);
    game.renderFrames(6);
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "a capture at its maximum";
}

TEST(CaptureCommandsTest, WhileCapturingOnlyANewReplayTimeReachesTheBallAndTheCars) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(3.5);  // Ridge demolished: three cars
    capture.run("flycue_capture_start play.json");
    // The ball is asked for after the replay's time is known, then the cars. A null test follows
    // each handle before it is used, and those tests are part of the expected list.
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
    // A car costs ten calls, and its player and name are looked up anew in each sample. At 3.5 s
    // one of the four players is off the field, so three cars are expected.
    for (int car = 0; car < 3; ++car) {
        sampled.insert(sampled.end(),
                       {"Get", "IsNull", "GetPRI", "IsNull", "GetPlayerName", "IsNull", "ToString",
                        "GetTeamNum", "GetLocation", "GetRotation"});
    }
    sampled.insert(sampled.end(), {"ReplayReleased", "CanvasReleased", "CanvasReleased"});
    // The first frame after the start asks which replay is shown and takes
    // no sample: it shows the time 3.5 with the actors a frame on.
    std::vector<std::string> settled = frameWithoutCapture;
    // The identity calls go in after the time calls and before the releases, where a sampling
    // frame has its ball and cars.
    settled.insert(settled.begin() + 6, {"GetReplay", "IsNull", "GetId", "IsNull", "ToString",
                                         "GetReplayName", "IsNull", "ToString"});
    // 60 frames a second from 3.5 s: the replay's ticks (30 a second) fall
    // on the second frame and every other one after it.
    EXPECT_EQ(callsOfOneFrame(game), settled) << "the first frame";
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the next tick";
    EXPECT_EQ(callsOfOneFrame(game), frameWithoutCapture) << "the same replay time again";
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the tick after";
    // After a seek the capture asks again which replay is shown and skips one frame, just as at
    // the start. The ticks that follow are sampled although their times were taken before.
    game.seekReplay(3.5);  // back
    EXPECT_EQ(callsOfOneFrame(game), settled) << "the first frame after a seek";
    EXPECT_EQ(callsOfOneFrame(game), sampled) << "the tick after it";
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
        game.renderFrame();  // the first frame: no sample
        // The null is handed out on the second frame, the first tick to be sampled. The later
        // frames show that the handle's absence does not stop the capture: the next tick has the
        // ball and all four cars again.
        game.handOutNull(c.handle, 1);
        game.renderFrame();
        game.renderFrames(1);  // the same replay time: no sample
        game.renderFrames(1);  // the next tick, every handle as it should be
        const CaptureRecording& recording = capture.fixture.plugin->capture.recording;
        // A null handle costs its actor, not the sample: both ticks are there. The size is
        // asserted because the lines below index into the samples.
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
    // Twenty minutes of 60 seconds at one tick a second give the 1200. The limit comes from the
    // rate the replay states, not from the rate at which it really ticks.
    EXPECT_EQ(capture.fixture.plugin->capture.recording.maxSamples(), 1200u);
    // 2400 frames bring 1200 ticks, which fill the capture without a word. It takes the next tick,
    // two frames later, to find that there is no room and to log the line.
    EXPECT_EQ(capture.play(2 * 1200), Lines{}) << "up to the last tick that fits";
    EXPECT_EQ(capture.play(2), Lines{"Capture stopped: 1200 samples is the most one capture holds; "
                                     "flycue_capture_stop writes them"});
    EXPECT_EQ(capture.play(600), Lines{}) << "said once";
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 1200 samples, replay time 0.033333335 to 40.0 s, to " +
                    capture.joined("long.json")});
    EXPECT_EQ(capture.read("long.json").at("samples"), 1200);
}

TEST(CaptureCommandsTest, SamplingAllocatesOnlyAChunkAtATime) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    // The first sample makes allocations that happen once. Taking it before the counter exists
    // keeps them out of the count.
    game.renderFrames(2);  // the players' table made
    std::size_t allocations = 0;
    {
        // The counter lives in its own scope and is read inside it, so that the checks afterwards,
        // which may allocate too, are not counted.
        AllocationCounter counter;
        game.renderFrames(2 * 3000);
        allocations = counter.count();
    }
    // One sample from the two frames before, and one for every second frame of the 6000. Without
    // this check a capture that had stopped early would pass the allocation limit with ease.
    ASSERT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 3001u);
    // A chunk of samples a 1024 of them, of cars a 2048 (some 11000), and the
    // lists of chunks doubling: some twenty allocations, never one a sample.
    EXPECT_LE(allocations, 20u);
}

TEST(CaptureCommandsTest, MemoryThatRunsOutWhileSamplingStopsTheCaptureAndKeepsItsSamples) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    game.renderFrames(2);
    const CaptureRecording& recording = capture.fixture.plugin->capture.recording;
    std::size_t before = recording.samples().size();
    game.clearConsole();
    // The samples after the frame on which memory ran out.
    std::optional<std::size_t> atFailure;
    const AllocationCounter* counter = nullptr;
    // The observer notes the number of samples on the first frame at which the counter reports a
    // failure. Comparing that number with the final one shows whether anything was added
    // afterwards.
    game.setFrameObserver([&](const hostsim::FrameRecord&) {
        if (counter != nullptr && !atFailure && counter->failed()) {
            atFailure = recording.samples().size();
        }
    });
    {
        // The first allocation from here on: the recording's next chunk.
        AllocationCounter failing(1);
        counter = &failing;
        // 1200 ticks are more than the 1024 samples of one chunk, so the recording has to ask for
        // memory at some point in this stretch.
        game.renderFrames(2 * 1200);
        EXPECT_TRUE(failing.failed());
        // The observer reads the counter through this pointer. It is cleared before the counter
        // goes out of scope, since the pointer would dangle from then on.
        counter = nullptr;
    }
    // The observer holds references to this test's variables, so it is taken off once they are no
    // longer needed.
    game.setFrameObserver(nullptr);
    EXPECT_EQ(game.consoleLines(),
              Lines{"Error: not enough memory to capture more; flycue_capture_stop writes what "
                    "was taken to " +
                    capture.joined("play.json")});
    std::size_t kept = recording.samples().size();
    ASSERT_TRUE(atFailure);
    EXPECT_GT(kept, before) << "sampled on until memory ran out";
    EXPECT_EQ(kept, *atFailure) << "what was sampled before stays; nothing after";
    const CaptureSample& last = recording.samples().back();
    // Samples name their cars as a range in one shared list. If the last range ends where the list
    // ends, the sample that failed has left no cars behind without an owner.
    EXPECT_EQ(last.firstCar + last.carCount, recording.cars().size()) << "the last sample whole";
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
    // Some expected lines contain the path of a temporary folder that does not exist until the
    // case runs, so an error is a function of the fixture. This wraps a fixed text in such a
    // function.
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
        // The file is no capture, so a start that got as far as looking at it would refuse it for
        // that reason. The cases that expect the message about the replay thus also show that the
        // replay is checked before the file.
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
        // Frames are rendered after the failure to show that the refused command left nothing
        // sampling in the background.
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
        // Replaces the data folder that the fixture set, before the first command uses it. In the
        // first case the folder exists without "flycue" in it; in the second it does not exist at
        // all.
        capture.fixture.game.setDataFolder(data);
        capture.fixture.game.startReplay(0.0);
        const std::string folder = data.string() + separator + "flycue";
        const std::string target = folder + separator + "play.json";
        if (c.made) {
            EXPECT_EQ(capture.run("flycue_capture_start play.json"),
                      Lines{"Capturing to " + target});
            capture.play(30);
            Lines stopped = capture.run("flycue_capture_stop");
            ASSERT_EQ(stopped.size(), 1u);
            // Just the ends of the line are compared, since the point here is where the file went
            // and not how many samples it holds.
            EXPECT_TRUE(stopped[0].starts_with("Captured ") &&
                        stopped[0].ends_with(" to " + target))
                << stopped[0];
            std::ifstream in(data / "flycue" / "play.json", std::ios::binary);
            EXPECT_GT(json::parse(in).at("samples").get<int>(), 0);
        } else {
            // One level is created at most. With the data folder absent the creation fails as a
            // missing path, and the last check confirms that the parent was not made on the way.
            EXPECT_EQ(capture.run("flycue_capture_start play.json"),
                      Lines{"Error: failed to create folder: " + folder + ": " + missingReason});
            EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::none);
            EXPECT_FALSE(fs::exists(data));
        }
    }
}

#if !defined(_WIN32)
// On Linux a name is its bytes: one that is no UTF-8 makes its file, and the
// lines show the bytes escaped (a lone 0x9B is the 8-bit CSI a terminal acts
// on), as every quoted text.
TEST(CaptureCommandsTest, ANameOfNoUtf8ShowsEscaped) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    EXPECT_EQ(capture.run("flycue_capture_start \x9b[2J\xff.json"),
              Lines{"Capturing to " + capture.joined("\\x9b[2J\\xff.json")});
    // Five frames hold two ticks, on the second and fourth frame, at 1/30 and 2/30 s.
    capture.play(5);
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 2 samples, replay time 0.033333335 to 0.06666667 s, to " +
                    capture.joined("\\x9b[2J\\xff.json")});
    // The escapes belong to the console line alone: the file on disk carries the raw bytes of the
    // name.
    EXPECT_TRUE(fs::exists(capture.file("\x9b[2J\xff.json")));
}

TEST(CaptureCommandsTest, AFifoIsRefusedWithoutWaiting) {
    CaptureFixture capture;
    // Opening a FIFO for writing blocks until some process opens it for reading. The kind of file
    // therefore has to be found out before it is opened, or the command would hang the game, and
    // this test with it.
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
    // The refused start must not touch the running capture: its target is still the first file,
    // and the five samples from ten frames are still there.
    EXPECT_EQ(capture.fixture.plugin->capture.target, capture.file("one.json"));
    EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 5u);
}

// A copy of the file calls as they are before a test replaces one. Each failing set starts from
// this copy and changes a single call, so the others still reach the real file system.
const filelayer::WriteCalls systemCalls = filelayer::writeCalls;

int createDenied(const fs::path&, std::intptr_t&) {
    return writefaults::accessDenied;
}
// Fails at the first write whatever its size, so none of the capture's bytes reach the file.
int diskFull(std::intptr_t, const char*, std::size_t) {
    return writefaults::diskFull;
}
// Fails at the last step, when the finished temporary file is to take the target's place.
int renameDenied(const fs::path&, const fs::path&) {
    return writefaults::accessDenied;
}

TEST(CaptureCommandsTest, AFolderWithoutWriteAccessIsFoundWhenTheCaptureStarts) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    filelayer::WriteCalls calls = systemCalls;
    calls.create = createDenied;
    // The replacement lasts as long as this object. It is made after the fixture, so it ends
    // before the fixture is torn down.
    WriteCallsReplaced denied(calls);
    // The start already tries to create a file, so a folder without write access is reported
    // before anything is sampled and not after a long capture.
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
        capture.folder.write("flycue/play.json", earlierCapture);
        capture.fixture.game.startReplay(0.0);
        capture.run("flycue_capture_start play.json");
        capture.play(20);
        std::string error = c.error;
        // The braces in the expected text mark where the path goes. It is filled in here because
        // each case has a temporary folder of its own.
        error.replace(error.find("{}"), 2, capture.joined("play.json"));
        {
            // The failing calls are confined to this block. The second stop below runs with the
            // real ones again and can succeed.
            WriteCallsReplaced failing(c.calls);
            EXPECT_EQ(capture.run("flycue_capture_stop"),
                      Lines{error + " (the capture is kept: flycue_capture_stop tries again)"});
        }
        EXPECT_EQ(readFile(capture.file("play.json")), earlierCapture);
        // The folder must hold one entry, the earlier file. A temporary file left over from the
        // failed write would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(capture.folder.path() / "flycue"),
                                fs::directory_iterator()),
                  1)
            << "no temporary file left";
        // After a failed write the capture is stopped, not resumed: twenty more frames add
        // nothing, and the second stop writes the same 10 samples from the first 20 frames.
        EXPECT_EQ(capture.play(20), Lines{}) << "no more samples";
        EXPECT_EQ(capture.run("flycue_capture_stop"),
                  Lines{"Captured 10 samples, replay time 0.033333335 to 0.33333334 s, to " +
                        capture.joined("play.json")})
            << "tried again";
        EXPECT_EQ(capture.read("play.json").at("samples"), 10);
    }
}

TEST(CaptureCommandsTest, WhatTookTheFilesPlaceSinceTheStartIsRefusedAtTheStop) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    capture.play(4);
    // A folder can be made under this name because the start leaves no file at the target, though
    // it has tested that one can be created. The target is therefore checked a second time at the
    // stop.
    fs::create_directories(capture.file("play.json"));
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Error: refused to write over a folder: " + capture.joined("play.json") +
                    " (the capture is kept: flycue_capture_stop tries again)"});
    // With the folder out of the way the capture that was kept can be written. Its two samples
    // come from the four frames played before the first stop.
    fs::remove(capture.file("play.json"));
    EXPECT_EQ(capture.run("flycue_capture_stop").size(), 1u);
    EXPECT_EQ(capture.read("play.json").at("samples"), 2);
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
    // A capture whose write failed does not block a new start, unlike one that is running. Its
    // three samples, from six frames, are given up, and the line says so.
    EXPECT_EQ(capture.run("flycue_capture_start other.json"),
              Lines{"Capturing to " + capture.joined("other.json") +
                    " (the 3 samples not written are dropped)"});
}

TEST(CaptureCommandsTest, AnEmptyCaptureIsWrittenToo) {
    CaptureFixture capture;
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    // With no samples there is no first or last time, so the line leaves the time range out. The
    // file is written all the same.
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 0 samples to " + capture.joined("play.json")});
    EXPECT_EQ(capture.read("play.json").at("samples"), 0);
}

TEST(CaptureCommandsTest, NoTimeThatIsNotFiniteReachesTheFile) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(12.0);
    capture.run("flycue_capture_start play.json");
    capture.play(60);
    // 1e300 is far beyond the range of a float, which the next line relies on: the replay time is
    // handed out as one.
    game.seekReplay(1e300);  // the replay time becomes infinite
    EXPECT_EQ(game.replayTime(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(capture.play(10), Lines{});
    game.seekReplay(13.5);
    capture.play(2);  // a first frame, then a tick
    // Sixty frames from 12.0 s give 30 samples up to 13.0 s, the ten frames at infinity give none,
    // and the tick at 13.533334 s is the 31st. Had an infinite time been kept, the seek to 13.5 s
    // would have counted as a seek back.
    EXPECT_EQ(capture.run("flycue_capture_stop"),
              Lines{"Captured 31 samples, replay time 12.033334 to 13.533334 s, to " +
                    capture.joined("play.json")});
    json file = capture.read("play.json");  // JSON has no infinity: it would not parse
    EXPECT_EQ(file.at("time_range")[1].get<float>(), 13.533334f);
}

TEST(CaptureCommandsTest, ARecordRateThatIsNoRateIsWrittenAsTheGamesAndSaidSo) {
    struct Case {
        const char* guards;
        float recordFps;
        std::string note;  // after the line's path
        double written;
    };
    const Case cases[] = {
        {"the game's own", 30.0f, "", 30.0},
        {"another rate taken", 60.0f, "", 60.0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(),
         " (the replay's record rate, nan, is no rate from 1 to 120: the file gives 30.0)", 30.0},
        {"infinite", std::numeric_limits<float>::infinity(),
         " (the replay's record rate, inf, is no rate from 1 to 120: the file gives 30.0)", 30.0},
        {"none", 0.0f,
         " (the replay's record rate, 0.0, is no rate from 1 to 120: the file gives 30.0)", 30.0},
        {"absurdly fast", 1000.0f,
         " (the replay's record rate, 1000.0, is no rate from 1 to 120: the file gives 30.0)",
         30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        capture.fixture.game.replayInfo().recordFps = c.recordFps;
        capture.fixture.game.startReplay(0.0);
        // The rate is judged at the start, and an unusable one does not prevent the capture. The
        // user reads which value was replaced, while rates that are taken as they are add nothing
        // to the line.
        EXPECT_EQ(capture.run("flycue_capture_start play.json"),
                  Lines{"Capturing to " + capture.joined("play.json") + c.note});
        capture.play(10);
        capture.run("flycue_capture_stop");
        // The file has to carry a finite number in any case, because JSON cannot express nan or
        // infinity.
        EXPECT_EQ(capture.read("play.json").at("replay").at("record_fps"), c.written);
    }
}

TEST(CaptureCommandsTest, AnotherReplayStopsTheCaptureAndKeepsWhatItTook) {
    const std::string stopped =
        "Capture stopped: another replay is shown; flycue_capture_stop writes the 1800 samples "
        "of the one before";
    struct Case {
        const char* guards;
        const char* id;
        const char* name;
        std::uint64_t framesBetween;  // rendered outside a replay
        std::vector<std::string> lines;
        std::size_t samples;
    };
    // A replay is recognised by its id and its name together: a change of either one stops the
    // capture, even with no frame of the menu in between. If both agree, the capture goes on. The
    // replay then starts over from 0 s, so the two stretches of 60 frames leave 60 samples in
    // place of the 1800.
    const Case cases[] = {
        {"another replay, opened after frames of the menu",
         "0F3B",
         "Another match",
         30,
         {stopped},
         1800},
        {"another replay, opened at once", "0F3B", "Another match", 0, {stopped}, 1800},
        {"another replay of the same name", "0F3B", "Kickoff goal", 30, {stopped}, 1800},
        {"another name for the same id",
         "7C1D59A84E2B4F03A6D9E2C5B81F0A47",
         "Renamed",
         30,
         {stopped},
         1800},
        // The same replay again: its start played again replaces what
        // followed, as a seek back does.
        {"the same replay opened again",
         "7C1D59A84E2B4F03A6D9E2C5B81F0A47",
         "Kickoff goal",
         30,
         {},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        hostsim::Game& game = capture.fixture.game;
        game.startReplay(0.0);
        capture.run("flycue_capture_start play.json");
        capture.play(60 * 60);
        game.stopReplay();
        capture.play(c.framesBetween);
        // The identity is changed after the replay is stopped and before the next one starts, so
        // the plug-in meets it when it first asks about the new replay.
        game.replayInfo().id = c.id;
        game.replayInfo().name = c.name;
        game.startReplay(0.0);
        EXPECT_EQ(capture.play(60), c.lines);
        EXPECT_EQ(capture.play(60), Lines{}) << "said once";
        EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), c.samples);
        // In the case of the same replay the capture is still running, so the checks of a stopped
        // one do not apply.
        if (c.lines.empty()) {
            continue;
        }
        EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::stopped);
        EXPECT_EQ(capture.run("flycue_capture_stop"),
                  Lines{"Captured 1800 samples, replay time 0.033333335 to 60.0 s, to " +
                        capture.joined("play.json")});
        // The file names the replay that the samples came from, although another one is shown by
        // the time it is written.
        EXPECT_EQ(capture.read("play.json").at("replay").at("id"),
                  "7C1D59A84E2B4F03A6D9E2C5B81F0A47");
    }
}

TEST(CaptureCommandsTest, NoSampleIsTakenUntilTheReplayShownIsKnown) {
    CaptureFixture capture;
    hostsim::Game& game = capture.fixture.game;
    game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    // The replay's file is missing for three frames. The tick on the second of them goes by
    // unsampled, as it could not be said which replay it belongs to.
    game.handOutNull(hostsim::Handle::ReplayFile, 3);
    game.renderFrames(3);
    EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 0u);
    game.renderFrames(1);  // known: the first frame once it is
    EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 0u);
    // The fourth frame is the first with a known replay and is skipped as a first frame, although
    // a tick falls on it. The next tick is on the sixth frame, number 3, which explains the time
    // of 3/30 s.
    game.renderFrames(2);
    ASSERT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 1u);
    EXPECT_EQ(capture.fixture.plugin->capture.recording.samples()[0].time, 3.0f / 30.0f);
    EXPECT_EQ(game.faults(), std::vector<std::string>{});
}

TEST(CaptureCommandsTest, AtUnloadWhatWasTakenIsWritten) {
    struct Case {
        const char* guards;
        bool captured;                                // a capture started
        std::function<void(CaptureFixture&)> before;  // after 20 frames
        Lines lines;                                  // {} in a line: the path
        std::optional<std::size_t> samples;           // in the file
    };
    // Leaves a capture stopped with its samples unwritten. The failing calls end with the lambda,
    // so the write at unload finds a working file system.
    auto stopFailing = [](CaptureFixture& f) {
        filelayer::WriteCalls full = systemCalls;
        full.write = diskFull;
        WriteCallsReplaced failing(full);
        f.run("flycue_capture_stop");
    };
    const Case cases[] = {
        {"a capture running",
         true,
         [](CaptureFixture&) {},
         {"Captured 10 samples, replay time 0.033333335 to 0.33333334 s, to {}"},
         10},
        {"a capture whose write failed",
         true,
         stopFailing,
         {"Captured 10 samples, replay time 0.033333335 to 0.33333334 s, to {}"},
         10},
        {"a capture written already",
         true,
         [](CaptureFixture& f) { f.run("flycue_capture_stop"); },
         {},
         10},
        {"no capture", false, [](CaptureFixture&) {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        CaptureFixture capture;
        capture.fixture.game.startReplay(0.0);
        if (c.captured) {
            capture.run("flycue_capture_start play.json");
        }
        capture.play(20);
        c.before(capture);
        // The lines of the start and of a stop are cleared, so the comparison covers what
        // unloading itself says. A capture that was already written has to say nothing more.
        capture.fixture.game.clearConsole();
        capture.fixture.plugin->onUnload();
        Lines expected = c.lines;
        for (std::string& line : expected) {
            // An empty list of lines skips this loop, so find() is called just on texts that
            // contain the braces.
            line.replace(line.find("{}"), 2, capture.joined("play.json"));
        }
        EXPECT_EQ(capture.fixture.game.consoleLines(), expected);
        if (c.samples) {
            EXPECT_EQ(capture.read("play.json").at("samples"), *c.samples);
        } else {
            EXPECT_FALSE(fs::exists(capture.file("play.json")));
        }
        // Whatever the state of the capture, unloading has to take the drawable off the game, or
        // frames would still call into a plug-in that is gone.
        EXPECT_EQ(capture.fixture.game.drawableCount(), 0u);
    }
}

TEST(CaptureCommandsTest, AWriteThatFailsAtUnloadSaysTheCaptureIsLost) {
    CaptureFixture capture;
    capture.folder.write("flycue/play.json", "{\"format\": \"flycue capture\"}");
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    capture.play(20);
    capture.fixture.game.clearConsole();
    {
        filelayer::WriteCalls full = systemCalls;
        full.write = diskFull;
        WriteCallsReplaced failing(full);
        // Unloading is the last chance to write, so the message differs from that of a failed
        // stop: there is no later command to try again with.
        capture.fixture.plugin->onUnload();
    }
    EXPECT_EQ(capture.fixture.game.consoleLines(),
              Lines{"Error: failed to write file: " + capture.joined("play.json") + ": " +
                    fullReason + " (the plug-in is unloading: the capture is lost)"});
    // Losing the capture must not cost the earlier file as well: its bytes are unchanged after the
    // failed write.
    EXPECT_EQ(readFile(capture.file("play.json")), "{\"format\": \"flycue capture\"}");
}

// The files a capture does not replace, refused at the start and at the stop.
TEST(CaptureCommandsTest, AFileThatIsNotACaptureOrIsReadOnlyIsNotReplaced) {
    const std::string shot = R"([{"time": 0, "location": [0, 0, 0], "rotation": [1, 0, 0, 0]}])";
    const std::string notCapture =
        "Error: refused to replace a file that is not a flycue capture: ";
    struct Case {
        const char* guards;
        std::string name;
        std::string bytes;
        bool readOnly;
        std::string error;  // the path follows
    };
    // An existing file may be replaced if its first member says that it is a flycue capture. The
    // cases come close to that: the right words in plain text, the right member in second place,
    // and a format name that merely begins the same. The read-only file is a real capture, so its
    // refusal rests on the permission alone.
    const Case cases[] = {
        {"an animation", "shot.json", shot, false, notCapture},
        {"an empty file", "empty.json", "", false, notCapture},
        {"notes", "notes.txt", "flycue capture of the kickoff", false, notCapture},
        {"a capture's format as a later member", "late.json",
         "{\"version\": 1, \"format\": \"flycue capture\"}", false, notCapture},
        {"another format", "other.json", "{\"format\": \"flycue capture2\"}", false, notCapture},
        {"a read-only capture", "locked.json", earlierCapture, true,
         "Error: refused to replace a read-only file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // Each file is tried at both moments the target is checked. In the second round it appears
        // while the capture runs, so the check made at the start cannot have seen it.
        for (bool atStop : {false, true}) {
            SCOPED_TRACE(atStop ? "put there after the start" : "there at the start");
            CaptureFixture capture;
            capture.fixture.game.startReplay(0.0);
            fs::path file = capture.file(c.name);
            auto put = [&] {
                capture.folder.write("flycue/" + c.name, c.bytes);
                if (c.readOnly) {
                    // The permissions are set after the bytes are written, since the file could
                    // not be written to afterwards.
                    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read);
                }
            };
            Lines expected{c.error + capture.joined(c.name)};
            if (atStop) {
                capture.run("flycue_capture_start " + c.name);
                capture.play(10);
                put();
                // At the stop there are samples to lose, so the line adds that the capture is
                // kept. The five from ten frames are still in memory.
                expected[0] += " (the capture is kept: flycue_capture_stop tries again)";
                EXPECT_EQ(capture.run("flycue_capture_stop"), expected);
                EXPECT_EQ(capture.fixture.plugin->capture.recording.samples().size(), 5u);
            } else {
                put();
                EXPECT_EQ(capture.run("flycue_capture_start " + c.name), expected);
                EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::none);
            }
            EXPECT_EQ(readFile(file), c.bytes);
            // A refusal must not alter the file's permissions either, for instance by lifting the
            // read-only mark to get the write through.
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write,
                      c.readOnly ? fs::perms::none : fs::perms::owner_write);
            EXPECT_EQ(std::distance(fs::directory_iterator(capture.folder.path() / "flycue"),
                                    fs::directory_iterator()),
                      1)
                << "nothing left beside it";
            // Write access is given back after the checks, so that nothing read-only stays behind
            // in the temporary folder.
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

TEST(CaptureCommandsTest, ACaptureReplacesAnEarlierCapture) {
    CaptureFixture capture;
    capture.folder.write("flycue/play.json", earlierCapture);
    capture.fixture.game.startReplay(0.0);
    capture.run("flycue_capture_start play.json");
    capture.play(10);
    EXPECT_EQ(capture.run("flycue_capture_stop").size(), 1u);
    EXPECT_EQ(capture.read("play.json").at("samples"), 5);
    // As the writer writes it, and as a person may lay it out.
    capture.folder.write("flycue/play.json", " \r\n{\n  \"format\" :\t\"flycue capture\" }");
    // White space before the brace and around the colon does not hide the format, so this file
    // counts as a capture. That the phase is running shows that the start accepted it.
    capture.run("flycue_capture_start play.json");
    EXPECT_EQ(capture.fixture.plugin->capture.phase, CaptureSession::Phase::running);
}

#if defined(_WIN32)
TEST(CaptureCommandsTest, AnAlternateDataStreamIsRefused) {
    CaptureFixture capture;
    capture.folder.write("flycue/play.json", earlierCapture);
    capture.fixture.game.startReplay(0.0);
    // On Windows a colon in a file name leads to a stream of that file. The first name would hide
    // the capture in a side stream of play.json, the second is another way to write its main
    // content, and the third would bring new.json into being with the capture out of sight.
    for (const char* name : {"play.json:hidden", "play.json::$DATA", "new.json:x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(capture.run(std::string("flycue_capture_start ") + name),
                  Lines{"Error: refused to write to an alternate data stream (a name with a "
                        "colon): " +
                        capture.joined(name)});
    }
    // The refusal has to come before anything is opened: opening a stream of a file that does not
    // exist creates the file, which the next check would find.
    EXPECT_EQ(readFile(capture.file("play.json")), earlierCapture);
    EXPECT_FALSE(fs::exists(capture.file("new.json")));
}
#endif

}  // namespace
