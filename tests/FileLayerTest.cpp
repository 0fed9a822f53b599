/*
 * Checks the filelayer functions on real files in temporary folders, and the console lines that
 * loading such files gives. Tables of cases drive many of the tests: a loop sets a SCOPED_TRACE
 * from the row's guards text, so a failure names the rule that broke. Direct tests call joinPath,
 * queryStatus, TextFile or the path conversions; the others set a PluginFixture's data folder
 * first, then run flycue_load and compare the printed lines. Tests that depend on code pages and
 * drives are built for Windows alone, those on FIFOs, raw path bytes and symbolic links for the
 * other platforms.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FileLayer.h"
#include "support/FrameFixtures.h"
#include "support/PluginFixture.h"
#include "support/SystemErrorText.h"
#include "support/TempFolder.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

using filelayer::PathKind;
using OpenOutcome = filelayer::TextFile::OpenOutcome;
using std::filesystem::path;
using Lines = std::vector<std::string>;

// Must begin with its bracket: several rows cut that first character off with substr(1) and put
// other bytes between it and the rest of the value.
const char* const oneKey = R"([{"time":1,"location":[2,3,4],"rotation":[1,0,0,0],"fov":1}])";

// The rest of an open file, read chunk bytes at a time, so that the reads'
// boundaries fall anywhere; false when a read failed.
bool readRest(filelayer::TextFile& file, std::string& bytes, std::size_t chunk = 4093) {
    bytes.clear();
    std::vector<char> buffer(chunk);
    // A count of zero ends the loop both at the end of the text and on a failure, so the two are
    // told apart afterwards by readError.
    while (std::size_t count = file.read(buffer.data(), buffer.size())) {
        bytes.append(buffer.data(), count);
    }
    return file.readError().code == 0;
}

#if defined(_WIN32)
using Native = std::wstring;
#define NATIVE(text) L##text
#else
using Native = std::string;
#define NATIVE(text) text
#endif

TEST(FileLayerTest, JoinFollowsThePlatformsAppendRule) {
    struct Case {
        const char* guards;
        Native left;
        Native right;
        Native joined;
    };
    const Case cases[] = {
#if defined(_WIN32)
        // The whole rule's table is in WindowsPathsTest; these show that the
        // file layer takes it.
        {"a separator between", L"C:\\data", L"shot.json", L"C:\\data\\shot.json"},
        {"a network path replaces", L"C:\\data", L"\\\\server\\share\\shot.json",
         L"\\\\server\\share\\shot.json"},
        {"a rooted argument keeps only the drive", L"C:\\data", L"\\anims\\shot.json",
         L"C:\\anims\\shot.json"},
#else
        {"a separator between", "/data", "shot.json", "/data/shot.json"},
        {"none added after one", "/data/", "shot.json", "/data/shot.json"},
        {"the argument's separators stay as typed", "/data", "a//b\\c.json", "/data/a//b\\c.json"},
        {"an absolute argument replaces", "/data", "/anims/shot.json", "/anims/shot.json"},
        {"an empty left side takes no separator", "", "shot.json", "shot.json"},
        {"an empty argument ends in a separator", "/data", "", "/data/"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // Compares the native strings, not the paths: path equality goes element by element, so
        // /data//x and /data/x would count as equal and a wrong separator would pass.
        EXPECT_EQ(filelayer::joinPath(path(c.left), path(c.right)).native(), c.joined);
    }
}

TEST(FileLayerTest, StatusTellsMissingFromFailed) {
    TempFolder folder;
    path file = folder.write("file.json", "[]");
#if !defined(_WIN32)
    // Nothing ever opens the write end, so a query that opened this FIFO to learn its kind would
    // hang here.
    path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
    struct Case {
        const char* guards;
        path target;
        PathKind kind;
    };
    // The notFound rows reach the system's answer in different ways: no such entry, a file where a
    // folder is needed, a name the system cannot accept. The 300 characters exceed the 255 that
    // common file systems allow in one name. All must come out as the same kind.
    const Case cases[] = {
        {"a file", file, PathKind::file},
        {"a folder", folder.path(), PathKind::folder},
#if defined(_WIN32)
        {"a device name, in any folder, answered from the name", folder.path() / "NUL",
         PathKind::device},
        {"a pipe", path(L"\\\\.\\pipe\\flycue-no-such-pipe"), PathKind::device},
#else
        {"a character device", "/dev/null", PathKind::device},
        {"a FIFO, asked about without being opened", fifo, PathKind::device},
#endif
        {"a missing file", folder.path() / "missing.json", PathKind::notFound},
        {"a missing folder on the way", folder.path() / "missing" / "x.json", PathKind::notFound},
        {"a file used as a folder", file / "x.json", PathKind::notFound},
#if defined(_WIN32)
        {"invalid name syntax", folder.path() / "a?b", PathKind::notFound},
#else
        {"a name too long", folder.path() / std::string(300, 'n'), PathKind::notFound},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        auto result = filelayer::queryStatus(c.target);
        // A missing target is an answer and not an error: ok() holds and the kind is notFound.
        EXPECT_TRUE(result.ok()) << result.error.reason;
        EXPECT_EQ(result.value, c.kind);
    }
}

// The game reads a file in the Windows C run-time's text mode; the file
// layer applies the same rule on every build, so these rows are the same on
// Linux and on Windows.
TEST(FileLayerTest, ReadsTheWholeFileByTheGamesTextRules) {
    TempFolder folder;
    std::string big(300000, 'x');
    big[123456] = '\n';
    // A CR LF whose two bytes fall into two reads of 4093 bytes.
    std::string split = std::string(4092, 'a') + "\r\n" + std::string(10, 'b');
    // The bytes are what is written to disk, the text what reading them must give.
    struct Case {
        const char* guards;
        std::string bytes;
        std::string text;
    };
    // A \x escape swallows all hex digits after it, so in a new row the character that follows
    // \x1a must not be one. The row with NUL bytes passes lengths, since a plain literal would end
    // at the first NUL.
    const Case cases[] = {
        {"empty", "", ""},
        {"larger than any buffer", big, big},
        {"CR LF reads as LF, a CR before anything else stays", "a\r\nb\rc\r\n", "a\nb\rc\n"},
        {"CR CR LF: only the second pairs", "a\r\r\nb", "a\r\nb"},
        {"a CR at the very end stays", "a\r", "a\r"},
        {"Ctrl-Z ends the text", "[]\x1a", "[]"},
        {"nothing after a Ctrl-Z is read", "[1]\x1a[2]\r\n", "[1]"},
        {"a CR before a Ctrl-Z stays", "a\r\x1a\n", "a\r"},
        {"a Ctrl-Z first: no text at all", "\x1a[]", ""},
        {"a CR LF split between two reads", split,
         std::string(4092, 'a') + "\n" + std::string(10, 'b')},
        {"LF CR is no pair", "a\n\rb", "a\n\rb"},
        {"NUL bytes are text", std::string("a\0\r\n", 4), std::string("a\0\n", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        path written = folder.write("text.txt", c.bytes);
        // In the split row the CR is byte 4093, the last of the first read, and its LF opens the
        // second. Reads of one byte part every CR from what follows it, and there a read may not
        // return 0 while text remains, because readRest would take that for the end. Reads of 1 <<
        // 20 bytes have room for the largest row at once.
        for (std::size_t chunk :
             {std::size_t{1}, std::size_t{2}, std::size_t{4093}, std::size_t{1} << 20}) {
            SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
            filelayer::TextFile file;
            ASSERT_EQ(file.open(written), OpenOutcome::opened);
            // For example, the row with CR LF and a lone CR has 8 bytes on disk and reads as 6
            // characters.
            EXPECT_EQ(file.knownSize(), std::optional<std::uint64_t>(c.bytes.size()))
                << "the size on disk, before the text rules";
            // Starts non-empty so that the rows expecting no text also prove that old contents are
            // dropped.
            std::string bytes = "left over";
            EXPECT_TRUE(readRest(file, bytes, chunk));
            EXPECT_EQ(bytes, c.text);
        }
    }
    // One object takes both refusals in turn, so a failed open must leave it ready for another and
    // not open.
    filelayer::TextFile file;
    EXPECT_EQ(file.open(folder.path()), OpenOutcome::failed) << "a folder";
    EXPECT_EQ(file.open(folder.path() / "missing.txt"), OpenOutcome::failed);
    EXPECT_FALSE(file.isOpen());
}

// A file the game plays loads in the host and the checker alike: the text
// rules come before the JSON.
TEST(FileLayerTest, AFileEndingInCtrlZOrWithCrLfLoadsAsTheGameLoadsIt) {
    TempFolder folder;
    PluginFixture fixture;
    fixture.game.setDataFolder(folder.path());
    struct Case {
        const char* guards;
        std::string bytes;
        std::string line;
    };
    // A parse error names the whole joined path, not the name as typed.
    const std::string joined = (folder.path() / "flycue" / "shot.json").string();
    // In the last row the text ends right after the bracket, which leaves an unfinished array and
    // so a parse error.
    const Case cases[] = {
        {"Windows line ends", "[\r\n" + std::string(oneKey).substr(1) + "\r\n", "Loaded 1 frames"},
        {"a Ctrl-Z after the value, as old editors end a file", std::string(oneKey) + "\x1a",
         "Loaded 1 frames"},
        {"anything after the Ctrl-Z is never read", std::string(oneKey) + "\x1a not JSON",
         "Loaded 1 frames"},
        {"a Ctrl-Z inside the value ends the text before the value does",
         "[\x1a" + std::string(oneKey).substr(1), "Error: failed to parse file: " + joined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        folder.write("flycue/shot.json", c.bytes);
        // Each row starts from the same frames, whatever the row before it loaded.
        fixture.plugin->frames = framesHeldBefore;
        EXPECT_EQ(fixture.run("flycue_load shot.json"), Lines{c.line});
    }
}

#if defined(_WIN32)

// Names page 1252 outright, so it matches only where englishCodePages() holds; the tests that
// compare with it skip otherwise.
const std::string noMapping = "code page 1252: " + systemErrorText(ERROR_NO_UNICODE_TRANSLATION);

// What the tests below need of the code pages: the ANSI code page 1252 and
// the OEM code page 437 that an English system uses.
bool englishCodePages() {
    return GetACP() == 1252 && GetOEMCP() == 437;
}

// The same letter is byte E9 in page 1252 and byte 82 in page 437, so the bytes show which page a
// conversion used.
TEST(FileLayerTest, ConvertsInTheCodePageOfTheFileFunctions) {
    if (!englishCodePages()) {
        GTEST_SKIP() << "needs code pages 1252 and 437, has " << GetACP() << " and " << GetOEMCP();
    }
    auto path1252 = filelayer::pathFromText("caf\xE9");
    ASSERT_TRUE(path1252.ok());
    EXPECT_EQ(path1252.value.native(), L"caf\u00e9");
    auto text1252 = filelayer::textFromPath(path(L"caf\u00e9"));
    ASSERT_TRUE(text1252.ok());
    EXPECT_EQ(text1252.value, "caf\xE9");

    // Page 1252 has no character for U+4E2D, so the conversion has to fail with a reason instead
    // of putting a substitute in the text.
    auto outside = filelayer::textFromPath(path(L"data\u4e2d"));
    EXPECT_EQ(outside.error.code, ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(outside.error.reason, noMapping);
    EXPECT_FALSE(filelayer::textFromPath(path(L"\u0100")).ok())
        << "A with macron: 1252 would best-fit it to A";

    // This switch holds for the whole process. Both results are taken first and the ANSI setting
    // is restored before the first ASSERT, which would leave the function on failure and pass the
    // OEM setting on to later tests.
    SetFileApisToOEM();
    auto pathOem = filelayer::pathFromText("caf\x82");
    auto textOem = filelayer::textFromPath(path(L"caf\u00e9"));
    SetFileApisToANSI();
    ASSERT_TRUE(pathOem.ok());
    EXPECT_EQ(pathOem.value.native(), L"caf\u00e9") << "OEM code page 437";
    ASSERT_TRUE(textOem.ok());
    EXPECT_EQ(textOem.value, "caf\x82");
}

TEST(FileLayerTest, LoadsByDriveRootAndSeparatorsAsTyped) {
    TempFolder data;
    TempFolder other;
    PluginFixture fixture;
    fixture.game.setDataFolder(data.path());
    // Lies outside the data folder, so it loads only if the typed name replaces that folder,
    // wholly or up to the drive.
    path elsewhere = other.write("elsewhere.json", oneKey);
    data.write("flycue/sub/inner/shot.json", oneKey);
    // Appended as they stand, the absolute and the rooted name would lead here.
    data.write("flycue" / elsewhere.relative_path(), "[]");
    std::wstring absolute = elsewhere.native();
    // The rooted row drops two characters to turn C:\x into \x, which is right only for a path
    // that starts with a drive letter. That row also needs both temporary folders on one drive,
    // because the drive then comes from the data folder.
    ASSERT_EQ(absolute.substr(1, 2), L":\\");
    std::string absoluteText(absolute.begin(), absolute.end());  // the temporary folder is ASCII

    struct Case {
        const char* guards;
        std::string name;
        Lines lines;
    };
    // The two failures print different things: a folder that was found but cannot be opened shows
    // the joined path, a name that was not found shows just what was typed.
    const Case cases[] = {
        {"a drive-absolute name", absoluteText, {"Loaded 1 frames"}},
        {"a rooted name keeps only the data folder's drive",
         absoluteText.substr(2),
         {"Loaded 1 frames"}},
        {"forward and back slashes as typed", "sub/inner\\shot.json", {"Loaded 1 frames"}},
        {"a folder: the joined path shows the slashes as typed",
         "sub/inner",
         {"Error: failed to open file: " + data.path().string() + "\\flycue\\sub/inner"}},
        {"not found: the name as typed",
         "sub\\missing/x.json",
         {"Error: failed to open file: sub\\missing/x.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        fixture.plugin->frames = framesHeldBefore;
        // The whole console is compared below, so the lines of the row before must go first.
        fixture.game.clearConsole();
        fixture.game.execute({"flycue_load", c.name});
        EXPECT_EQ(fixture.game.consoleLines(), c.lines);
    }

    // A data folder on a drive that does not exist: the other drive replaces it.
    fixture.game.setDataFolder(L"Q:\\flycue-no-drive\\data");
    EXPECT_EQ(fixture.run("flycue_load \"" + absoluteText + "\""), Lines{"Loaded 1 frames"});
    EXPECT_EQ(fixture.plugin->frames.size(), 1u);
}

TEST(FileLayerTest, APathOutsideTheCodePageIsReportedAndChangesNothing) {
    if (!englishCodePages()) {
        GTEST_SKIP() << "needs code pages 1252 and 437, has " << GetACP() << " and " << GetOEMCP();
    }
    TempFolder folder;
    PluginFixture fixture;
    // Page 1252 cannot express this folder's name, so any message that would show the joined path
    // has to give the conversion's reason in its place.
    path data = folder.path() / L"data\u4e2d";
    fixture.game.setDataFolder(data);
    folder.write(path(L"data\u4e2d") / "flycue" / "shot.json", oneKey);
    folder.write(path(L"data\u4e2d") / "flycue" / "broken.json", "[");
    folder.write(path(L"data\u4e2d") / "flycue" / L"caf\u00e9.json", oneKey);
    const std::string& reason = noMapping;

    EXPECT_EQ(fixture.run("flycue_load shot.json"), Lines{"Loaded 1 frames"})
        << "the path itself needs no conversion";
    EXPECT_EQ(fixture.run("flycue_load caf\xE9.json"), Lines{"Loaded 1 frames"})
        << "a name in the code page reaches its file";

    // Puts the known frames back after the successful loads, so that the check after the failures
    // below can tell whether one of them touched the frames.
    fixture.plugin->frames = framesHeldBefore;
    EXPECT_EQ(fixture.run("flycue_load broken.json"),
              Lines{std::string("Error: failed to parse file (its path cannot be converted to "
                                "text: ") +
                    reason + ")"});
    // The dot leads to the flycue folder itself, which exists but cannot be opened as a file.
    EXPECT_EQ(fixture.run("flycue_load ."),
              Lines{std::string("Error: failed to open file (its path cannot be converted to "
                                "text: ") +
                    reason + ")"});
    EXPECT_TRUE(sameFrames(fixture.plugin->frames, framesHeldBefore));
    // The name as typed reaches the line, its bytes that are no UTF-8
    // escaped as every line shows them.
    EXPECT_EQ(fixture.run("flycue_load \xE9t\xE9.json"),
              Lines{"Error: failed to open file: \\xe9t\\xe9.json"});
}

#else

// Opening a FIFO for reading waits for a writer; the file layer must not.
// Should it wait all the same, a writer comes after a few seconds to end the
// wait, so that the test fails instead of hanging.
TEST(FileLayerTest, RefusesADeviceOrAFifoWithoutWaitingOrReading) {
    TempFolder folder;
    path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // Gives up after 600 ticks of 10 ms, about 6 seconds, and starts helping at tick 300, about 3
    // seconds in. That is beyond the 2 seconds allowed below, so an open that needed rescuing
    // still fails the test. O_NONBLOCK makes the writer's open fail at once when there is no
    // reader, so this thread cannot get stuck itself.
    std::thread rescuer([&] {
        for (int tick = 0; tick < 600 && !done; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (tick >= 300) {
                // Succeeds only while a reader is waiting in open().
                int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    ::close(writer);
                }
            }
        }
    });
    auto start = std::chrono::steady_clock::now();
    filelayer::TextFile file;
    OpenOutcome outcome = file.open(fifo);
    auto waited = std::chrono::steady_clock::now() - start;
    // Must come before join, or a quick open would still wait out all the ticks. No ASSERT may
    // stand between the thread's start and its join: returning early would destroy a joinable
    // thread, which ends the program.
    done = true;
    rescuer.join();
    EXPECT_EQ(outcome, OpenOutcome::device);
    EXPECT_LT(waited, std::chrono::seconds(2)) << "the opening waited for a writer";
    EXPECT_FALSE(file.isOpen());

    // Reading /dev/zero would never reach an end, so the refusal has to come from the kind of the
    // file and not from its contents.
    EXPECT_EQ(file.open("/dev/zero"), OpenOutcome::device) << "never read";
    EXPECT_EQ(file.open("/dev/null"), OpenOutcome::device);
    EXPECT_FALSE(file.isOpen());
}

// A path here is a plain byte string, so even bytes that are no UTF-8 must pass both ways
// unchanged.
TEST(FileLayerTest, TextAndPathsAreTheSameBytes) {
    for (const char* text : {"caf\xC3\xA9.json", "\xFF\xFE not UTF-8", ""}) {
        SCOPED_TRACE(text);
        auto asPath = filelayer::pathFromText(text);
        ASSERT_TRUE(asPath.ok());
        EXPECT_EQ(asPath.value.native(), text);
        auto asText = filelayer::textFromPath(asPath.value);
        ASSERT_TRUE(asText.ok());
        EXPECT_EQ(asText.value, text);
    }
}

TEST(FileLayerTest, AnyOtherStatusErrorIsReportedAndChangesNothing) {
    // Root ignores permissions, so a link loop stands for the other errors.
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "flycue");
    // The target is relative to the link's own folder, so this link points to itself and following
    // it fails with ELOOP. The next one points to a name that does not exist.
    std::filesystem::create_symlink("loop", folder.path() / "flycue" / "loop");
    std::filesystem::create_symlink("missing.json", folder.path() / "flycue" / "dangling");

    auto status = filelayer::queryStatus(folder.path() / "flycue" / "loop");
    EXPECT_EQ(status.error.code, ELOOP);

    PluginFixture fixture;
    fixture.game.setDataFolder(folder.path());
    fixture.plugin->frames = framesHeldBefore;
    // A status error stops the load and shows the joined path with the system's reason. The
    // wording after the path is the C library's text for ELOOP.
    EXPECT_EQ(fixture.run("flycue_load loop"),
              Lines{"Error: failed to query file status: " + folder.path().string() +
                    "/flycue/loop: Too many levels of symbolic links"});
    EXPECT_EQ(fixture.run("flycue_load dangling"), Lines{"Error: failed to open file: dangling"})
        << "a link to nothing is followed, found missing, and the name tried as typed";
    // One check covers both failed loads, since nothing resets the frames between them.
    EXPECT_TRUE(sameFrames(fixture.plugin->frames, framesHeldBefore));
}

#endif

}  // namespace
