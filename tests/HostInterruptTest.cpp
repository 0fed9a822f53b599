// Ctrl-C and a request to end (SIGINT, SIGTERM) during a run of the host
// program: at the console they stop the line or the request and the session
// goes on; elsewhere they end the run, its lines flushed and its outputs
// written as far as it got.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HostProgram.h"
#include "support/HostRunner.h"
#include "support/PluginFixture.h"
#include "support/RenderWatch.h"
#include "support/ScriptedInput.h"
#include "support/TempFolder.h"

namespace {

using Piece = ScriptedInput::Piece;
using Then = ScriptedInput::Then;

// Counts newline characters, so a last line that lacks one is left out: a header and 60 rows, all
// ended, give 61.
std::size_t lineCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) {
        count += c == '\n';
    }
    return count;
}

// A terminal that says it is dumb has the console's plain prompt, which reads
// the stream it is given rather than the terminal itself.
class DumbTerminal {
public:
    // The old value is copied into a string before setTerm runs, because the pointer getenv
    // returns may no longer be good once the variable changes.
    DumbTerminal() {
        const char* term = std::getenv("TERM");
        saved_ = term != nullptr ? std::optional<std::string>(term) : std::nullopt;
        setTerm("dumb");
    }
    ~DumbTerminal() { setTerm(saved_ ? saved_->c_str() : ""); }

private:
    static void setTerm(const char* value) {
#if defined(_WIN32)
        _putenv_s("TERM", value);
#else
        setenv("TERM", value, 1);
#endif
    }
    std::optional<std::string> saved_;
};

// Runs the host inside the test's own process on scripted input and gives back its status and both
// streams. The terminal override has to live through the whole runHost call and is undone on
// return. The module option goes in front, so a test passes just the options it is about.
HostRun runWithInput(std::vector<std::string> args, std::vector<Piece> input, bool interactive) {
    DumbTerminal plainPrompt;
    args.insert(args.begin(), {"--module", builtModulePath()});
    ScriptedInput in(std::move(input));
    std::ostringstream out;
    std::ostringstream err;
    int status = runHost(args, in, out, err, interactive);
    return {status, out.str(), err.str()};
}

// The second piece of input would print "Start time: 2.0" and add rows to the trace, so their
// absence shows that the run ended at the signal. Both output files exist beforehand with other
// text, so a run that left them alone would fail the last two checks.
TEST(HostInterruptTest, ASignalEndsARunWithItsOutputsWrittenSoFar) {
    struct Case {
        Then signal;
        int status;
        const char* err;
    };
    // By the shell's convention the status is 128 plus the signal's number: SIGINT is 2 and gives
    // 130, SIGTERM is 15 and gives 143.
    const Case cases[] = {
        {Then::raiseInterrupt, 130,
         "flycue-host: stopped by SIGINT; the outputs hold the session so far\n"},
        {Then::raiseTerminate, 143,
         "flycue-host: stopped by SIGTERM; the outputs hold the session so far\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        TempFolder folder;
        std::string trace = folder.write("trace.csv", "an earlier trace\n").string();
        std::string plot = folder.write("path.svg", "an earlier picture").string();
        HostRun run =
            runWithInput({"--trace", trace, "--plot", plot, "-"},
                         {{"flycue_start_time 1\nreplay_start\nreplay_play 1\n", c.signal},
                          {"flycue_start_time 2\nreplay_play 1\n"}},
                         false);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "Start time: 1.0\n") << "the lines before it, none after";
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(lineCount(readFile(trace)), 61u) << "the header and the second played";
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test.
        EXPECT_EQ(readFile(plot).rfind("<?xml", 0), 0u) << "the picture of the session so far";
    }
}

// The input holds no flycue_capture_stop, so the file and its "Captured" line must come from the
// end of the run itself. One second of play from 2 s gives 30 samples 1/30 s apart, from 2 + 1/30
// = 2.0333333 to 3.0; the second replay_play would have taken it further.
TEST(HostInterruptTest, ACaptureRunningWhenASignalEndsTheRunIsWritten) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "flycue");
    HostRun run = runWithInput(
        {"--data-dir", folder.path().string(), "-"},
        {{"replay_start 2\nflycue_capture_start play.json\nreplay_play 1\n", Then::raiseInterrupt},
         {"replay_play 1\n"}},
        false);
    EXPECT_EQ(run.status, 130);
