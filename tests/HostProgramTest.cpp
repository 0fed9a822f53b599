/*
 * Runs the flycue host inside the test process, with an argument list and in-memory streams in
 * place of a real console, then checks the exit status, the exact text on both output streams and
 * any files written. Tests that need their own streams call runHost directly and name the module
 * themselves, and the help test drives a HostSession by hand. The tables share one pattern: each
 * case carries its input and the text expected for it, and a trace names the case that failed. The
 * expected statuses are 0 for a session that ran, even with refused commands, 1 for a failed line,
 * module or output, and 2 for bad usage or input that cannot be read. Nearly all comparisons are
 * of whole strings, so a changed word in a message has to be changed here too.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "ConsoleFormat.h"
#include "ConsoleLine.h"
#include "HostProgram.h"
#include "HostSession.h"
#include "math/PoseMath.h"
#include "support/FailingStreams.h"
#include "support/HostRunner.h"
#include "support/PluginFixture.h"
#include "support/ScriptedInput.h"
#include "support/TempFolder.h"

namespace {

using posemath::Quat;
using posemath::rotatorToQuat;

// Two commands give a single usage line, so one of them prints nothing at all. Because the whole
// stream is compared, a prompt, an echo of the command or a banner on standard output would fail
// this test.
TEST(HostProgramTest, StandardOutputCarriesExactlyThePluginsLines) {
    HostRun run = runHostWith({"-e", "flycue_scale", "-e", "flycue_scale 2.5cm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Usage: flycue_scale <scale>\n");
    EXPECT_EQ(run.err, "");
}

// An output that keeps what it is given until it is flushed, as standard
// output to a pipe does; and an input that notes what had been flushed when
// each line was asked for.
class HeldOutput : public std::streambuf {
public:
    // Grows with each flush and is not cleared, so a reader sees everything that has gone out
    // since the start, not just the latest piece.
    std::string flushed;

protected:
    // No put area is set, so the stream hands over each character through this call. Nothing can
    // then sit in a buffer that sync does not know about.
    int_type overflow(int_type c) override {
        held_ += traits_type::to_char_type(c);
        return c;
    }
    // Reached when the owning stream is flushed. Returning 0 reports success; -1 would set the
    // stream's bad bit and look like a lost output.
    int sync() override {
        flushed += held_;
        held_.clear();
        return 0;
    }

private:
    // Text written since the last flush. Whatever is still here when the run ends is absent from
    // flushed, so comparing flushed at the end also proves that the host flushes its last lines.
    std::string held_;
};

class NotingInput : public std::streambuf {
public:
    // The lines are taken over, but the output is held by reference, so it has to outlive this
    // buffer. The test declares it first for that reason.
    NotingInput(std::vector<std::string> lines, const HeldOutput& output)
        : lines_(std::move(lines)), output_(output) {}
    // Gets one entry for each line handed out. The call that finds the end of the input adds none,
    // so two lines leave two entries.
    std::vector<std::string> flushedAtEachRead;

protected:
    // The stream calls this when the current get area is used up. As each line is a get area of
    // its own, the call marks the moment the reader asks for another line.
    int_type underflow() override {
        if (next_ == lines_.size()) {
            return traits_type::eof();
        }
        flushedAtEachRead.push_back(output_.flushed);
        std::string& line = lines_[next_++];
        // The get area points straight into the stored string, so lines_ must not change while the
        // stream is in use; only next_ moves. A line also needs at least one character, since its
        // first one is returned as the current character.
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line[0]);
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    const HeldOutput& output_;
};

TEST(HostProgramTest, ThePluginsLinesGoOutBeforeStandardInputIsReadAgain) {
    // A program that writes a line and waits for its answer gets it: the
    // output tied to the input is flushed before each read.
    HeldOutput held;
    std::ostream out(&held);
    NotingInput noting({"flycue_load\n", "flycue_start_time 2\n"}, held);
    std::istream in(&noting);
    // The test ties the two streams itself, as std::cin is tied to std::cout by default, because
    // plain streams start out untied.
    in.tie(&out);
    std::ostringstream err;
    EXPECT_EQ(runHost({"--module", builtModulePath(), "-"}, in, out, err), 0);
    // The first read finds nothing flushed. The bare flycue_load then prints its usage line, which
    // must already be out when the second line is asked for. The start time printed by that second
    // line shows up only in the final check of held.flushed.
    EXPECT_EQ(noting.flushedAtEachRead,
              (std::vector<std::string>{"", "Usage: flycue_load <filename>\n"}));
    EXPECT_EQ(held.flushed, "Usage: flycue_load <filename>\nStart time: 2.0\n");
}

// The script has six lines, of which two run: comments, indented or not, and blank lines are
// passed over without a message. The two that run also cover spaces inside quotes around a number,
// a tab between words and a CR LF line end.
TEST(HostProgramTest, ScriptLinesFollowTheCommandLineOnes) {
    TempFolder folder;
    std::filesystem::path script = folder.write("session.txt",
                                                "# a comment\n"
                                                "\n"
                                                "   \n"
                                                "flycue_start_time \"  2.5 \"\n"
                                                "  # indented comment\n"
                                                "flycue_start_time\t7\r\n");
    HostRun run = runHostWith({"-e", "flycue_start_time 1", script.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Start time: 1.0\nStart time: 2.5\nStart time: 7.0\n");
    EXPECT_EQ(run.err, "");
}

// An empty argument list and a lone "-" both mean standard input, so the two runs must print the
// same.
TEST(HostProgramTest, StandardInputIsReadWithoutScriptOrLines) {
    const std::string input = "flycue_start_time 4\nflycue_rotation 1\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
        HostRun run = runHostWith(args, input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "Start time: 4.0\nUsage: flycue_rotation <pitch> <yaw> <roll>\n");
    }
    // The input is supplied here as well, so if the host did read it, "Start time: 4.0" would
    // appear after the first line.
    HostRun onlyLines = runHostWith({"-e", "flycue_start_time 1"}, input);
    EXPECT_EQ(onlyLines.out, "Start time: 1.0\n") << "-e alone does not wait for standard input";
}

// The message names the first word alone, without its arguments. The line after it still runs and
// the status stays 0, so an unknown command does not end the session.
TEST(HostProgramTest, UnknownCommandGoesToStandardError) {
    HostRun run = runHostWith({"-e", "flycue_fly away", "-e", "flycue_start_time 1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Start time: 1.0\n");
    EXPECT_EQ(run.err, "unknown command: flycue_fly\n");
}

// Covers an unknown option, an option without its value, a value that is not a number, two scripts
// where one is allowed, and a script that does not exist. The first argument serves as the trace,
// so each list needs at least one.
TEST(HostProgramTest, BadUsageExitsWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"-e"},
          std::vector<std::string>{"--render-fps", "fast"},
          std::vector<std::string>{"a.txt", "b.txt"},
          std::vector<std::string>{"no-such-script.txt"}}) {
        SCOPED_TRACE(args.front());
        HostRun run = runHostWith(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // One line with its cause, not the whole help.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("flycue-host: ")) << run.err;
    }
}

TEST(HostProgramTest, InputThatCannotBeReadExitsWithTwo) {
    TempFolder folder;
    const std::string missing = (folder.path() / "missing.txt").string();
    const std::string script = folder.write("session.txt", "flycue_start_time 3\n").string();
    struct Case {
        const char* note;
        std::vector<std::string> args;
        bool failingInput;  // standard input fails on its first read
        std::string err;
    };
    // The last case is the control: with the same module and folder, a readable script must still
    // run, so the refusals above it cannot come from the setup. The device case would hang instead
    // of failing if the host tried to read to the end of it, as /dev/zero has none.
    const Case cases[] = {
        {"a script that is not there",
         {missing},
         false,
         "flycue-host: cannot open the script " + missing + ": No such file or directory\n"},
#ifndef _WIN32
        {"a script that is a device never ends",
         {"/dev/zero"},
         false,
         "flycue-host: cannot read the script /dev/zero: it is a device, not a file\n"},
#endif
        {"a script that is a folder",
         {folder.path().string()},
         false,
         "flycue-host: cannot read the script " + folder.path().string() + ": it is a folder\n"},
        {"a folder after the end of options",
         {"--", folder.path().string()},
         false,
         "flycue-host: cannot read the script " + folder.path().string() + ": it is a folder\n"},
        {"standard input that fails", {}, true, "flycue-host: cannot read standard input\n"},
        {"a readable script still runs", {script}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<std::string> args{"--module", builtModulePath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Streams are made anew for each case, so neither text nor an error state carries over to
        // the next.
        std::istringstream empty;
        FailingInput failing;
        std::ostringstream out;
        std::ostringstream err;
        // Both branches of the conditional need a common type. Casting one to std::istream& lets
        // the other convert to it, and runHost gets a reference to the real stream, not a copy.
        int status =
            runHost(args, c.failingInput ? static_cast<std::istream&>(failing) : empty, out, err);
        // The expected error text also decides the rest: when it is empty the script must have run
        // and returned 0, otherwise the status is 2 and nothing may have reached standard output.
        EXPECT_EQ(status, c.err.empty() ? 0 : 2);
        EXPECT_EQ(out.str(), c.err.empty() ? "Start time: 3.0\n" : "");
        EXPECT_EQ(err.str(), c.err);
    }
}

// The file is really named "-e". Without the "--" before it, the host would take that name as the
// option and complain that its value is absent.
TEST(HostProgramTest, DoubleDashEndsTheOptions) {
    TempFolder folder;
    std::string script = folder.write("-e", "flycue_start_time 2\n").string();
    // A script named like an option, given relative to the current folder.
    std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is changed just around the run and
    // put back before the checks. Otherwise later tests would resolve relative paths against a
    // folder that is about to be removed.
    std::filesystem::current_path(folder.path());
    HostRun run = runHostWith({"--", "-e"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Start time: 2.0\n");
    EXPECT_EQ(run.err, "");
}

TEST(HostProgramTest, AFailedLineFailsAnUnattendedRun) {
    TempFolder folder;
    const std::string failing = folder.write("failing.txt", "flycue_load missing.json\n").string();
    const std::string good = folder.write("good.txt", "flycue_start_time 3\n").string();
    struct Case {
        const char* note;
        std::vector<std::string> args;
        std::string input;
        int status;
    };
    // The same failing command arrives by three routes and must give status 1 on each. A usage
    // line leaves the status at 0, so the host has to tell an "Error:" line from other plug-in
    // output.
    const Case cases[] = {
        {"an Error: line from -e", {"-e", "flycue_load missing.json"}, "", 1},
        {"an Error: line from a script", {failing}, "", 1},
        {"an Error: line from piped standard input", {}, "flycue_load missing.json\n", 1},
        {"a usage line is not an error", {"-e", "flycue_scale"}, "", 0},
        {"a good script", {good}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // The data folder is the fresh temporary one, so missing.json cannot be found there by
        // chance.
        std::vector<std::string> args{"--module", builtModulePath(), "--data-dir",
                                      folder.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::istringstream in(c.input);
        std::ostringstream out;
        std::ostringstream err;
        // At a terminal a person saw the line, and the session still ends
        // with 0 (HostConsoleTest.TypedLinesRunUntilCtrlD).
        EXPECT_EQ(runHost(args, in, out, err), c.status) << out.str() << err.str();
    }
}

// The exit status has to be 1 even for --help, which otherwise has nothing to fail at. The message
// goes to standard error, the one stream still working, and appears once however many writes were
// lost.
TEST(HostProgramTest, LostStandardOutputFailsTheRun) {
    // Whatever wrote to it: the plug-in's lines or the usage text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-e", "flycue_show"}, std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(args.back());
        std::vector<std::string> withModule{"--module", builtModulePath()};
        withModule.insert(withModule.end(), args.begin(), args.end());
        std::istringstream in;
        FailingOutput out;
        std::ostringstream err;
        EXPECT_EQ(runHost(withModule, in, out, err), 1);
        EXPECT_EQ(err.str(), "flycue-host: writing standard output failed\n");
    }
}

TEST(HostProgramTest, OutputFileThatCannotBeWrittenFailsTheRun) {
#if defined(_WIN32)
    GTEST_SKIP() << "no device that is always full";
#else
    // /dev/full opens but takes no byte: the loss shows when the buffer is
    // flushed, which for a short session is only at the end.
    struct Case {
        const char* option;
        const char* err;
    };
    const Case cases[] = {
        {"--trace", "flycue-host: writing the trace file /dev/full failed\n"},
        {"--plot", "flycue-host: writing the plot file /dev/full failed\n"},
    };
    for (const Case& c : cases) {
        // At the host's usual 60 frames a second, 0.1 s gives 6 frames and 10 s gives 600. The
        // short run can stay in the buffer until the end, while the long one can meet the failure
        // midway. Both must report it once, with the same words.
        for (const char* seconds : {"0.1", "10"}) {
            SCOPED_TRACE(std::string(c.option) + " with replay_play " + seconds);
            HostRun run = runHostWith({c.option, "/dev/full", "-e", "replay_start", "-e",
                                       std::string("replay_play ") + seconds});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.err);
        }
    }
#endif
}

// Both the trace and the capture outgrow the limit in one run. The trace failure is the host's and
// goes to standard error; the capture failure is the plug-in's and goes to standard output.
TEST(HostProgramTest, AFileSizeLimitFailsTheWritesAndLeavesNothingBehind) {
#if defined(_WIN32)
    GTEST_SKIP() << "no file size limit";
#else
    // Past the limit (ulimit -f) a write fails with EFBIG, instead of the
    // signal that would end the run without a word and leave its temporaries.
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "flycue");
    const std::string trace = (folder.path() / "trace.csv").string();
    const std::string capture = (folder.path() / "flycue" / "play.json").string();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered, to 16384 bytes. The hard limit stays as it was, so the
    // process may raise the soft one again afterwards without special rights.
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    HostRun run = runHostWith({"--data-dir", folder.path().string(), "--trace", trace, "-e",
                               "replay_start", "-e", "flycue_capture_start play.json", "-e",
                               "replay_play 10", "-e", "flycue_capture_stop"});
    // The limit holds for the whole process, the test's own files included, so it is lifted
    // straight after the run and before any check can leave the test.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(run.status, 1);
    const std::string failed = "Error: failed to write file: " + capture + ": File too large";
    // The write fails twice. flycue_capture_stop fails first and keeps the capture for another
    // try; then the unloading at the end of the session tries again, fails, and gives the capture
    // up.
    EXPECT_EQ(run.out, "Capturing to " + capture + "\n" + failed +
                           " (the capture is kept: flycue_capture_stop tries again)\n" + failed +
                           " (the plug-in is unloading: the capture is lost)\n");
    EXPECT_EQ(run.err, "flycue-host: writing the trace file " + trace + " failed\n");
    // The walk is recursive, so it looks beside the trace as well as inside the flycue folder.
    // Neither the trace, the capture nor a partial copy may remain, just the folder the test made.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"flycue"}) << "no temporary file left behind";
#endif
}

TEST(HostProgramTest, RequestsBeyondTheLimitsChangeNothing) {
    struct Case {
        const char* line;
        const char* err;
    };
    // The frame limit is a day at the highest allowed rate: 86400 s times 1000 frames gives
    // 86400000, and 86400001 is the first count refused. 18446744073709551616 is 2 to the power of
    // 64, one more than a 64-bit unsigned count holds, so it would turn into 0 if it were narrowed
    // before the check. Messages repeat the number as it was typed, "1e30" for instance, not as it
    // was parsed.
    const Case cases[] = {
        {"render 1e30", "render: one request renders at most 86400000 frames, not 1e30\n"},
        {"render 18446744073709551616",
         "render: one request renders at most 86400000 frames, not 18446744073709551616\n"},
        {"render 86400001", "render: one request renders at most 86400000 frames, not 86400001\n"},
        {"render -1", "render: the frame count must be a whole number, not -1\n"},
        {"render 2.5", "render: the frame count must be a whole number, not 2.5\n"},
        {"render inf", "render: \"inf\" is not a number\n"},
        {"replay_play 1e300",
         "replay_play: one request plays at most 86400 s (a day), not 1e300\n"},
        {"replay_play 1e17", "replay_play: one request plays at most 86400 s (a day), not 1e17\n"},
        {"replay_play 86400.5",
         "replay_play: one request plays at most 86400 s (a day), not 86400.5\n"},
        {"replay_play -0.5", "replay_play: the replay cannot play backwards; use replay_seek\n"},
        {"replay_play nan", "replay_play: \"nan\" is not a number\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The same line from -e, from a script and from standard input.
        std::string script = folder.write("session.txt", std::string(c.line) + "\n").string();
        std::string trace = (folder.path() / "trace.csv").string();
        // Each way starts the replay with -e first, so the line under test meets a running replay
        // and is refused for its number, not for want of a replay.
        const std::vector<std::vector<std::string>> ways{{"-e", "replay_start", "-e", c.line},
                                                         {"-e", "replay_start", script},
                                                         {"-e", "replay_start", "-"}};
        for (const std::vector<std::string>& way : ways) {
            std::vector<std::string> args{"--trace", trace};
            args.insert(args.end(), way.begin(), way.end());
            // The input is passed on all three ways, but the host reads it just for the one that
            // ends in "-".
            HostRun run = runHostWith(args, std::string(c.line) + "\n");
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, c.err);
            // When the first line end is also the last character, the file has a single line,
            // which is the header.
            EXPECT_EQ(readFile(trace).find('\n'), readFile(trace).size() - 1)
                << "no frame rendered: the trace holds its header alone";
        }
    }
}

TEST(HostProgramTest, FrameRatesAreBounded) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // The lowest rate is 1/86400, about 1.157e-5, so 1.1e-5 falls just short of it, and 4.9e-324
    // is the smallest positive double. 1000 is allowed and 1000.5 is not. The last case is a limit
    // too: one second at 0.5 frames a second comes to exactly half a frame, which still counts as
    // one.
    const Case cases[] = {
        {{"--render-fps", "1e308"}, 2},
        {{"--render-fps", "1000.5"}, 2},
        {{"--replay-hz", "1e308"}, 2},
        {{"--render-fps", "-60"}, 2},
        {{"--render-fps", "0"}, 2},
        // So slow that not even a day's request renders a frame.
        {{"--render-fps", "4.9e-324"}, 2},
        {{"--render-fps", "1.1e-5"}, 2},
        {{"--replay-hz", "nan"}, 2},
        {{"--render-fps", "1000", "--replay-hz", "1000"}, 0},
        {{"--render-fps", "0.5"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-e", "replay_start", "-e", "replay_play 1"});
        HostRun run = runHostWith(args);
        EXPECT_EQ(run.status, c.status);
        // The two options are worded differently, as --render-fps has a lower bound of its own
        // while --replay-hz must merely be positive. Both messages end with the same pointer to
        // the help.
        if (c.status == 2) {
            std::string expected =
                c.args[0] == "--render-fps"
                    ? "flycue-host: --render-fps needs a rate from one frame a day (1/86400) up "
                      "to 1000, not \"" +
                          c.args[1] + "\""
                    : "flycue-host: " + c.args[0] + " needs a positive number up to 1000, not \"" +
                          c.args[1] + "\"";
            EXPECT_EQ(run.err, expected + " (see flycue-host --help)\n");
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(HostProgramTest, RequestsThatRenderNoFrameAreRefused) {
    struct Case {
        const char* rate;
        const char* line;
        const char* err;  // empty: frames rendered
    };
    // A request must come to at least half a frame. At 0.001 frames per second, 10 s is 0.01 of a
    // frame and is refused, while 500 s is 0.5 and passes. At 60, the least is 0.5 / 60 = 0.00833
    // s, so 0.001 s fails and 0.01 s, which is 0.6 of a frame, passes. The slowest rate allowed
    // gives about one frame for a whole day.
    const Case cases[] = {
        {"0.001", "replay_play 10",
         "replay_play: one request renders at least one frame, at 0.001 frames per second at "
         "least 500 s, not 10\n"},
        {"60", "replay_play 0.001",
         "replay_play: one request renders at least one frame, at 60 frames per second at least "
         "0.008333333333333333 s, not 0.001\n"},
        {"0.001", "replay_play 500", ""},
        {"1.1574074074074073e-05", "replay_play 86400", ""},
        {"60", "replay_play 0.01", ""},
    };
    TempFolder folder;
    std::string trace = (folder.path() / "trace.csv").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " frames per second, " + c.line);
        HostRun run = runHostWith(
            {"--render-fps", c.rate, "--trace", trace, "-e", "replay_start", "-e", c.line});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        std::string rows = readFile(trace);
        // A second line after the header is a frame's row, so the trace tells whether anything was
        // rendered, apart from what the messages say.
        bool rendered = rows.find('\n') != rows.size() - 1;
        EXPECT_EQ(rendered, std::string(c.err).empty()) << rows;
    }
}

// One path does not exist and the other is a file that is not a library. Both must stop the run
// before its command line gets to a plug-in.
TEST(HostProgramTest, ModuleThatCannotBeLoadedExitsWithOne) {
    TempFolder folder;
    std::filesystem::path notAModule = folder.write("flycue.so", "not a library");
    for (const std::string& path : {(folder.path() / "missing.so").string(), notAModule.string()}) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runHost({"--module", path, "-e", "flycue_show"}, in, out, err), 1);
        EXPECT_EQ(out.str(), "");
        // Only the start of the message is compared, because the reason after it comes from the
        // system's loader and differs between platforms.
        EXPECT_NE(err.str().find("flycue-host: cannot load module " + path), std::string::npos)
            << err.str();
    }
}

// This module does load, unlike those in the test before, and is turned down for the interface
// number it reports. The message gives both numbers, so both have to follow when the host's
// interface changes.
TEST(HostProgramTest, ModuleForAnotherInterfaceIsRefused) {
    std::filesystem::path wrong = programFolder() / moduleFileName("wrong-api-module");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runHost({"--module", wrong.string(), "-e", "flycue_show"}, in, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "flycue-host: " + wrong.string() +
                             " was built for plug-in interface 94, this host speaks 95\n");
}

TEST(HostProgramTest, CameraSetPosesTheCameraThatFlycueShowReports) {
    posemath::Rotator rotation{100, -200, 70000};
    // The expected quaternion is computed from the same rotator and printed with the same number
    // format as the plug-in's output, so the comparison can be exact to the last digit. The angles
    // themselves must come back as given: a roll of 70000 is not wrapped.
    Quat q = rotatorToQuat(rotation);
    const std::string camera =
        "Camera FOV: 45.5\n"
        "Camera location: X=1.5, Y=-2.0, Z=1e+20\n"
        "Camera rotation: Pitch=100, Yaw=-200, Roll=70000\n"
        "Camera quat: W=" +
        consoleFloat(q.W) + ", X=" + consoleFloat(q.X) + ", Y=" + consoleFloat(q.Y) +
        ", Z=" + consoleFloat(q.Z) + "\n";
    // Y is a negative zero and is printed with its sign. A change in the order of the quaternion
    // arithmetic can flip that sign and fail the test although the rotation is the same.
    const std::string defaultCamera =
        "Camera FOV: 90.0\n"
        "Camera location: X=0.0, Y=0.0, Z=0.0\n"
        "Camera rotation: Pitch=0, Yaw=0, Roll=0\n"
        "Camera quat: W=1.0, X=0.0, Y=-0.0, Z=0.0\n";
    const std::string plugin =
        "Activated: false\nStart time: 0.0\nReplay time: 0.0\nAnimation frames: 0\n"
        "Animation scale: 100.0\nAnimation rotation: Pitch=0, Yaw=0, Roll=0\n";
    HostRun run = runHostWith({"-e", "flycue_show", "-e",
                               "camera_set 1.5 -2 1e20 100 -200 70000 45.5", "-e", "flycue_show"});
    EXPECT_EQ(run.status, 0);
    // flycue_show prints the plug-in's state and then the camera. The first half is the same both
    // times, which proves that camera_set touches the camera alone.
    EXPECT_EQ(run.out, plugin + defaultCamera + plugin + camera);
    EXPECT_EQ(run.err, "");
}

// These are the two ends of a signed 32-bit integer. Passing the angle through a 32-bit float on
// the way would round 2147483647 up to 2147483648 and show here.
TEST(HostProgramTest, CameraSetTakesTheWholeRotatorRange) {
    HostRun run =
        runHostWith({"-e", "camera_set 0 0 0 -2147483648 2147483647 0 90", "-e", "flycue_show"});
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Camera rotation: Pitch=-2147483648, Yaw=2147483647, Roll=0\n"),
              std::string::npos)
        << run.out;
}

TEST(HostProgramTest, CameraSetRefusesBadPosesAndKeepsTheCamera) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The command takes exactly seven numbers, so six and eight both give the usage line. 3e9 is a
    // whole number but lies above 2147483647, and -2147483649 is one below the least, so both are
    // refused with the same words as 5.5.
    const Case cases[] = {
        {"camera_set 1 2 3 4 5 6", "usage: camera_set X Y Z PITCH YAW ROLL FOV\n"},
        {"camera_set 1 2 3 4 5 6 7 8", "usage: camera_set X Y Z PITCH YAW ROLL FOV\n"},
        {"camera_set 1 2 abc 4 5 6 7", "camera_set: \"abc\" is not a number\n"},
        {"camera_set 1 2 3 4 5 6 inf", "camera_set: \"inf\" is not a number\n"},
        {"camera_set 1 2 3 4 5.5 6 7",
         "camera_set: the rotation takes whole rotator units, not 5.5\n"},
        {"camera_set 1 2 3 4 5 3e9 7",
         "camera_set: the rotation takes whole rotator units, not 3e9\n"},
        {"camera_set 1 2 3 -2147483649 5 6 7",
         "camera_set: the rotation takes whole rotator units, not -2147483649\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HostRun run = runHostWith({"-e", c.line, "-e", "flycue_show"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.error);
        // In several cases the location is valid and a later number is not. The camera must still
        // be at its default, so the numbers all have to be checked before the first is applied.
        EXPECT_NE(run.out.find("Camera FOV: 90.0\nCamera location: X=0.0, Y=0.0, Z=0.0\n"
                               "Camera rotation: Pitch=0, Yaw=0, Roll=0\n"),
                  std::string::npos)
            << run.out;
    }
}

// A line end at the very end adds no empty line: "a\nb\n" gives two entries. The help test counts
// on this when it compares the number of lines.
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

TEST(HostProgramTest, HelpListsEveryCommandWithItsDescriptionOnStandardError) {
    HostOptions options;
    options.modulePath = builtModulePath();
    std::ostringstream out;
    std::ostringstream err;
    // A session of its own gives access to commandList, which runHost does not hand out. It has to
    // be started before a line can run, and finish closes it at the end.
    HostSession session(options, out, err);
    ASSERT_TRUE(session.start());
    session.runLine("help");
    EXPECT_EQ(out.str(), "") << "standard output is the plug-in's alone";

    // Every name the console completes, the module's ten included, with
    // its description and its arguments.
    std::vector<std::pair<std::string, std::string>> commands = session.commandList();
    const std::size_t hostCommands = HostCommands::list().size();
    ASSERT_EQ(commands.size(), hostCommands + 10);
    for (const char* name : {"flycue_activate", "flycue_deactivate", "flycue_scale",
                             "flycue_rotation", "flycue_start_time", "flycue_show", "flycue_load",
                             "flycue_capture_start", "flycue_capture_stop", "flycue_probe"}) {
        EXPECT_NE(std::find_if(commands.begin(), commands.end(),
                               [&](const auto& command) { return command.first == name; }),
                  commands.end())
            << name;
    }
    std::vector<std::string> shown = textLines(err.str());
    // Two lines more than there are commands, for the two headings. With H host commands, row 0 is
    // the first heading, rows 1 to H are the host's, row H + 1 is the second heading and the
    // plug-in's ten follow.
    ASSERT_EQ(shown.size(), commands.size() + 2) << err.str();
    EXPECT_EQ(shown.front(), "host commands (the simulated game):");
    EXPECT_EQ(shown[hostCommands + 1], "plug-in commands:");
    std::size_t row = 1;
    for (const auto& [name, description] : commands) {
        SCOPED_TRACE(name);
        // commandList has no entry for the second heading, so its row is stepped over. This works
        // only while the list holds the host's commands first and in the order the help shows
        // them.
        if (row == hostCommands + 1) {
            ++row;
        }
        const std::string& line = shown[row++];
        // Searching backwards from position 0 can match at the start alone, so this checks the
        // beginning of the line.
        EXPECT_EQ(line.rfind("  " + name, 0), 0u) << line;
        EXPECT_TRUE(line.ends_with("  " + description)) << line;
    }
    EXPECT_NE(err.str().find("  replay_play SECONDS  "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("  camera_set X Y Z PITCH YAW ROLL FOV  "), std::string::npos);
    EXPECT_NE(err.str().find("  camera_state STATE [ACTOR]  "), std::string::npos);
    EXPECT_NE(err.str().find("  handle_null replay|camera FRAMES  "), std::string::npos);
    EXPECT_NE(err.str().find("  plugin unload [NAME]  "), std::string::npos);
    // The plug-in's with the usage lines its table gives; the longest sets the column.
    EXPECT_NE(err.str().find("\n  flycue_rotation <pitch> <yaw> <roll>  set animation rotation\n"),
              std::string::npos);
    // The rotation line is 36 characters wide and is followed by two spaces. This one is 32 wide,
    // so it needs six spaces for its description to start in the same column.
    EXPECT_NE(err.str().find("\n  flycue_start_time [<start time>]      set start time\n"),
              std::string::npos);
    session.finish();
}

TEST(HostProgramTest, HandleNullAndPluginUnloadRefuseBadRequests) {
    struct Case {
        const char* line;
        const char* error;
    };
    // handle_null takes one of two names and a whole count up to the same 86400000 that limits a
    // render request. A wrong name or number of words gives the usage line, and a bad count gets a
    // message of its own.
    const Case cases[] = {
        {"handle_null camera", "usage: handle_null replay|camera FRAMES\n"},
        {"handle_null server 3", "usage: handle_null replay|camera FRAMES\n"},
        {"handle_null camera 3 4", "usage: handle_null replay|camera FRAMES\n"},
        {"handle_null replay x", "handle_null: \"x\" is not a number\n"},
        {"handle_null replay 2.5",
         "handle_null: the frame count must be a whole number up to 86400000, not \"2.5\"\n"},
        {"handle_null camera -1",
         "handle_null: the frame count must be a whole number up to 86400000, not \"-1\"\n"},
        {"handle_null camera 86400001",
         "handle_null: the frame count must be a whole number up to 86400000, not \"86400001\"\n"},
        {"plugin", "usage: plugin unload [NAME]\n"},
        {"plugin load flycue", "usage: plugin unload [NAME]\n"},
        {"plugin unload flycue now", "usage: plugin unload [NAME]\n"},
        {"plugin unload other", "plugin: no plug-in \"other\" is loaded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HostRun run = runHostWith({"-e", c.line, "-e", "flycue_show"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.error);
        EXPECT_NE(run.out.find("Camera FOV: 90.0\n"), std::string::npos)
            << "the camera and the plug-in are still there: " << run.out;
    }
}

// After the unload flycue_show is no longer known, and a second unload, this time without a name,
// has nothing to act on. The replay then plays a second of frames with no plug-in present, which
// must neither print nor fail.
TEST(HostProgramTest, PluginUnloadTakesThePluginsCommandsAway) {
    HostRun run = runHostWith({"-e", "plugin unload flycue", "-e", "flycue_show", "-e",
                               "plugin unload", "-e", "replay_start", "-e", "replay_play 1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "unknown command: flycue_show\nplugin: no plug-in is loaded\n");
}

}  // namespace

namespace {

TEST(HostProgramTest, ConsoleLinesLongerThanTheMostAreRefusedAndTheSessionGoesOn) {
    // A line of exactly the most bytes runs: the command, padded with spaces.
    std::string longest = "flycue_start_time 5";
    // Padding with spaces changes the length but not the command, so this line of 65536 bytes must
    // run like the short one. The next is a byte longer and is the first length to be refused.
    longest.resize(maxConsoleLineBytes, ' ');
    std::string tooLong = "flycue_start_time 6";
    tooLong.resize(maxConsoleLineBytes + 1, ' ');
    // (Its line ends in CR LF: the CR is the line's, as the console reads it.)
    // Forty thousand words, beyond the most, and the last with no end of line.
    std::string manyWords;
    // Each turn adds two bytes, so the line comes to 80000.
    for (int i = 0; i < 40000; ++i) {
        manyWords += "a ";
    }
    const std::string refused = "more than the 65536 a console line may have; it was not run\n";
    TempFolder folder;
    std::string script = folder
                             .write("session.txt", longest + "\n" + tooLong + "\r\n" + manyWords +
                                                       "\nflycue_start_time 7\n" + manyWords)
                             .string();
    struct Case {
        const char* note;
        std::vector<std::string> args;
        std::string input;
        std::string err;
    };
    const Case cases[] = {
        {"from a script",
         {script},
         "",
         "flycue-host: line 2 of the script " + script + " has 65538 bytes, " + refused +
             "flycue-host: line 3 of the script " + script + " has 80000 bytes, " + refused +
             "flycue-host: line 5 of the script " + script + " has 80000 bytes, " + refused},
        {"from standard input",
         {"-"},
         readFile(script),
         "flycue-host: line 2 of standard input has 65538 bytes, " + refused +
             "flycue-host: line 3 of standard input has 80000 bytes, " + refused +
             "flycue-host: line 5 of standard input has 80000 bytes, " + refused},
        {"from the command line",
         {"-e", longest, "-e", tooLong, "-e", "flycue_start_time 7"},
         "",
         "flycue-host: the line has 65537 bytes, " + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        HostRun run = runHostWith(c.args, c.input);
        EXPECT_EQ(run.status, 0);
        // The 5 proves that the longest allowed line ran, the 7 that the session went on after the
        // refusals, and the absence of a 6 that the refused line was not cut short and run.
        EXPECT_EQ(run.out, "Start time: 5.0\nStart time: 7.0\n");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(HostProgramTest, AByteOrderMarkIsSkippedAtTheStartOfTheInputOnly) {
    // The three bytes of the UTF-8 byte order mark.
    const std::string mark = "\xEF\xBB\xBF";
    TempFolder folder;
    struct Case {
        const char* note;
        std::string text;
        std::string out;
        std::string err;
    };
    // Two bytes of a mark are not a mark: they stay part of the command's name and are shown
    // escaped, being no valid UTF-8. The full mark on a later line is valid, so it is shown as it
    // is. The literal is split after \xBB because the f that follows is a hexadecimal digit and
    // would be read into the escape.
    const Case cases[] = {
        {"a mark before the first line", mark + "flycue_start_time 2\n", "Start time: 2.0\n", ""},
        {"a mark and nothing else", mark, "", ""},
        {"only the first three bytes of one",
         "\xEF\xBB"
         "flycue_start_time 2\n",
         "", "unknown command: \\xef\\xbbflycue_start_time\n"},
        {"a mark on a later line is the line's own",
         "flycue_start_time 2\n" + mark + "flycue_start_time 3\n", "Start time: 2.0\n",
         "unknown command: " + mark + "flycue_start_time\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string script = folder.write("session.txt", c.text).string();
        // The same text goes through a script and through standard input, as the two must agree on
        // where the input starts.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{script}, std::vector<std::string>{"-"}}) {
            HostRun run = runHostWith(args, c.text);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
        }
    }
}

TEST(HostProgramTest, TheHostsOwnMessagesShowControlCharactersEscaped) {
    struct Case {
        std::string line;
        const char* err;
    };
    const Case cases[] = {
        {"flycue_\x1b[2Jwipe", "unknown command: flycue_\\u001b[2Jwipe\n"},
        {"flycue_\x9b"
         "2Jwipe",
         "unknown command: flycue_\\x9b2Jwipe\n"},
        {"\xff\xfe", "unknown command: \\xff\\xfe\n"},
        {"replay_play \"1\xc2\"", "replay_play: \"1\\xc2\" is not a number\n"},
        {"replay_play \"1\a\"", "replay_play: \"1\\u0007\" is not a number\n"},
        {"camera_set 1 2 3 4 5 6 \"\x1b]0;title\a\"",
         "camera_set: \"\\u001b]0;title\\u0007\" is not a number\n"},
    };
    for (const Case& c : cases) {
        // The trace uses the escaped text, so a failure does not send the raw control characters
        // to the terminal.
        SCOPED_TRACE(c.err);
        HostRun run = runHostWith({"-e", "replay_start", "-e", c.line});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
    }
}

// The probe of one session, as the stand-in's clocks give it: a row a
// frame, the replay time in the replay's ticks, the server's seconds a frame
// at a time, the camera's state as the host put it, the camera set from the
// shot. The steady clock is the machine's own: only its order is held.
TEST(HostProgramTest, AProbeHoldsTheSessionsClocksAndCamera) {
    TempFolder folder;
    // Two equal keyframes 20 s apart hold the camera at one pose for any time between them. The
    // camera columns then stay the same before and after the seek, and differences in the rows
    // come from the clocks, the ball and the camera state.
    folder.write("data/flycue/still.json",
                 R"([{"time": 0, "location": [1, 2, 3], "rotation": [1, 0, 0, 0], "fov": 1},
                     {"time": 20, "location": [1, 2, 3], "rotation": [1, 0, 0, 0], "fov": 1}])");
    const std::string data = (folder.path() / "data").string();
    // The order fixes the rows. The probe starts before the first frame, 0.05 s gives rows 1 to 3
    // and 0.5 s gives rows 4 to 33 with the other camera state. The seek follows, and the last
    // request offers 600 frames, of which the probe takes the 567 it still needs.
    HostRun run = runHostWith({"--data-dir", data,
                               "-e",         "flycue_load still.json",
                               "-e",         "flycue_activate",
                               "-e",         "replay_start 0",
                               "-e",         "flycue_probe",
                               "-e",         "replay_play 0.05",
                               "-e",         "camera_state CameraState_ReplayAutoCam_TA",
                               "-e",         "replay_play 0.5",
                               "-e",         "camera_state CameraState_ReplayFly_TA",
                               "-e",         "replay_seek 5",
                               "-e",         "replay_play 10"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string file =
        (folder.path() / "data" / "flycue" / "probe.csv").make_preferred().string();
    // The warning is printed once, although 30 frames are played with that camera.
    EXPECT_EQ(run.out,
              "Loaded 2 frames\n"
              "Probing the next 600 frames of the replay into " +
                  file +
                  "\n"
                  "Warning: the replay camera is CameraState_ReplayAutoCam_TA, which "
                  "places itself, so flycue cannot move it: switch the replay to its "
                  "free (fly) camera\n"
                  "Probed 600 frames into " +
                  file + "\n");
    // The location 1, 2, 3 is scaled by 100 with X mirrored, and a field of view of 1 radian
    // becomes 57.295776 degrees. The leading comma follows the one that ends the camera state,
    // which leaves the camera_focus column between them empty.
    const std::string pose = ",-100.0,200.0,300.0,-16384,-14903,31287,57.295776";
    const std::string kickoff = ",1,0.0,0.0,92.75,";
    const std::string fly = "CameraState_ReplayFly_TA,";
    const std::string autoCam = "CameraState_ReplayAutoCam_TA,";
    // The lines after the steady clock's column, by line number.
    const std::map<std::size_t, std::string> expected = {
        {0,
         "replay_time,seconds_elapsed,replay_frame,animation_time,camera_set,ball_x,ball_y,"
         "ball_z,camera_state,camera_focus,camera_x,camera_y,camera_z,camera_pitch,camera_yaw,"
         "camera_roll,camera_fov"},
        {1, "0.0,0.016666668,0,0.016666668" + kickoff + fly + pose},
        {2, "0.033333335,0.033333335,1,0.033333335" + kickoff + fly + pose},
        {3, "0.033333335,0.05,1,0.05" + kickoff + fly + pose},
        {4, "0.06666667,0.06666667,2,0.06666667" + kickoff + autoCam + pose},
        {5, "0.06666667,0.083333336,2,0.083333336" + kickoff + autoCam + pose},
        {33, "0.53333336,0.55,16,0.55" + kickoff + autoCam + pose},
        {34, "5.0,0.56666666,150,5.0,1,241.79333,5137.841,276.2473," + fly + pose},
        {35, "5.0333333,0.5833333,151,5.0333333,1,237.43466,5164.273,273.43118," + fly + pose},
    };
    std::istringstream in(readFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The header and 600 frames. Stopping here also keeps the loop from passing over expected rows
    // that do not exist.
    ASSERT_EQ(lines.size(), 601u);
    EXPECT_TRUE(lines[0].starts_with("steady_s,")) << lines[0];
    double steady = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::size_t comma = lines[i].find(',');
        if (i > 0) {
            double now = std::stod(lines[i].substr(0, comma));
            // Equal times are accepted, since two frames may fall within one step of the machine's
            // clock.
            EXPECT_GE(now, steady);
            steady = now;
        }
        // Rows without an entry are checked for their clock alone.
        if (auto row = expected.find(i); row != expected.end()) {
            EXPECT_EQ(lines[i].substr(comma + 1), row->second);
        }
    }
}

// The first line runs and its output is kept. Memory then runs out before the second line arrives,
// which must not run. The message names the cause, unlike the plain one for input that fails.
TEST(HostProgramTest, InputThatRunsOutOfMemorySaysSo) {
    ScriptedInput in({{"flycue_start_time 1\n", ScriptedInput::Then::runOutOfMemory},
                      {"flycue_start_time 2\n"}});
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runHost({"--module", builtModulePath(), "-"}, in, out, err), 2);
    EXPECT_EQ(out.str(), "Start time: 1.0\n");
    EXPECT_EQ(err.str(), "flycue-host: cannot read standard input: memory ran out\n");
}

TEST(HostProgramTest, ARunThatFailsBeforeItStartsLeavesEveryOutputAsItWas) {
    TempFolder folder;
    const std::string plot = folder.write("keep.svg", "the earlier path").string();
    const std::string sheet = folder.write("keepv.svg", "the earlier view").string();
    const std::string trace = folder.write("keep.csv", "the earlier trace").string();
    const std::string missing = (folder.path() / "nonexistent" / "x.csv").string();
    // All three files exist beforehand with known text, and their options come first in each run.
    // Opening them for writing too early would empty them, even though the failure lies elsewhere.
    const std::string outputs[] = {"--plot", plot, "--view", sheet, "--trace", trace};
    struct Case {
        const char* note;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"an output whose folder is not there",
         {"--view-points", missing, "-e", "replay_start", "-e", "replay_play 1"},
         1,
         "flycue-host: cannot create the view points file " + missing + "\n"},
        {"a script that is not there",
         {(folder.path() / "missing.txt").string()},
         2,
         "flycue-host: cannot open the script " + (folder.path() / "missing.txt").string() +
             ": No such file or directory\n"},
        {"a module that does not load",
         {"--module", (folder.path() / "missing.so").string()},
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<std::string> args(std::begin(outputs), std::end(outputs));
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostRun run = runHostWith(args);
        EXPECT_EQ(run.status, c.status);
        // An empty text means that the message is not compared: for a module it includes the
        // loader's own words.
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(readFile(plot), "the earlier path");
        EXPECT_EQ(readFile(sheet), "the earlier view");
        EXPECT_EQ(readFile(trace), "the earlier trace");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path())) {
            ++files;
        }
        // The three earlier files and no more. A temporary file made for an output and left behind
        // after the failure would raise the count.
        EXPECT_EQ(files, 3u) << "nothing left beside them";
    }
}

}  // namespace
