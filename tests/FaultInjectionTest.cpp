#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleLine.h"
#include "FileLayer.h"
#include "HostSession.h"
#include "Logging.h"
#include "support/AllocationCounter.h"
#include "support/FrameFixtures.h"
#include "support/PluginFixture.h"
#include "support/SystemErrorText.h"
#include "support/TempFolder.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// Faults the host's machine can produce but a test machine will not on its
// own, injected under the flycue_load command that the plug-in registered
// with the simulated game. Each ends the load with its "Error: " line and
// leaves the animation loaded before as it was; the sanitizer build's leak
// check shows that none leaks.
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr const char* separator = "\\";
#else
constexpr const char* separator = "/";
#endif

constexpr const char* twoKeys = R"([
  {"time": 0, "location": [1, 2, 3], "rotation": [1, 0, 0, 0], "fov": 1.5},
  {"time": 1, "location": [4, 5, 6], "rotation": [0, 1, 0, 0], "fov": 1.25}
])";

// The status query's system call, replaced for one scope.
class StatusCallReplaced {
public:
    explicit StatusCallReplaced(filelayer::StatusCall call) : saved_(filelayer::statusCall) {
        filelayer::statusCall = call;
    }
    ~StatusCallReplaced() { filelayer::statusCall = saved_; }
    StatusCallReplaced(const StatusCallReplaced&) = delete;
    StatusCallReplaced& operator=(const StatusCallReplaced&) = delete;

private:
    filelayer::StatusCall saved_;
};

TEST(FaultInjectionTest, StatusQueryDeniedEndsTheLoadWithItsError) {
    TempFolder folder;
    folder.write("flycue/shot.json", twoKeys);
    PluginFixture fixture;
    fixture.game.setDataFolder(folder.path());
    fixture.plugin->frames = framesHeldBefore;
#if defined(_WIN32)
    StatusCallReplaced denied(
        [](const fs::path&, filelayer::PathKind&) { return int{ERROR_ACCESS_DENIED}; });
    const std::string reason = systemErrorText(ERROR_ACCESS_DENIED);
#else
    StatusCallReplaced denied([](const fs::path&, filelayer::PathKind&) { return EACCES; });
    const std::string reason = "Permission denied";
#endif
    const std::string joined = folder.path().string() + separator + "flycue" + separator;

    struct Case {
        const char* guards;
        const char* name;
    };
    const Case cases[] = {
        {"a file that is there: not loaded past a denied query", "shot.json"},
        {"a missing name: denied is not \"not found\", no fall-back to the name as typed",
         "missing.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(fixture.run(std::string("flycue_load ") + c.name),
                  Lines{"Error: failed to query file status: " + joined + c.name + ": " + reason});
        EXPECT_TRUE(sameFrames(fixture.plugin->frames, framesHeldBefore));
    }
}

TEST(FaultInjectionTest, DataFolderNameOutsideTheCodePage) {
    TempFolder folder;
#if defined(_WIN32)
    // U+4E2D has no place in an ANSI code page such as 1252: the path of
    // the file opens (the file functions take wide text), but cannot be put
    // into an error line.
    const fs::path data = folder.path() / L"data\u4E2D";
    const std::string unshown = "(its path cannot be converted to text: code page " +
                                std::to_string(GetACP()) + ": " +
                                systemErrorText(ERROR_NO_UNICODE_TRANSLATION) + ")";
    const std::string parseLine = "Error: failed to parse file " + unshown;
    const std::string openLine = "Error: failed to open file " + unshown;
#else
    // On Linux a path is the bytes of its text, so every name converts and
    // no code page refuses one. The nearest case is a name that is not
    // UTF-8: the error line shows its bytes escaped, as every quoted text.
    const fs::path data = folder.path() / "data\xff\xfe";
    const std::string flycue =
        folder.path().string() + separator + "data\\xff\\xfe" + separator + "flycue" + separator;
    const std::string parseLine = "Error: failed to parse file: " + flycue + "broken.json";
    const std::string openLine = "Error: failed to open file: " + flycue + ".";
#endif
    fs::create_directories(data / "flycue");
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(data / "flycue" / name, std::ios::binary) << bytes;
    };
    write("shot.json", twoKeys);
    write("broken.json", "[{\"time\": 0,");

    PluginFixture fixture;
    fixture.game.setDataFolder(data);
    struct Case {
        const char* guards;
        const char* name;
        std::string line;
        bool loads;
    };
    const Case cases[] = {
        {"an unparsable file's line shows the path, or says it cannot", "broken.json", parseLine,
         false},
        {"a folder cannot be opened; its joined path goes into the line", ".", openLine, false},
        {"the name never stops a load: the file functions take the path itself", "shot.json",
         "Loaded 2 frames", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        fixture.plugin->frames = framesHeldBefore;
        EXPECT_EQ(fixture.run(std::string("flycue_load ") + c.name), Lines{c.line});
        EXPECT_EQ(sameFrames(fixture.plugin->frames, framesHeldBefore), !c.loads);
        EXPECT_EQ(fixture.plugin->frames.size(), 2u);
    }
}

