#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileLayer.h"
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
    // UTF-8: its bytes reach the error line exactly as the folder has them.
    const fs::path data = folder.path() / "data\xff\xfe";
    const std::string flycue = data.string() + separator + "flycue" + separator;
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
std::size_t sweepFailing = 0;
std::size_t sweepAllocations = 0;

[[noreturn]] void reportTermination() {
    std::fprintf(stderr,
                 "FaultInjectionTest: allocation %zu of %zu of a load failed where no exception "
                 "may pass (a destructor or a noexcept function): std::terminate ends the "
                 "process\n",
                 sweepFailing, sweepAllocations);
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

}  // namespace
