#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "HostSession.h"
#include "support/AllocationCounter.h"
#include "support/OrbitShot.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A ten-minute shot at 60 keys per second, played well past its end: at the
// default 60 frames per second, 100,000 frames are 27 minutes. A sanitizer
// build runs each frame unoptimised and checked, ten times slower; it plays
// a three-minute shot for 14,000 frames, which still cross the shot's end
// (the release build holds the long run).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t soakKeys = 3 * 60 * 60;
constexpr std::uint64_t soakFrames = 14000;
#else
constexpr std::size_t soakKeys = 10 * 60 * 60;
constexpr std::uint64_t soakFrames = 100000;
#endif
// Frames halfway through the shot and half a minute past its end.
constexpr std::uint64_t frameInShot = soakKeys / 2;
constexpr std::uint64_t frameAfterShot = soakKeys + 30 * 60;
static_assert(frameAfterShot < soakFrames);
// Growth of resident memory that still counts as flat: a frame that kept
// 3 bytes would pass it over 100,000 frames, one that kept 19 over 14,000.
// The sanitizers' own bookkeeping grows by some 20 KiB in a run.
constexpr long long flatGrowthBytes = 256 << 10;

// The orbit, written as an animation file, and the line its load prints.
std::string soakAnimation() {
    return animationJson(orbitKeys(soakKeys));
}

std::string loadedLine() {
    return "Loaded " + std::to_string(soakKeys) + " frames";
}

// Resident memory that is not backed by a file, in bytes. Code paged in
// late (the frames past the shot's end run other branches) is file-backed
// and does not count.
std::optional<long long> anonymousResidentBytes() {
#if defined(_WIN32)
    return std::nullopt;
#else
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    if (!(statm >> size >> resident >> shared)) {
        return std::nullopt;
    }
    return (resident - shared) * sysconf(_SC_PAGESIZE);
#endif
}

struct SoakRun {
    std::size_t allocations = 0;
    std::optional<long long> residentAtStart;
    std::optional<long long> residentAtEnd;
    bool cameraSetInShot = false;
    bool cameraSetAfterShot = true;
};

// Plays the loaded, activated animation through a replay. The first frame
// is outside the measurement: it may touch memory for the first time.
SoakRun soak(hostsim::Game& game) {
    SoakRun run;
    game.setFrameObserver([&run](const hostsim::FrameRecord& record) {
        if (record.frame == frameInShot) {
            run.cameraSetInShot = record.cameraSet;
        } else if (record.frame == frameAfterShot) {
            run.cameraSetAfterShot = record.cameraSet;
        }
    });
    game.startReplay();
    game.renderFrame();
#if defined(__GLIBC__)
    // The load has just freed its parsed document; left in the heap, those
    // resident pages would take a growth unseen.
    malloc_trim(0);
#endif
    run.residentAtStart = anonymousResidentBytes();
    {
        AllocationCounter counter;
        game.renderFrames(soakFrames - 1);
        run.allocations = counter.count();
    }
    run.residentAtEnd = anonymousResidentBytes();
    return run;
}

void expectSteady(const SoakRun& run, hostsim::Game& game) {
    EXPECT_EQ(game.framesRendered(), soakFrames);
    EXPECT_TRUE(run.cameraSetInShot) << "the animation played";
    EXPECT_FALSE(run.cameraSetAfterShot) << "the animation ended";
    EXPECT_EQ(run.allocations, 0u) << "allocations in " << soakFrames - 1 << " frames";
    if (!run.residentAtStart || !run.residentAtEnd) {
        GTEST_SKIP() << "resident memory is read from /proc/self/statm, which only Linux has; "
                        "the allocation count above holds everywhere";
    }
    EXPECT_LE(*run.residentAtEnd - *run.residentAtStart, flatGrowthBytes)
        << "anonymous resident memory went from " << *run.residentAtStart << " to "
        << *run.residentAtEnd << " bytes";
}

TEST(SoakTest, PlugInInTheTestProgramPlaysALongReplayWithoutGrowing) {
    TempFolder folder;
    folder.write("data/flycue/soak.json", soakAnimation());
    PluginFixture fixture;
    fixture.game.setDataFolder(folder.path() / "data");
    ASSERT_EQ(fixture.run("flycue_load soak.json"), std::vector<std::string>{loadedLine()});
    fixture.run("flycue_activate");

    SoakRun run = soak(fixture.game);
    expectSteady(run, fixture.game);
}

TEST(SoakTest, ModuleInAHostSessionPlaysALongReplayWithoutGrowing) {
#if defined(_WIN32)
    GTEST_SKIP() << "the module carries its own C++ runtime and heap on Windows, so the test "
                    "program's operator new never sees its allocations; the in-process soak "
                    "counts them";
#endif
    TempFolder folder;
    folder.write("data/flycue/soak.json", soakAnimation());
    folder.write("data/flycue/one.json",
                 R"([{"time":0,"location":[0,0,0],"rotation":[1,0,0,0],"fov":1}])");
    HostOptions options;
    options.modulePath = builtModulePath();
    options.dataDir = (folder.path() / "data").string();
    std::ostringstream out;
    std::ostringstream err;
    HostSession session(options, out, err);
    ASSERT_TRUE(session.start()) << err.str();
    // The module's allocations reach the counter: the frame list grows its
    // storage a dozen times or more for the shot's keys than for one, and the
    // host's share of the two lines is the same.
    auto allocationsOfLoad = [&](const char* line) {
        AllocationCounter counter;
        session.runLine(line);
        return counter.count();
    };
    std::size_t oneKey = allocationsOfLoad("flycue_load one.json");
    std::size_t allKeys = allocationsOfLoad("flycue_load soak.json");
    ASSERT_GE(allKeys, oneKey + 10);
    session.runLine("flycue_activate");
    ASSERT_EQ(out.str(), "Loaded 1 frames\n" + loadedLine() + "\n");
    ASSERT_EQ(err.str(), "");

    // The host's own observer writes the trace and the plot, neither of
    // which this session has.
    SoakRun run = soak(session.game());
    expectSteady(run, session.game());
    EXPECT_TRUE(session.finish());
}

}  // namespace