// Which allocation of the sweep failed, for a failure no handler can catch.
const char* sweepName = "a load";
std::size_t sweepFailing = 0;
std::size_t sweepAllocations = 0;

[[noreturn]] void reportTermination() {
    std::fprintf(stderr,
                 "FaultInjectionTest: allocation %zu (of %zu) of %s failed where no exception "
                 "may pass (a destructor or a noexcept function): std::terminate ends the "
                 "process\n",
                 sweepFailing, sweepAllocations, sweepName);
    std::abort();
}

// Every allocation of a load fails in turn, once (a transient shortage) or
// from then on (memory that stays exhausted), over files that take each way
// through the reader. No failure may end the process (the terminate handler
// names the one that would) or leave the handler; each ends the load with
// the memory line and the animation loaded before intact. Only when the
// first allocation, the memory line's own, fails for good is nothing said.
TEST(FaultInjectionTest, AllocationFailingAnywhereInALoadEndsItWithItsError) {
    std::string manyKeys = "[";
    for (int i = 0; i < 40; ++i) {
        manyKeys += std::string(i == 0 ? "" : ",") + R"({"time":)" + std::to_string(i) +
                    R"(,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1})";
    }
    manyKeys += "]";
    struct File {
        const char* guards;
        std::string bytes;
        const char* line;  // what the load gives with memory enough
    };
    const File files[] = {
        {"an array of two keys", twoKeys, "Loaded 2 frames"},
        {"forty keys: the frame list grows several times", manyKeys, "Loaded 40 frames"},
        {"an object: the names are kept, then sorted",
         R"({"b":{"time":0,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1},)"
         R"("a-name-longer-than-a-short-string":{"time":1,"location":[1,2,3],)"
         R"("rotation":[1,0,0,0],"fov":1}})",
         "Loaded 2 frames"},
        {"a malformed key: the library's message is made",
         R"([{"time":0,"location":[1,2,3],"rotation":[1,0,0,0],"fov":"wide"}])", nullptr},
        {"a syntax error", "[1, 2", nullptr},
    };
    const Lines memoryLine{"Error: not enough memory to load file: shot.json"};
    std::terminate_handler savedHandler = std::set_terminate(reportTermination);
    for (const File& file : files) {
        SCOPED_TRACE(file.guards);
        TempFolder folder;
        folder.write("flycue/shot.json", file.bytes);
        PluginFixture fixture;
        fixture.game.setDataFolder(folder.path());
        // The handler as the game calls it: copied out of the command table first.
        std::function<void(std::vector<std::string>)> load =
            fixture.game.findCommand("flycue_load")->handler;
        const Lines words{"flycue_load", "shot.json"};

        // Counted as the sweep runs it: after a first load, so that the
        // console and the frame list already have their storage.
        load(Lines(words));
        std::size_t allocations = 0;
        {
            fixture.plugin->frames = framesHeldBefore;
            fixture.game.clearConsole();
            Lines arguments = words;
            AllocationCounter counter;
            load(std::move(arguments));
            allocations = counter.count();
        }
        ASSERT_EQ(fixture.game.consoleLines().size(), 1u);
        if (file.line != nullptr) {
            ASSERT_EQ(fixture.game.consoleLines(), Lines{file.line});
        }
        // Finding, opening, reading, parsing and logging all allocate; the
        // reader's share is its buffers, the JSON library's text of what it
        // reads, the frames and an object's names.
        ASSERT_GT(allocations, 12u);

        sweepName = "a load";
        sweepAllocations = allocations;
        for (AllocationCounter::Shortage shortage :
             {AllocationCounter::Shortage::transient, AllocationCounter::Shortage::lasting}) {
            bool lasting = shortage == AllocationCounter::Shortage::lasting;
            SCOPED_TRACE(lasting ? "every allocation from then on fails" : "one allocation fails");
            for (std::size_t failing = 1; failing <= allocations; ++failing) {
                sweepFailing = failing;
                SCOPED_TRACE("allocation " + std::to_string(failing) + " of " +
                             std::to_string(allocations));
                fixture.plugin->frames = framesHeldBefore;
                fixture.game.clearConsole();
                Lines arguments = words;
                bool threw = false;
                bool failed = false;
                {
                    AllocationCounter counter(failing, shortage);
                    try {
                        load(std::move(arguments));
                    } catch (const std::bad_alloc&) {
                        threw = true;
                    }
                    failed = counter.failed();
                }
                EXPECT_TRUE(failed);
                EXPECT_FALSE(threw) << "std::bad_alloc left the handler";
                EXPECT_EQ(fixture.game.consoleLines(),
                          lasting && failing == 1 ? Lines{} : memoryLine);
                EXPECT_TRUE(sameFrames(fixture.plugin->frames, framesHeldBefore));
            }
        }
    }
    std::set_terminate(savedHandler);
}

