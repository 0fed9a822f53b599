#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "SharedLibrary.h"
#include "support/TempFolder.h"
#endif

// The host program loading a 600,000-key file (45 MB) with its address space
// limited, as `ulimit -v` limits it, from 32 MB to 1 GB: at every limit the
// load ends in exactly one line, either the count or the memory error; the
// session goes on with the animation loaded before intact, and no limit ends
// the process. The checker, at the same limits, checks a file wherever the
// host loads it. A load's memory does not follow the file's white space;
// what the JSON library holds of a long string, member name, number or run
// of literals runs out in the same one line.
namespace {

// Only where the test runs: AddressSanitizer builds skip it.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)

constexpr std::size_t hugeKeys = 600000;

// With backwards, each key's time is its distance from the end: every key
// but the first is then a warning for the checker (its time goes back).
std::string hugeAnimation(bool backwards = false) {
    std::string text = "[\n";
    text.reserve(hugeKeys * 80);
    for (std::size_t i = 0; i < hugeKeys; ++i) {
        text += i == 0 ? "" : ",\n";
        text += R"({"time":)" + std::to_string(backwards ? hugeKeys - i : i) +
                R"(e-2,"location":[)" + std::to_string(i % 1000) +
                R"(.5,-3,2],"rotation":[1,0,0,0],"fov":1.25})";
    }
    return text + "\n]\n";
}

// The lines a program wrote.
std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

struct LimitedRun {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
};

// A program started with a limited address space, its standard output not
// yet read.
struct StartedRun {
    pid_t child;
    int out;  // the read end of its standard output, -1 if no pipe was made
};

// Starts the program of args[0] with its address space limited to
// limitBytes; its standard error goes to errPath when one is given.
StartedRun startLimited(const std::vector<std::string>& args, rlim_t limitBytes,
                        const std::string& errPath = "") {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {-1, -1};
    }
    // Not left open in the programs started after this one.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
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
    return {child, pipeEnds[0]};
}

