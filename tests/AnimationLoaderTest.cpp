/*
 * Runs the flycue_load command in a simulated game and checks two results: the lines on the
 * console and the plug-in's list of frames. Each LoadFixture starts with framesHeldBefore in that
 * list, so a failed load shows by leaving it as it was and a good one by replacing it. Tables of
 * cases supply the file's bytes and the expected line, in which {path} stands for the path in that
 * case's temporary folder. The refusal of devices and pipes is tested separately for Windows and
 * for other systems, since each makes them in its own way.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#endif

#include "support/FloatBits.h"
#include "support/FrameFixtures.h"
#include "support/LoaderCases.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

namespace {

using hostsim::HostCall;
using Lines = std::vector<std::string>;
using Values = std::vector<FrameValues>;

#if defined(_WIN32)
// Error lines quote the joined path as text, so the expected text needs the platform's own
// separator.
constexpr const char* separator = "\\";
#else
constexpr const char* separator = "/";
#endif

// Flattens each frame to nine numbers, in the order time, location, rotation, fov, so that one
// EXPECT_EQ compares a whole list.
Values values(const std::vector<CameraFrame>& frames) {
    Values out;
    for (const CameraFrame& f : frames) {
        out.push_back({f.time, f.location[0], f.location[1], f.location[2], f.rotation[0],
                       f.rotation[1], f.rotation[2], f.rotation[3], f.fov});
    }
    return out;
}

// Short names for the shared builders: key takes the numbers as text for the file, keyValues takes
// them as numbers for the expected list.
const auto& key = animationKey;
const auto& keyValues = animationKeyValues;

// A plug-in whose data folder is a folder of the test's own.
struct LoadFixture {
    // Fills the list directly, without a load, so that a test of a failing load does not depend on
    // a load that works.
    LoadFixture() {
        fixture.game.setDataFolder(folder.path());
        fixture.plugin->frames = framesHeldBefore;
    }

    // The data folder's "flycue" sub-folder joined with a name, as text.
    std::string joined(const std::string& name) const {
        // Nothing is normalised: the name "." gives a path that ends in "flycue/.", as the error
        // line for a folder is expected to show it.
        return folder.path().string() + separator + "flycue" + separator + name;
    }

    // Declared before the fixture and so destroyed after it: the data folder outlives the plug-in
    // that was pointed at it.
    TempFolder folder;
    PluginFixture fixture;
};

TEST(AnimationLoaderTest, ReadsEveryKeyOfAValidFile) {
    for (const ValidFileCase& c : validFileCases()) {
        SCOPED_TRACE(c.guards);
        LoadFixture load;
        load.folder.write("flycue/shot.json", c.bytes);
        // The line has one form for every count, so a single key is expected to give "Loaded 1
        // frames".
        std::string count = std::to_string(c.frames.size());
        EXPECT_EQ(load.fixture.run("flycue_load shot.json"), Lines{"Loaded " + count + " frames"});
        EXPECT_EQ(values(load.fixture.plugin->frames), c.frames);
    }
}

// Rounding to double first and to float after can end one step off. Take 1 + 2^-24 + 2^-60:
// straight to float it lies above the midpoint and becomes 1 + 2^-23, but a double drops the
// 2^-60, which leaves an exact tie that goes to the even 1.0.
TEST(AnimationLoaderTest, RoundsEveryNumberToFloatOnce) {
    for (const NumberCase& c : numberCases()) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.guards);
        LoadFixture load;
        load.folder.write("flycue/shot.json", fileWithTime(c.text));
        ASSERT_EQ(load.fixture.run("flycue_load shot.json"), Lines{"Loaded 1 frames"});
        // Asserted, because frames[0] is read next and an empty list has none.
        ASSERT_EQ(load.fixture.plugin->frames.size(), 1u);
        // Bits are compared since == takes -0.0 and 0.0 for equal.
        EXPECT_EQ(bitsOf(load.fixture.plugin->frames[0].time), bitsOf(c.value));
    }
}

// The line must contain {path}, six characters long: without it find gives npos and replace throws
// std::out_of_range. The line comes by value, so the case in the table keeps its placeholder.
std::string withPath(std::string line, const std::string& path) {
    return line.replace(line.find("{path}"), 6, path);
}

// Each file fails with its line, and the animation loaded before stays.
void expectEachFailsKeepingTheList(const std::vector<FailingFileCase>& cases) {
    for (const FailingFileCase& c : cases) {
        SCOPED_TRACE(c.guards);
        // A new fixture for each case, so that none inherits the list or the console of the one
        // before.
        LoadFixture load;
        load.folder.write("flycue/shot.json", c.bytes);
        EXPECT_EQ(load.fixture.run("flycue_load shot.json"),
                  Lines{withPath(c.line, load.joined("shot.json"))});
        // A loader that cleared the list first, or filled it key by key, could still print the
        // right line; it would be caught here.
        EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
    }
}

TEST(AnimationLoaderTest, AFileThatIsNoJsonValueKeepsTheList) {
    expectEachFailsKeepingTheList(unparsableFileCases());
}

TEST(AnimationLoaderTest, AMalformedKeyKeepsTheWholeList) {
    expectEachFailsKeepingTheList(malformedKeyCases());
}

TEST(AnimationLoaderTest, NeedsExactlyOneNameAndAsksForTheDataFolderOnce) {
    for (const char* line : {"flycue_load", "flycue_load a.json b.json"}) {
        SCOPED_TRACE(line);
        LoadFixture load;
        // Recording starts after the setup, so that only the command's own calls are compared.
        load.fixture.game.recordCalls(true);
        EXPECT_EQ(load.fixture.run(line), Lines{"Usage: flycue_load <filename>"});
        EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
        std::vector<HostCall> calls = load.fixture.game.calls();
        // Printing a line is a host call too; with those dropped, the rest shows what the plug-in
        // asked the game for.
        std::erase(calls, HostCall::Log);
        // A wrong number of names must be turned down before the data folder is asked for.
        EXPECT_EQ(calls, std::vector<HostCall>{});
    }
    // One name is in the data folder and one is nowhere. Both must ask for the folder exactly
    // once, so the second attempt, with the name as typed, may not ask again.
    for (const char* name : {"shot.json", "missing.json"}) {
        SCOPED_TRACE(name);
        LoadFixture load;
        load.folder.write("flycue/shot.json", "[]");
        load.fixture.game.recordCalls(true);
        load.fixture.run(std::string("flycue_load ") + name);
        std::vector<HostCall> calls = load.fixture.game.calls();
        std::erase(calls, HostCall::Log);
        EXPECT_EQ(calls, std::vector<HostCall>{HostCall::GetDataFolder});
    }
}

// Makes a folder the process's current directory while alive.
class CurrentDirectory {
public:
    // The old directory is saved in the initializer list, before the body changes it. The setting
    // belongs to the whole process, so objects of this class have to nest, and no other thread
    // should rely on relative paths meanwhile.
    explicit CurrentDirectory(const std::filesystem::path& folder)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

TEST(AnimationLoaderTest, LooksInTheDataFolderFirstThenTakesTheNameAsTyped) {
    LoadFixture load;
    TempFolder current;
    // Declared after the temporary folder, so that the process leaves it before that object is
    // destroyed; Windows does not remove a folder that is a process's current directory.
    CurrentDirectory inCurrent(current.path());
    // Every file with keys has numbers of its own (9, then 5 and 6, then 1, later 3), so the
    // loaded list tells which file was read.
    current.write("shot.json", "[" + key("9", "9") + "]");
    current.write("here.json", "[" + key("5", "5") + "," + key("6", "6") + "]");
    load.folder.write("flycue/shot.json", "[" + key("1", "1") + "]");
    // Written for the sake of its folder: "sub" is loaded by name at the end.
    load.folder.write("flycue/sub/inner.json", "[]");

    EXPECT_EQ(load.fixture.run("flycue_load shot.json"), Lines{"Loaded 1 frames"});
    EXPECT_EQ(values(load.fixture.plugin->frames), Values{keyValues(1, 1)})
        << "the data folder's file, not the one in the current directory";

    EXPECT_EQ(load.fixture.run("flycue_load here.json"), Lines{"Loaded 2 frames"});
    EXPECT_EQ(values(load.fixture.plugin->frames), (Values{keyValues(5, 5), keyValues(6, 6)}))
        << "not in the data folder: the name as typed, in the current directory; the second "
           "load replaces the first";

    EXPECT_EQ(load.fixture.run("flycue_load missing.json"),
              Lines{"Error: failed to open file: missing.json"})
        << "found nowhere: the line names the name as typed";
    EXPECT_EQ(load.fixture.run("flycue_load nowhere/missing.json"),
              Lines{"Error: failed to open file: nowhere/missing.json"});

    // Appended as it stands, the absolute name would lead to this file.
    std::filesystem::path absolute = current.path() / "shot.json";
    // relative_path drops the root, so /tmp/x/shot.json is written as flycue/tmp/x/shot.json. A
    // loader that merely glued the two texts together would load the 3 from here instead of the 9.
    load.folder.write("flycue" / absolute.relative_path(), "[" + key("3", "3") + "]");
    EXPECT_EQ(load.fixture.run("flycue_load \"" + absolute.string() + "\""),
              Lines{"Loaded 1 frames"});
    EXPECT_EQ(values(load.fixture.plugin->frames), Values{keyValues(9, 9)})
        << "an absolute name replaces the data folder";

    EXPECT_EQ(load.fixture.run("flycue_load ."),
              Lines{"Error: failed to open file: " + load.joined(".")})
        << "a folder is there, so it is used and fails to open; the name alone is not tried";
    EXPECT_EQ(load.fixture.run("flycue_load sub"),
              Lines{"Error: failed to open file: " + load.joined("sub")});
    // Still the 9 of the last good load: neither attempt on a folder touched the list.
    EXPECT_EQ(values(load.fixture.plugin->frames), Values{keyValues(9, 9)});
}

// Three keys, then one, then three again. A load that appended would hold at least four after the
// second step, and one that wrote over the first entries would keep two old keys behind the new
// one.
TEST(AnimationLoaderTest, ASecondLoadReplacesTheFirstEntirely) {
    LoadFixture load;
    load.folder.write("flycue/long.json",
                      "[" + key("0", "1") + "," + key("1", "2") + "," + key("2", "3") + "]");
    load.folder.write("flycue/short.json", "[" + key("4", "4") + "]");
    EXPECT_EQ(load.fixture.run("flycue_load long.json"), Lines{"Loaded 3 frames"});
    EXPECT_EQ(load.fixture.run("flycue_load short.json"), Lines{"Loaded 1 frames"});
    EXPECT_EQ(values(load.fixture.plugin->frames), Values{keyValues(4, 4)});
    EXPECT_EQ(load.fixture.run("flycue_load long.json"), Lines{"Loaded 3 frames"});
    EXPECT_EQ(values(load.fixture.plugin->frames),
              (Values{keyValues(0, 1), keyValues(1, 2), keyValues(2, 3)}));
}

// Every text quoted into a line shows its control characters escaped, so
// that an error is one line with no control byte in it.
TEST(AnimationLoaderTest, EachErrorIsOneLineWhateverItQuotes) {
    struct Case {
        const char* guards;
        std::string bytes;  // of flycue/shot.json
        std::string name;   // as typed
        std::string line;
    };
    const Case cases[] = {
        {"a member name with a line feed", R"({"a\nb":{"time":"x"}})", "shot.json",
         "Error: failed to read key a\\nb of file: {path}: [json.exception.type_error.302] type "
         "must be number, but is string"},
        {"a member name with a NUL and an escape character", R"({"a\u0000\u001b":5})", "shot.json",
         "Error: failed to read key a\\u0000\\u001b of file: {path}: "
         "[json.exception.type_error.305] cannot use operator[] with a string argument with "
         "number"},
        {"a typed name with a line feed", "[]", "new\nline.json",
         "Error: failed to open file: new\\nline.json"},
        {"a typed name with a carriage return", "[]", "a\rb", "Error: failed to open file: a\\rb"},
        {"a typed name with CSI and a line separator", "[]",
         "a\xC2\x9B"
         "2J\xE2\x80\xA8",
         "Error: failed to open file: a\\u009b2J\\u2028"},
        {"a malformed key under a 50 MB member name: the line is cut to a few hundred bytes",
         "{\"" + std::string(50'000'000, 'n') + "\":5}", "shot.json",
         "Error: failed to read key " + std::string(300, 'n') +
             "... (49999600 bytes left out) ..." + std::string(100, 'n') +
             " of file: {path}: [json.exception.type_error.305] cannot use operator[] with a "
             "string argument with number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        LoadFixture load;
        load.folder.write("flycue/shot.json", c.bytes);
        load.fixture.game.clearConsole();
        // The name is handed over as a finished argument, not inside a command line, so that its
        // control characters are not subject to any splitting of the line.
        load.fixture.game.execute({"flycue_load", c.name});
        // The lines for a typed name that is not found have no {path}, and withPath needs one.
        std::string line = c.line.find("{path}") != std::string::npos
                               ? withPath(c.line, load.joined("shot.json"))
                               : c.line;
        EXPECT_EQ(load.fixture.game.consoleLines(), Lines{line});
        EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
    }
}

#if defined(_WIN32)

// Windows opens a device by its name in any folder: reading CON waits for
// the console, and a pipe's client takes one of its instances. The name is
// refused before anything is asked of the system.
TEST(AnimationLoaderTest, RefusesADeviceOrAPipeWithoutOpeningIt) {
    // The process id keeps two test runs at the same time from claiming the same pipe name.
    const std::wstring pipeName =
        L"\\\\.\\pipe\\flycue-test-" + std::to_wstring(GetCurrentProcessId());
    // The 1 allows a single instance, so a client that had connected would show at the end. The
    // pipe is inbound, which is why that last client opens it for writing.
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // Copying each wide character into a char keeps the text because the name is plain ASCII.
    std::string pipeText(pipeName.begin(), pipeName.end());

    LoadFixture load;
    const std::string refused = "Error: refused to open a device, a pipe or a socket: ";
    struct Case {
        const char* guards;
        std::string name;
        std::string line;
    };
    const Case cases[] = {
        {"the console, as the data folder would lead to it", "CON", refused + load.joined("CON")},
        {"the null device", "NUL", refused + load.joined("NUL")},
        {"a serial port", "COM1", refused + load.joined("COM1")},
        {"a device name with an extension", "con.json", refused + load.joined("con.json")},
        {"a named pipe", pipeText, refused + pipeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        load.fixture.game.clearConsole();
        load.fixture.game.execute({"flycue_load", c.name});
        EXPECT_EQ(load.fixture.game.consoleLines(), Lines{c.line});
        EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
    }
    // The pipe's one instance is still free: the loader never connected.
    HANDLE client =
        CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Not an ASSERT, which would return from the test here and leave the pipe's handle open.
    EXPECT_NE(client, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    if (client != INVALID_HANDLE_VALUE) {
        CloseHandle(client);
    }
    CloseHandle(pipe);
}

#else

// Opening a FIFO waits for a writer and /dev/zero never ends: neither is
// opened for reading. Should the loader open the FIFO all the same, a
// writer comes after a few seconds to end the wait, so that the test fails
// instead of hanging.
TEST(AnimationLoaderTest, RefusesADevicePipeOrSocketWithoutOpeningIt) {
    LoadFixture load;
    TempFolder current;
    CurrentDirectory inCurrent(current.path());
    // mkfifo makes no parent folders, so this one has to exist first.
    std::filesystem::create_directories(load.folder.path() / "flycue");
    const std::filesystem::path fifo = load.folder.path() / "flycue" / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A relative name, so it lands in the current directory, and the loader can find it only by
    // the name as typed.
    ASSERT_EQ(mkfifo("typed-fifo", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", load.folder.path() / "flycue" / "zero-link");
    // A socket of the file system, bound and listening.
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (current.path() / "socket").string();
    // sun_path is a small fixed array; strictly less leaves room for the NUL that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    // Atomic because this thread sets it while the rescuer reads it.
    std::atomic<bool> done{false};
    std::thread rescuer([&] {
        // At 10 ms a tick, the first rescue comes after about three seconds, beyond the two-second
        // limit checked below, so a rescued load still fails the test. After 1000 ticks, about ten
        // seconds, the thread ends by itself.
        for (int tick = 0; tick < 1000 && !done; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (tick >= 300) {
                for (const char* name : {fifo.c_str(), "typed-fifo"}) {
                    // With O_NONBLOCK this open fails at once when no reader is there, so the
                    // rescuer cannot hang itself. When it succeeds, a reader was waiting, and the
                    // close that follows gives it the end of the file.
                    int writer = ::open(name, O_WRONLY | O_NONBLOCK);
                    if (writer >= 0) {
                        ::close(writer);
                    }
                }
            }
        }
    });
    const std::string refused = "Error: refused to open a device, a pipe or a socket: ";
    struct Case {
        const char* guards;
        std::string name;
        std::string line;
    };
    // The line names the path the loader settled on: the joined one for what is in the data
    // folder, otherwise the name as typed.
    const Case cases[] = {
        {"a FIFO in the data folder", "fifo", refused + load.joined("fifo")},
        {"a FIFO found only as typed", "typed-fifo", refused + "typed-fifo"},
        {"/dev/zero, which never ends", "/dev/zero", refused + "/dev/zero"},
        {"/dev/urandom", "/dev/urandom", refused + "/dev/urandom"},
        {"a link to /dev/zero: its target counts", "zero-link", refused + load.joined("zero-link")},
        {"a socket", socketPath, refused + socketPath},
    };
    // Until the join, only EXPECT is used: a failing ASSERT would return and destroy a thread that
    // is still joinable, which ends the whole process.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        load.fixture.game.clearConsole();
        auto start = std::chrono::steady_clock::now();
        load.fixture.game.execute({"flycue_load", c.name});
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(load.fixture.game.consoleLines(), Lines{c.line});
        EXPECT_LT(waited, std::chrono::seconds(2)) << "the load waited for a writer";
        EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
    }
    // Set before the join, which would otherwise wait for the remaining ticks.
    done = true;
    rescuer.join();
    close(listener);
}

// /proc/self/mem is a regular file whose first page is not mapped: reading
// it fails at once, as a disk that fails part-way would.
TEST(AnimationLoaderTest, AReadThatFailsIsReportedWithTheSystemsReason) {
    LoadFixture load;
    // Opening succeeds and reading fails, so the line differs from the one for a file that does
    // not open, and it ends with the system's text for the error.
    EXPECT_EQ(load.fixture.run("flycue_load /proc/self/mem"),
              Lines{"Error: failed to read file: /proc/self/mem: Input/output error"});
    EXPECT_EQ(values(load.fixture.plugin->frames), values(framesHeldBefore));
}

#endif

}  // namespace