// Runs `run` once for each allocation it makes, that one failing (a transient
// shortage), from the first until a run reaches no failing allocation:
// `prepare` before each run, outside the count, and `check` after each run
// that failed. No failure may end the process (the terminate handler names
// the one that would) or leave `run`. Returns how many allocations the whole
// run makes.
template <typename Prepare, typename Run, typename Check>
std::size_t failEachAllocationInTurn(const char* name, Prepare prepare, Run run, Check check) {
    sweepName = name;
    sweepAllocations = 0;
    std::terminate_handler savedHandler = std::set_terminate(reportTermination);
    std::size_t failing = 1;
    for (;; ++failing) {
        sweepFailing = failing;
        prepare();
        bool failed = false;
        bool threw = false;
        {
            AllocationCounter counter(failing);
            try {
                run();
            } catch (...) {
                threw = true;
            }
            failed = counter.failed();
        }
        if (!failed) {
            break;
        }
        SCOPED_TRACE(std::string(name) + ": allocation " + std::to_string(failing) + " failing");
        EXPECT_FALSE(threw) << "an exception left the entry";
        check();
    }
    std::set_terminate(savedHandler);
    return failing - 1;
}

// Whether the lines are the memory line alone, or nothing: what running out
// of memory may say (a load's and a capture's lines name their file).
bool memoryLineAtMost(const Lines& lines) {
    return lines.empty() ||
           (lines.size() == 1 && lines[0].starts_with("Error: not enough memory to "));
}

// Everything of the plug-in's that a command or a frame may change.
struct PluginState {
    bool activated;
    float startTime;
    std::vector<CameraFrame> frames;
    float scale;
    posemath::Rotator rotation;
    float anchorSecondsElapsed, anchorReplayTime, animationTime;
    CaptureSession::Phase capturePhase;
    std::size_t samples;
    fs::path captureTarget;
    bool probing;
    std::size_t probeRows;
    fs::path probeTarget;
    bool cameraSeen;
    std::string cameraState, cameraFocus;

    explicit PluginState(const flycue& p)
        : activated(p.activated),
          startTime(p.startTime),
          frames(p.frames),
          scale(p.animationScale),
          rotation(p.animationRotation),
          anchorSecondsElapsed(p.anchorSecondsElapsed),
          anchorReplayTime(p.anchorReplayTime),
          animationTime(p.animationTime),
          capturePhase(p.capture.phase),
          samples(p.capture.recording.samples().size()),
          captureTarget(p.capture.target),
          probing(p.probe.running),
          probeRows(p.probe.recording.rows().size()),
          probeTarget(p.probe.target),
          cameraSeen(p.seenCamera.known),
          cameraState(p.seenCamera.state),
          cameraFocus(p.seenCamera.focus) {}
};

