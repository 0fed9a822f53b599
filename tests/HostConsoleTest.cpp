// The interactive console as a person meets it: flycue-host started on a
// terminal (a pseudo-terminal here), lines typed, keys pressed.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SharedLibrary.h"
#include "support/RenderWatch.h"
#include "support/TempFolder.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// flycue-host with a pseudo-terminal as its standard input, output and
// error; what it writes is collected as the terminal shows it.
class TerminalSession {
public:
    explicit TerminalSession(std::vector<std::string> args) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        std::string terminal = ptsname(master_);
        std::string program = (programFolder() / "flycue-host").string();
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            // A session of its own, so the terminal becomes its controlling one.
            setsid();
            int slave = open(terminal.c_str(), O_RDWR);
            if (slave < 0) {
                _exit(126);
            }
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master_);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        // The parent's own view of the terminal's modes.
        slave_ = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    }
    ~TerminalSession() {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) {
            close(master_);
        }
        if (slave_ >= 0) {
            close(slave_);
        }
    }
    bool started() const { return master_ >= 0 && child_ > 0; }

    // Line editing reads keys one by one; until it has switched the terminal
    // out of line mode after a prompt, a key typed could be taken by the
    // terminal's own line editing instead (Ctrl-D most of all).
    void type(const std::string& keys) {
        if (shown_.find("Tab completes") != std::string::npos) {
            for (int wait = 0; wait < 2000 && inLineMode(); ++wait) {
                usleep(1000);
            }
        }
        typeNow(keys);
    }

    // Keys typed while a request runs, for the terminal's own handling (Ctrl-C,
    // which it turns into SIGINT): line editing is not reading then, and the
    // terminal stays in line mode until the request ends, so waiting for it to
    // leave line mode would only wait out type's two seconds.
    void typeNow(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads until text has been shown after the place the last wait ended;
    // false after ten seconds without it.
    bool waitFor(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true) {
            std::size_t at = shown_.find(text, consumed_);
            if (at != std::string::npos) {
                consumed_ = at + text.size();
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) {
                return false;
            }
        }
    }

    // Ends input with Ctrl-D and gives the exit status. The test's own copy
    // of the terminal closes first: while it is open the terminal never
    // reports its end to the reader, which would wait out its timeout.
    int finish() {
        type("\x04");
        close(slave_);
        slave_ = -1;
        while (readSome(10000)) {
        }
        int status = 0;
        waitpid(child_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& shown() const { return shown_; }

private:
    bool inLineMode() const {
        termios modes{};
        return tcgetattr(slave_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
    }

    bool readSome(int milliseconds) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0) {
            return false;
        }
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;  // the program closed the terminal
        }
        shown_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    std::string shown_;
    std::size_t consumed_ = 0;
};

constexpr const char* prompt = "flycue> ";

// Line editing comes with libedit; a build without it has a plain prompt.
bool hasLineEditing(const TerminalSession& session) {
    return session.shown().find("Tab completes") != std::string::npos;
}