// Reads a started program's output to its end and waits for it.
LimitedRun finishLimited(StartedRun started) {
    if (started.out < 0) {
        return {-1, "pipe failed"};
    }
    LimitedRun run{-1, ""};
    char buffer[4096];
    ssize_t count;
    while ((count = read(started.out, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            break;
        }
        run.out.append(buffer, static_cast<std::size_t>(count));
    }
    close(started.out);
    int status = 0;
    waitpid(started.child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Runs the program of args[0] with its address space limited to limitBytes.
LimitedRun runLimited(const std::vector<std::string>& args, rlim_t limitBytes,
                      const std::string& errPath = "") {
    return finishLimited(startLimited(args, limitBytes, errPath));
}

// Runs the program of args[0] once at each limit, all at once, and gives the
// runs in the order of the limits. Each run has its own address space and
// limit, and what each prints fits its pipe, so the runs show what they
// would one after another, in the time of a few of them.
std::vector<LimitedRun> runAtEachLimit(const std::vector<std::string>& args,
                                       const std::vector<rlim_t>& megabytes) {
    std::vector<StartedRun> started;
    for (rlim_t limit : megabytes) {
        started.push_back(startLimited(args, limit << 20));
    }
    std::vector<LimitedRun> runs;
    for (const StartedRun& run : started) {
        runs.push_back(finishLimited(run));
    }
    return runs;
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
    const std::vector<rlim_t> limits = {32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};
    const std::vector<LimitedRun> runs = runAtEachLimit(args, limits);
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const rlim_t megabytes = limits[i];
        const LimitedRun& run = runs[i];
        SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
        // A line that printed Error: fails the run with 1; no limit ends it otherwise.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.out;
        // The old animation's line, the huge one's, then the status report,
        // whose frame count shows which animation the plug-in now holds.
        std::vector<std::string> lines = linesOf(run.out);
        ASSERT_GE(lines.size(), 6u) << run.out;
        EXPECT_EQ(lines[0], "Loaded 2 frames");
        if (lines[1] == loaded) {
            ++loadedRuns;
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(lines[5], "Animation frames: 600000");
        } else {
            ++exhaustedRuns;
            EXPECT_EQ(run.status, 1) << "the memory line is an Error: line";
            EXPECT_EQ(lines[1], exhausted);
            EXPECT_EQ(lines[5], "Animation frames: 2") << "the old animation stays";
        }
        EXPECT_EQ(lines[2], "Activated: false") << "the status report follows the one line";
        if (megabytes >= 64) {
            EXPECT_EQ(lines[1], loaded) << "the README's figure: it loads within 64 MB";
        }
    }
    // Both ends of the range are met: the limits are not all too low or too
    // high to show anything.
    EXPECT_GT(loadedRuns, 0u);
    EXPECT_GT(exhaustedRuns, 0u);
#endif
}

// The checker at the limits of the host: where the host loads a file, the
// checker checks it whole, every key a warning; where it cannot, it says
// that memory ran out and exits with 1. No limit ends it with a signal.
TEST(MemoryLimitTest, TheCheckerChecksWhereverTheHostLoads) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX resource limit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#else
    TempFolder folder;
    const std::string file = folder.write("data/flycue/warned.json", hugeAnimation(true)).string();
    const std::string host = (programFolder() / "flycue-host").string();
    const std::string checker = (programFolder() / "flycue-check").string();
    const std::vector<std::string> hostArgs = {
        host,
        "--module",
        (programFolder() / moduleFileName("flycue")).string(),
        "--data-dir",
        (folder.path() / "data").string(),
        "-e",
        "flycue_load warned.json"};
    std::size_t checkedRuns = 0;
    std::size_t exhaustedRuns = 0;
    const std::vector<rlim_t> limits = {32, 48, 64, 96, 256, 1024};
    const std::vector<LimitedRun> hostRuns = runAtEachLimit(hostArgs, limits);
    const std::vector<LimitedRun> checkerRuns = runAtEachLimit({checker, file}, limits);
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const rlim_t megabytes = limits[i];
        SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
        const LimitedRun& hosted = hostRuns[i];
        bool hostLoads = hosted.out == "Loaded 600000 frames\n";
        // Its memory line is an Error: line, which fails the run with 1.
        ASSERT_EQ(hosted.status, hostLoads ? 0 : 1) << hosted.out;
        if (!hostLoads) {
            ASSERT_EQ(hosted.out, "Error: not enough memory to load file: warned.json\n");
        }
        const LimitedRun& checked = checkerRuns[i];
        std::vector<std::string> lines = linesOf(checked.out);
        ASSERT_FALSE(lines.empty()) << checked.status;
        if (checked.status == 0) {
            ++checkedRuns;
            EXPECT_EQ(lines.front(), file + ": loads, 600000 keys");
            // Every key but the first goes back in time, and each thousand
            // keys 959 lie outside the arena (x from 41.5 to 999.5 m): 600 runs.
            EXPECT_EQ(lines.back(), "  600599 warnings");
        } else {
            ++exhaustedRuns;
            EXPECT_EQ(checked.status, 1) << checked.out;
            EXPECT_FALSE(hostLoads) << "the host loads it at this limit: so must the checker";
            EXPECT_TRUE(lines.back() == "  Error: not enough memory to load file: " + file ||
                        lines.back() == "  Error: not enough memory to check file: " + file)
                << checked.out;
        }
    }
    EXPECT_GT(checkedRuns, 0u);
    EXPECT_GT(exhaustedRuns, 0u);
#endif
}