void expectSameState(const PluginState& a, const PluginState& b) {
    EXPECT_EQ(a.activated, b.activated);
    EXPECT_EQ(a.startTime, b.startTime);
    EXPECT_TRUE(sameFrames(a.frames, b.frames));
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.rotation.Pitch, b.rotation.Pitch);
    EXPECT_EQ(a.rotation.Yaw, b.rotation.Yaw);
    EXPECT_EQ(a.rotation.Roll, b.rotation.Roll);
    EXPECT_EQ(a.anchorSecondsElapsed, b.anchorSecondsElapsed);
    EXPECT_EQ(a.anchorReplayTime, b.anchorReplayTime);
    EXPECT_EQ(a.animationTime, b.animationTime);
    EXPECT_EQ(a.capturePhase, b.capturePhase);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.captureTarget, b.captureTarget);
    EXPECT_EQ(a.probing, b.probing);
    EXPECT_EQ(a.probeRows, b.probeRows);
    EXPECT_EQ(a.probeTarget, b.probeTarget);
    EXPECT_EQ(a.cameraSeen, b.cameraSeen);
    EXPECT_EQ(a.cameraState, b.cameraState);
    EXPECT_EQ(a.cameraFocus, b.cameraFocus);
}

// An earlier capture's text: a capture replaces only a capture.
constexpr const char* earlierCapture = "{\"format\": \"flycue capture\"}";

// A plug-in on a simulated game with a shot in its data folder and a file
// that a capture would replace.
struct SweptPlugin {
    SweptPlugin() {
        folder.write("flycue/shot.json", twoKeys);
        folder.write("flycue/play.json", earlierCapture);
        fixture.game.setDataFolder(folder.path());
    }
    // The console's storage made beforehand: what it holds is the host's
    // memory, not the plug-in's.
    void warmConsole() {
        for (int i = 0; i < 32; ++i) {
            fixture.game.log("-");
        }
        fixture.game.clearConsole();
    }

    TempFolder folder;
    PluginFixture fixture;
};