TEST(HostConsoleTest, TypedLinesRunUntilCtrlD) {
    TerminalSession session({"-"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    EXPECT_NE(session.shown().find("type help for the commands"), std::string::npos);
    session.type("flycue_start_time 2.5\r");
    EXPECT_TRUE(session.waitFor("Start time: 2.5")) << session.shown();
    EXPECT_TRUE(session.waitFor(prompt));
    session.type("flycue_fly away\r");
    EXPECT_TRUE(session.waitFor("unknown command: flycue_fly")) << session.shown();
    EXPECT_EQ(session.finish(), 0) << session.shown();
}

TEST(HostConsoleTest, RequestsBeyondTheLimitsAreRefusedAtThePrompt) {
    TerminalSession session({"-"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    const char* lines[][2] = {
        {"render 1e30\r", "render: one request renders at most 86400000 frames, not 1e30"},
        {"replay_start\r", prompt},
        {"replay_play 1e300\r",
         "replay_play: one request plays at most 86400 s (a day), not 1e300"},
        {"replay_play 1e17\r", "replay_play: one request plays at most 86400 s (a day), not 1e17"},
        // The session goes on, its clocks where they were.
        {"flycue_show\r", "Replay time: 0.0"},
    };
    for (const auto& [line, answer] : lines) {
        SCOPED_TRACE(line);
        session.type(line);
        EXPECT_TRUE(session.waitFor(answer)) << session.shown();
    }
    EXPECT_EQ(session.finish(), 0) << session.shown();
}

TEST(HostConsoleTest, TabCompletesCommandNamesAndUpRecallsALine) {
    TerminalSession session({"-"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    if (!hasLineEditing(session)) {
        GTEST_SKIP() << "built without libedit: a plain prompt";
    }
    // "flycue_sh" has one completion; the arguments are not completed.
    session.type("flycue_sh\t\r");
    EXPECT_TRUE(session.waitFor("Activated: false")) << session.shown();
    session.type("flycue_start_time 7\r");
    EXPECT_TRUE(session.waitFor("Start time: 7.0")) << session.shown();
    // Up recalls the last line; Up twice the one before it.
    session.type("\x1b[A\r");
    EXPECT_TRUE(session.waitFor("Start time: 7.0")) << session.shown();
    session.type("\x1b[A\x1b[A\r");
    EXPECT_TRUE(session.waitFor("Activated: false")) << session.shown();
    EXPECT_EQ(session.finish(), 0) << session.shown();
}

TEST(HostConsoleTest, CtrlCAtThePromptDropsTheLineBeingTyped) {
    TerminalSession session({"-"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    session.type("flycue_start_time 5");
    ASSERT_TRUE(session.waitFor("flycue_start_time 5")) << session.shown();
    session.type("\x03");
    EXPECT_TRUE(session.waitFor(prompt)) << "a new prompt: " << session.shown();
    session.type("flycue_show\r");
    EXPECT_TRUE(session.waitFor("Start time: 0.0"))
        << "the dropped line never ran: " << session.shown();
    EXPECT_EQ(session.finish(), 0) << session.shown();
}

TEST(HostConsoleTest, CtrlCStopsALongRequestAndTheSessionGoesOn) {
    TempFolder folder;
    TerminalSession session(
        {"--render-fps", "1000", "--trace", (folder.path() / "trace.csv").string(), "-"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    session.type("flycue_start_time 2\r");
    ASSERT_TRUE(session.waitFor("Start time: 2.0")) << session.shown();
    session.type("replay_start\r");
    ASSERT_TRUE(session.waitFor(prompt)) << session.shown();
    // A day at a thousand frames a second: stopped once it is under way.
    session.type("replay_play 86400\r");
    std::thread interrupt = whenRendering(folder.path(), [&session] { session.typeNow("\x03"); });
    interrupt.join();
    EXPECT_TRUE(session.waitFor("replay_play: stopped by SIGINT after ")) << session.shown();
    EXPECT_TRUE(session.waitFor(prompt)) << session.shown();
    session.type("flycue_show\r");
    EXPECT_TRUE(session.waitFor("Start time: 2.0")) << "the session as it was: " << session.shown();
    EXPECT_EQ(session.finish(), 0) << session.shown();
}

}  // namespace

#else

#include <sstream>

#include "HostProgram.h"
#include "support/PluginFixture.h"

namespace {

// Without line editing the console reads standard input behind a plain
// prompt on standard error.
TEST(HostConsoleTest, TypedLinesRunBehindAPlainPrompt) {
    std::istringstream in("flycue_start_time 2.5\nrender 1e30\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runHost({"--module", builtModulePath(), "-"}, in, out, err, true), 0);
    EXPECT_EQ(out.str(), "Start time: 2.5\n");
    EXPECT_NE(err.str().find("flycue> "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("render: one request renders at most 86400000 frames, not 1e30\n"),
              std::string::npos)
        << err.str();
}

}  // namespace

#endif