// Runs of white space cost a load no memory beyond its buffers: each file
// of 32 MB loads as it would with memory to spare, in an address space that
// holds the host program and little more.
TEST(MemoryLimitTest, ALoadsMemoryDoesNotFollowTheFilesWhiteSpace) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX resource limit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#else
    constexpr std::size_t run = 32u << 20;
    struct Case {
        const char* guards;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"a run of white space", "[" + std::string(run, ' ') + "]", "Loaded 0 frames"},
        {"a run of CR LF line ends",
         "[" +
             [&] {
                 std::string lines;
                 lines.reserve(run);
                 while (lines.size() < run) {
                     lines += "\r\n";
                 }
                 return lines;
             }() +
             "]",
         "Loaded 0 frames"},
        {"a syntax error after all that", "[" + std::string(run, ' ') + "x]", nullptr},
    };
    TempFolder folder;
    const std::string host = (programFolder() / "flycue-host").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        folder.write("data/flycue/shot.json", c.bytes);
        const std::vector<std::string> args = {
            host,
            "--module",
            (programFolder() / moduleFileName("flycue")).string(),
            "--data-dir",
            (folder.path() / "data").string(),
            "-e",
            "flycue_load shot.json"};
        LimitedRun limited = runLimited(args, rlim_t{40} << 20);
        EXPECT_EQ(limited.status, c.line != nullptr ? 0 : 1) << "an Error: line fails the run";
        std::string expected = c.line != nullptr
                                   ? std::string(c.line)
                                   : "Error: failed to parse file: " +
                                         (folder.path() / "data/flycue/shot.json").string();
        EXPECT_EQ(limited.out, expected + "\n");
    }
#endif
}

// The JSON library holds the string, member name or number it is reading,
// and every byte since the last one: a file with 32 MB of one of them, or of
// literals, loads where memory allows it, and from 40 MB to 512 MB each load
// ends in one line, the count or the memory error, with the animation
// loaded before intact where it does not.
TEST(MemoryLimitTest, WhatTheLibraryHoldsRunsOutInOneLine) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX resource limit";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#else
    constexpr std::size_t run = 32u << 20;
    const std::string keyStart = R"([{"time":0,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1,)";
    std::string nulls = "[";
    nulls.reserve(run + 8);
    while (nulls.size() < run) {
        nulls += "null,";
    }
    nulls += "null]";
    struct Case {
        const char* guards;
        std::string bytes;
    };
    const Case cases[] = {
        {"literals in an ignored member", keyStart + R"("x":)" + nulls + "}]"},
        {"an ignored string", keyStart + R"("x":")" + std::string(run, 's') + "\"}]"},
        {"an ignored member name", keyStart + "\"" + std::string(run, 'n') + "\":1}]"},
        {"a number of 32 MB of digits",
         R"([{"time":1.)" + std::string(run, '0') +
             R"(1,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1}])"},
    };
    TempFolder folder;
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
                                           "flycue_load shot.json",
                                           "-e",
                                           "flycue_show"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        folder.write("data/flycue/shot.json", c.bytes);
        std::size_t loadedRuns = 0;
        std::size_t exhaustedRuns = 0;
        const std::vector<rlim_t> limits = {40, 64, 96, 128, 192, 512};
        const std::vector<LimitedRun> runs = runAtEachLimit(args, limits);
        for (std::size_t i = 0; i < limits.size(); ++i) {
            SCOPED_TRACE(std::to_string(limits[i]) + " MB of address space");
            const LimitedRun& limited = runs[i];
            ASSERT_TRUE(limited.status == 0 || limited.status == 1)
                << limited.status << limited.out;
            std::vector<std::string> lines = linesOf(limited.out);
            ASSERT_GE(lines.size(), 6u) << limited.out;
            EXPECT_EQ(lines[0], "Loaded 2 frames");
            if (lines[1] == "Loaded 1 frames") {
                ++loadedRuns;
                EXPECT_EQ(limited.status, 0);
                EXPECT_EQ(lines[5], "Animation frames: 1");
            } else {
                ++exhaustedRuns;
                EXPECT_EQ(limited.status, 1) << "a line that failed fails the run";
                EXPECT_EQ(lines[1], "Error: not enough memory to load file: shot.json");
                EXPECT_EQ(lines[5], "Animation frames: 2") << "the old animation stays";
            }
            EXPECT_EQ(lines[2], "Activated: false") << "the status report follows the one line";
        }
        EXPECT_GT(loadedRuns, 0u);
        EXPECT_GT(exhaustedRuns, 0u);
    }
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
    for (rlim_t megabytes : {64u, 256u, 800u}) {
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