// Every command, in the states where its fallible parts run, with each of
// its allocations failing in turn: at most the one line that says memory ran
// out, and the plug-in as it was (a stop that fails keeps its capture,
// stopped, for the next stop to write). What the table registered runs, as
// the game calls it: copied out of the command table first.
TEST(FaultInjectionTest, ACommandThatRunsOutOfMemoryLeavesThePlugInAsItWas) {
    using Setup = std::function<void(SweptPlugin&)>;
    Setup inReplay = [](SweptPlugin& s) { s.fixture.game.startReplay(3.0); };
    Setup capturing = [](SweptPlugin& s) {
        s.fixture.game.startReplay(3.0);
        s.fixture.run("flycue_capture_start play.json");
        s.fixture.game.renderFrames(5);
        ASSERT_EQ(s.fixture.plugin->capture.phase, CaptureSession::Phase::running);
        ASSERT_GT(s.fixture.plugin->capture.recording.samples().size(), 0u);
    };
    Setup probing = [](SweptPlugin& s) {
        s.fixture.game.startReplay(3.0);
        s.fixture.run("flycue_probe");
        s.fixture.game.renderFrames(5);
        ASSERT_TRUE(s.fixture.plugin->probe.running);
    };
    Setup cameraPlacedByGame = [](SweptPlugin& s) {
        s.fixture.game.startReplay(3.0);
        s.fixture.game.setCameraState("CameraState_ReplayAutoCam_TA");
    };
    Setup none = [](SweptPlugin&) {};
    struct Case {
        const char* line;
        Setup setup;
        const char* guards;
        bool stopsCapture = false;
    };
    const Case cases[] = {
        {"flycue_activate", cameraPlacedByGame, "the camera's line is made"},
        {"flycue_activate",
         [](SweptPlugin& s) {
             s.fixture.game.startReplay(3.0);
             s.fixture.game.setCameraState(hostsim::freeCameraState, "Ball_TA_0");
         },
         "a locked camera's line"},
        {"flycue_deactivate", [](SweptPlugin& s) { s.fixture.plugin->activated = true; },
         "nothing to fail"},
        {"flycue_scale 2.5", none, "a scale"},
        {"flycue_scale", none, "its usage line"},
        {"flycue_rotation 1 2 3", none, "a rotation"},
        {"flycue_rotation 1", none, "its usage line"},
        {"flycue_start_time 5", none, "the start time stored once its line is out"},
        {"flycue_start_time",
         [](SweptPlugin& s) {
             s.fixture.game.startReplay(3.0);
             s.fixture.game.renderFrames(3);
         },
         "the clock's time"},
        {"flycue_start_time 1 2", none, "its usage line"},
        {"flycue_show", inReplay, "ten lines made before the first goes out"},
        {"flycue_show",
         [](SweptPlugin& s) { s.fixture.game.handOutNull(hostsim::Handle::Camera, 1); },
         "no camera"},
        {"flycue_load shot.json", none, "a load"},
        {"flycue_load missing.json", none, "a load that fails"},
        {"flycue_capture_start play.json", inReplay, "a capture's start"},
        {"flycue_capture_start play.json", none, "no replay"},
        {"flycue_capture_start play.json", capturing, "one running"},
        {"flycue_capture_stop", capturing, "a capture written", true},
        {"flycue_capture_stop", none, "no capture"},
        {"flycue_probe", inReplay, "a probe's start"},
        {"flycue_probe", probing, "one running"},
        {"flycue_probe a b", none, "its usage line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ": " + c.guards);
        std::unique_ptr<SweptPlugin> swept;
        std::function<void(std::vector<std::string>)> handler;
        std::optional<PluginState> before;
        const Lines words = splitConsoleLine(c.line);
        Lines arguments;
        failEachAllocationInTurn(
            c.line,
            [&] {
                swept.reset();
                swept = std::make_unique<SweptPlugin>();
                c.setup(*swept);
                swept->warmConsole();
                before.emplace(*swept->fixture.plugin);
                handler = swept->fixture.game.findCommand(words[0])->handler;
                arguments = words;
            },
            [&] { handler(std::move(arguments)); },
            [&] {
                EXPECT_TRUE(memoryLineAtMost(swept->fixture.game.consoleLines()))
                    << ::testing::PrintToString(swept->fixture.game.consoleLines());
                PluginState after(*swept->fixture.plugin);
                if (c.stopsCapture) {
                    EXPECT_EQ(after.capturePhase, CaptureSession::Phase::stopped);
                    after.capturePhase = before->capturePhase;
                }
                expectSameState(after, *before);
                EXPECT_EQ(readFile(swept->folder.path() / "flycue" / "play.json"), earlierCapture);
                EXPECT_FALSE(fs::exists(swept->folder.path() / "flycue" / "probe.csv"));
            });
    }
}

// One frame that does everything a frame can: a capture's sample, the line
// for a camera state not seen before, the key put into the camera, and the
// probe's last row, which writes its file. With each allocation failing in
// turn, the frame says at most that memory ran out besides its own lines,
// the game sees no exception, and the plug-in's settings stay.
TEST(FaultInjectionTest, AFrameThatRunsOutOfMemoryEndsQuietly) {
    std::unique_ptr<SweptPlugin> swept;
    auto prepare = [&] {
        swept.reset();
        swept = std::make_unique<SweptPlugin>();
        hostsim::Game& game = swept->fixture.game;
        swept->fixture.run("flycue_load shot.json");
        swept->fixture.run("flycue_activate");
        game.startReplay(0.5);
        swept->fixture.run("flycue_capture_start play.json");
        swept->fixture.run("flycue_probe");
        // Three frames: the replay's time moves on every other one, so that
        // the next frame's is new and the capture samples it.
        game.renderFrames(3);
        // The probe one row short of full.
        ProbeSession& probe = swept->fixture.plugin->probe;
        ProbeRecording nearlyFull(4);
        for (const ProbeRow& row : probe.recording.rows()) {
            nearlyFull.add(row);
        }
        probe.recording = std::move(nearlyFull);
        game.setCameraState("CameraState_ReplayAutoCam_TA");
        // A camera not seen yet: this frame asks for its state.
        swept->fixture.plugin->seenCamera.known = false;
        swept->warmConsole();
    };
    prepare();
    ASSERT_EQ(swept->fixture.plugin->capture.phase, CaptureSession::Phase::running);
    std::size_t samplesBefore = swept->fixture.plugin->capture.recording.samples().size();
    swept->fixture.game.renderFrame();
    EXPECT_EQ(swept->fixture.plugin->capture.recording.samples().size(), samplesBefore + 1)
        << "the frame took a sample";
    const Lines said = swept->fixture.game.consoleLines();
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_TRUE(said[0].starts_with("Warning: the replay camera is")) << said[0];
    EXPECT_TRUE(said[1].starts_with("Probed 4 frames into ")) << said[1];

    std::optional<PluginState> before;
    failEachAllocationInTurn(
        "a frame",
        [&] {
            prepare();
            before.emplace(*swept->fixture.plugin);
        },
        [&] { swept->fixture.game.renderFrame(); },
        [&] {
            Lines others;
            for (const std::string& line : swept->fixture.game.consoleLines()) {
                if (std::find(said.begin(), said.end(), line) == said.end()) {
                    others.push_back(line);
                }
            }
            EXPECT_TRUE(memoryLineAtMost(others)) << ::testing::PrintToString(others);
            EXPECT_EQ(swept->fixture.game.faults(), std::vector<std::string>{});
            const flycue& plugin = *swept->fixture.plugin;
            EXPECT_EQ(plugin.activated, before->activated);
            EXPECT_TRUE(sameFrames(plugin.frames, before->frames));
            EXPECT_EQ(plugin.startTime, before->startTime);
            EXPECT_EQ(plugin.animationScale, before->scale);
            EXPECT_EQ(readFile(swept->folder.path() / "flycue" / "play.json"), earlierCapture);
        });
}

// onLoad with each allocation failing in turn: nothing reaches the host,
// at most the one line, and the new object's state is the defaults.
TEST(FaultInjectionTest, AnOnLoadThatRunsOutOfMemorySaysSo) {
    std::unique_ptr<hostsim::Game> game;
    std::shared_ptr<flycue> plugin;
    auto prepare = [&] {
        if (game) {
            game->dropPluginCallbacks();
        }
        plugin.reset();
        sharedCvarManager.reset();
        game = std::make_unique<hostsim::Game>();
        plugin = std::make_shared<flycue>();
        plugin->cvarManager = game->cvarManager();
        plugin->gameWrapper = game->gameWrapper();
        game->log("-");
        game->clearConsole();
    };
    std::size_t allocations = failEachAllocationInTurn(
        "onLoad", prepare, [&] { plugin->onLoad(); },
        [&] {
            EXPECT_TRUE(game->consoleLines().empty() ||
                        game->consoleLines() == Lines{"Error: not enough memory to load flycue"})
                << ::testing::PrintToString(game->consoleLines());
            expectSameState(PluginState(*plugin), PluginState(flycue()));
        });
    EXPECT_GT(allocations, 10u) << "each command's name, description and handler";
    game->dropPluginCallbacks();
    plugin.reset();
    sharedCvarManager.reset();
}

// The host program's session, with the module loaded as the host loads it:
// a line whose run fails anywhere, in the host's code or the plug-in's,
// says at most once that memory ran out, and the session goes on as it was.
TEST(FaultInjectionTest, AHostLineThatRunsOutOfMemoryLeavesTheSessionAsItWas) {
    TempFolder folder;
    folder.write("data/flycue/shot.json", twoKeys);
    HostOptions options;
    options.modulePath = builtModulePath();
    options.dataDir = (folder.path() / "data").string();
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<HostSession> session;
    auto lines = [](const std::string& text) {
        Lines split;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            split.push_back(line);
        }
        return split;
    };
    auto report = [&] {
        out.str("");
        session->runLine("flycue_show");
        return out.str();
    };
    const char* const cases[] = {
        "flycue_start_time 5",   "flycue_show",
        "flycue_load shot.json", "help",
        "replay_start 2",        "camera_state CameraState_ReplayAutoCam_TA Ball_TA_0",
        "no_such_command \x9b",
    };
    for (const std::string line : cases) {
        SCOPED_TRACE(line);
        std::string shown;
        failEachAllocationInTurn(
            line.c_str(),
            [&] {
                session.reset();
                session = std::make_unique<HostSession>(options, out, err);
                ASSERT_TRUE(session->start());
                shown = report();
                out.str("");
                err.str("");
                // The streams' storage is the host's own, made beforehand.
                out << std::string(4096, '-');
                err << std::string(4096, '-');
                out.str("");
                err.str("");
            },
            [&] { session->runLine(line); },
            [&] {
                Lines said = lines(out.str() + err.str());
                std::size_t memory = 0;
                for (const std::string& text : said) {
                    memory += text.find("not enough memory") != std::string::npos ? 1u : 0u;
                }
                EXPECT_LE(memory, 1u) << out.str() << err.str();
                hostsim::Game& game = session->game();
                EXPECT_FALSE(game.inReplay());
                EXPECT_EQ(game.cameraStateName(), hostsim::freeCameraState);
                EXPECT_EQ(game.faults(), std::vector<std::string>{});
                EXPECT_EQ(report(), shown) << "the plug-in as it was";
            });
    }
    session.reset();
}

}  // namespace
