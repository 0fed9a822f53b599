#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "SharedLibrary.h"
#include "support/TempFolder.h"
#endif

// The host program loading a 600,000-key file (35 MB) with its address space
// limited, as `ulimit -v` limits it, from 32 MB to 1 GB: at every limit the
// load ends in exactly one line, either the count or the memory error; the
// session goes on with the animation loaded before intact, and no limit ends
// the process.
namespace {

// Only where the test runs: AddressSanitizer builds skip it.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)

constexpr std::size_t hugeKeys = 600000;

std::string hugeAnimation() {
    std::string text = "[\n";
    text.reserve(hugeKeys * 64);
    for (std::size_t i = 0; i < hugeKeys; ++i) {
        text += i == 0 ? "" : ",\n";
        text += R"({"time":)" + std::to_string(i) + R"(e-2,"location":[)" +
                std::to_string(i % 1000) + R"(.5,-3,2],"rotation":[1,0,0,0],"fov":1.25})";
    }
    return text + "\n]\n";
}

struct LimitedRun {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
};

// Runs the host program with its address space limited to limitBytes; its
// standard error goes to errPath when one is given.
LimitedRun runLimited(const std::vector<std::string>& args, rlim_t limitBytes,
                      const std::string& errPath = "") {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {-1, "pipe failed"};
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_AS, &limit);
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (!errPath.empty()) {
            std::FILE* err = std::fopen(errPath.c_str(), "wb");
            if (err != nullptr) {
                dup2(fileno(err), STDERR_FILENO);
            }
        }
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    LimitedRun run{-1, ""};
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            break;
        }
        run.out.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

#endif

TEST(MemoryLimitTest, EveryAddressSpaceLimitGivesOneLineAndTheSessionGoesOn) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX resource limit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#else
    TempFolder folder;
    folder.write("data/flycue/huge.json", hugeAnimation());
    folder.write("data/flycue/old.json",
                 R"([{"time":0,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1},)"
                 R"( {"time":1,"location":[4,5,6],"rotation":[1,0,0,0],"fov":1}])");
    const std::string host = (programFolder() / "flycue-host").string();
    const std::vector<std::string> args = {host,
                                           "--module",
                                           (programFolder() / moduleFileName("flycue")).string(),
                                           "--data-dir",
                                           (folder.path() / "data").string(),
                                           "-e",
                                           "flycue_load old.json",
                                           "-e",
                                           "flycue_load huge.json",
                                           "-e",
                                           "flycue_show"};
    const std::string loaded = "Loaded 600000 frames";
    const std::string exhausted = "Error: not enough memory to load file: huge.json";
    std::size_t loadedRuns = 0;
    std::size_t exhaustedRuns = 0;
    for (rlim_t megabytes : {32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
        LimitedRun run = runLimited(args, megabytes << 20);
        ASSERT_EQ(run.status, 0) << run.out;
        // The old animation's line, the huge one's, then the status report,
        // whose frame count shows which animation the plug-in now holds.
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(run.out.substr(start, end - start));
        }
        ASSERT_GE(lines.size(), 6u) << run.out;
        EXPECT_EQ(lines[0], "Loaded 2 frames");
        if (lines[1] == loaded) {
            ++loadedRuns;
            EXPECT_EQ(lines[5], "Animation frames: 600000");
        } else {
            ++exhaustedRuns;
            EXPECT_EQ(lines[1], exhausted);
            EXPECT_EQ(lines[5], "Animation frames: 2") << "the old animation stays";
        }
        EXPECT_EQ(lines[2], "Activated: false") << "the status report follows the one line";
    }
    // Both ends of the range are met: the limits are not all too low or too
    // high to show anything.
    EXPECT_GT(loadedRuns, 0u);
    EXPECT_GT(exhaustedRuns, 0u);
#endif
}

}  // namespace

namespace {

// A script line of 20 MB, ten million words, at address-space limits from
// 64 MB up: one line says it was too long, and the session goes on.
TEST(MemoryLimitTest, AHugeConsoleLineIsRefusedInBoundedMemory) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX resource limit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#else
    TempFolder folder;
    std::string line;
    line.reserve(20'000'000);
    for (int i = 0; i < 10'000'000; ++i) {
        line += "a ";
    }
    std::string script = folder.write("session.txt", line + "\nflycue_start_time 3\n").string();
    line = std::string();
    std::string errPath = (folder.path() / "err.txt").string();
    const std::vector<std::string> args = {(programFolder() / "flycue-host").string(), "--module",
                                           (programFolder() / moduleFileName("flycue")).string(),
                                           script};
    for (rlim_t megabytes : {64, 256, 800}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
        LimitedRun run = runLimited(args, megabytes << 20, errPath);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "Start time: 3.0\n");
        EXPECT_EQ(readFile(errPath), "flycue-host: line 1 of the script " + script +
                                         " has 20000000 bytes, more than the 65536 a console "
                                         "line may have; it was not run\n");
    }
#endif
}

}  // namespace