#if defined(_WIN32)
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    std::string file = folder.path().string() + separator + "flycue" + separator + "play.json";
    EXPECT_EQ(run.out, "Capturing to " + file +
                           "\nCaptured 30 samples, replay time 2.0333333 to 3.0 s, to " + file +
                           "\n");
    EXPECT_EQ(run.err, "flycue-host: stopped by SIGINT; the outputs hold the session so far\n");
    EXPECT_EQ(readFile(file).rfind("{\"format\": \"flycue capture\"", 0), 0u);
}

TEST(HostInterruptTest, AnInterruptStopsALongRequestAndEndsTheRun) {
    TempFolder folder;
    std::string trace = (folder.path() / "trace.csv").string();
    // The watch has to start before runWithInput, which does not return until the run is over. The
    // request is 86400 s at 1000 frames a second, 86400000 frames, so the signal comes while it is
    // still under way.
    std::thread interrupt = whenRendering(folder.path(), [] { std::raise(SIGINT); });
    HostRun run = runWithInput({"--render-fps", "1000", "--trace", trace, "-e", "replay_start",
                                "-e", "replay_play 86400", "-e", "flycue_start_time 1"},
                               {}, false);
    // Joined before the ASSERT below: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole process.
    interrupt.join();
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.out, "") << "no line after the interrupted one ran";
    std::istringstream lines(run.err);
    std::string stopped;
    std::getline(lines, stopped);
    std::size_t frames = 0;
    ASSERT_EQ(std::sscanf(stopped.c_str(),
                          "replay_play: stopped by SIGINT after %zu of 86400000 frames", &frames),
              1)
        << run.err;
    EXPECT_LT(frames, 86400000u);
    std::string rest((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "flycue-host: stopped by SIGINT; the outputs hold the session so far\n");
    // The number in the message must agree with the trace; the 1 added is the header.
    EXPECT_EQ(lineCount(readFile(trace)), frames + 1) << "every frame rendered, in the trace";
}

TEST(HostInterruptTest, AtThePlainPromptCtrlCDropsTheLineAndTheSessionGoesOn) {
    // The console's read returns at Ctrl-C with nothing: what was typed is gone.
    HostRun run = runWithInput({"-"},
                               {{"flycue_start_time 1\n", Then::interruptRead},
                                {"", Then::interruptRead},
                                {"flycue_start_time 2\n"}},
                               true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Start time: 1.0\nStart time: 2.0\n");
    std::size_t prompts = 0;
    for (std::size_t at = 0; (at = run.err.find("flycue> ", at)) != std::string::npos; ++at) {
        ++prompts;
    }
    // In order, the five prompts stand before the first line, the first dropped read, the second
    // dropped read, the second line and the read that finds the input at its end.
    EXPECT_EQ(prompts, 5u) << "one for each line and a new one after each Ctrl-C: " << run.err;
}

// The same signal that ends a run of -e lines ends just the request here. The three lines arrive
// as one piece, so this also checks that input already waiting behind the stopped request is kept
// and run.
TEST(HostInterruptTest, AtThePromptCtrlCStopsALongRequestAndTheSessionGoesOn) {
    TempFolder folder;
    std::string trace = (folder.path() / "trace.csv").string();
    std::thread interrupt = whenRendering(folder.path(), [] { std::raise(SIGINT); });
    HostRun run = runWithInput({"--render-fps", "1000", "--trace", trace, "-"},
                               {{"replay_start\nreplay_play 86400\nflycue_start_time 4\n"}}, true);
    interrupt.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Start time: 4.0\n") << "the next line ran";
    EXPECT_NE(run.err.find("replay_play: stopped by SIGINT after "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("flycue-host: stopped"), std::string::npos) << run.err;
    std::string rows = readFile(trace);
    EXPECT_GT(lineCount(rows), 1u);
}

TEST(HostInterruptTest, ARequestToEndEndsTheConsole) {
    HostRun run = runWithInput(
        {"-"}, {{"flycue_start_time 1\n", Then::raiseTerminate}, {"flycue_start_time 2\n"}}, true);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(run.out, "Start time: 1.0\n");
    // Standard error also holds the prompts at the console, so the comparison is with its end and
    // not the whole text.
    EXPECT_TRUE(
        run.err.ends_with("flycue-host: stopped by SIGTERM; the outputs hold the session so far\n"))
        << run.err;
}

}  // namespace
