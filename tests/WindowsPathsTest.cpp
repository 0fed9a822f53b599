/*
 * Feeds tables of wide strings to the three functions of windowspaths: join, namesDevice and
 * namesStream. Each is judged by its return value alone, and no row needs a file or device to
 * exist. That is why drive letters, shares and device names can be checked on systems that have
 * none of them.
 */
#include <string>

#include <gtest/gtest.h>

#include "WindowsPaths.h"

// The rules by which Windows reads a path, on every platform the tests run on.
namespace {

TEST(WindowsPathsTest, JoinFollowsTheWindowsAppendRule) {
    struct Case {
        const char* guards;
        std::wstring left;
        std::wstring right;
        std::wstring joined;
    };
    // What the right side brings along decides how much of the left survives. A drive or server of
    // its own replaces everything, unless it names the same drive without a root: C:shot.json
    // after C:\data loses its prefix and is appended. A leading separator keeps only the drive, or
    // after a network path only the server, so the share is dropped too. A bare "C:" gets no
    // separator, because C:shot.json is relative to the drive's current folder and a separator
    // would turn it into a path from the root.
    const Case cases[] = {
        {"a separator between", L"C:\\data", L"shot.json", L"C:\\data\\shot.json"},
        {"none added after one", L"C:\\data\\", L"shot.json", L"C:\\data\\shot.json"},
        {"a forward slash counts as one", L"C:\\data/", L"shot.json", L"C:\\data/shot.json"},
        {"the argument's separators stay as typed", L"C:\\data", L"a/b\\c.json",
         L"C:\\data\\a/b\\c.json"},
        {"a drive-absolute argument replaces", L"C:\\data", L"D:\\anims\\shot.json",
         L"D:\\anims\\shot.json"},
        {"another drive replaces, even without a root", L"C:\\data", L"D:shot.json",
         L"D:shot.json"},
        {"the same drive without a root appends", L"C:\\data", L"C:shot.json",
         L"C:\\data\\shot.json"},
        {"a rooted argument keeps only the drive", L"C:\\data", L"\\anims\\shot.json",
         L"C:\\anims\\shot.json"},
        {"rooted with a forward slash", L"C:\\data", L"/anims/shot.json", L"C:/anims/shot.json"},
        {"a network path replaces", L"C:\\data", L"\\\\server\\share\\shot.json",
         L"\\\\server\\share\\shot.json"},
        {"so does a verbatim path", L"C:\\data", L"\\\\?\\D:\\shot.json", L"\\\\?\\D:\\shot.json"},
        {"a rooted argument after a server keeps the server", L"\\\\server\\share\\data",
         L"\\shot.json", L"\\\\server\\shot.json"},
        {"a bare server name takes a separator", L"\\\\server", L"shot.json",
         L"\\\\server\\shot.json"},
        {"a bare drive takes no separator", L"C:", L"shot.json", L"C:shot.json"},
        {"an empty argument ends in a separator", L"C:\\data", L"", L"C:\\data\\"},
        {"a device path replaces", L"C:\\data", L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // Compared character by character, so a separator changed from one kind to the other fails
        // too.
        EXPECT_EQ(windowspaths::join(c.left, c.right), c.joined);
    }
}

TEST(WindowsPathsTest, TellsDevicesFromFiles) {
    struct Case {
        const char* guards;
        std::wstring path;
        bool device;
    };
    // For an ordinary path the last component counts, in any case and without its extension or
    // trailing spaces and dots: con.json is the console, while COM10 has one digit too many. In
    // the device and verbatim namespaces it matters whether the path leads on to a file: the
    // volume C: alone is a device, a file below it is not. The share row errs on the side of
    // refusing.
    const Case cases[] = {
        {"the console", L"CON", true},
        {"in a folder, as the data folder puts it", L"C:\\data\\flycue\\CON", true},
        {"in any case", L"C:\\data\\flycue\\nUl", true},
        {"with an extension", L"C:\\data\\flycue\\con.json", true},
        {"with trailing spaces and dots", L"C:\\data\\flycue\\AUX . ", true},
        {"with a colon", L"COM1:", true},
        {"after a drive without a separator", L"C:PRN", true},
        {"a serial port", L"COM1", true},
        {"port 0 and 9", L"lpt0", true},
        {"a superscript digit", L"COM\u00b9", true},
        {"the console's input", L"CONIN$", true},
        {"the console's output, with forward slashes", L"C:/data/CONOUT$", true},
        {"a named pipe", L"\\\\.\\pipe\\flycue", true},
        {"a pipe with forward slashes", L"//./pipe/flycue", true},
        {"a port in the device namespace", L"\\\\.\\COM1", true},
        {"a device in the verbatim namespace", L"\\\\?\\GLOBALROOT\\Device\\Null", true},
        {"the NT namespace", L"\\??\\pipe\\x", true},
        {"a volume itself", L"\\\\.\\C:", true},
        {"a file", L"C:\\data\\flycue\\shot.json", false},
        {"a name that only begins like a device", L"C:\\data\\console.json", false},
        {"a device name with more before the dot", L"COM10", false},
        {"a device name as a folder on the way", L"C:\\CON2\\shot.json", false},
        {"a verbatim file path", L"\\\\?\\C:\\data\\shot.json", false},
        {"a file path in the device namespace", L"\\\\.\\C:\\data\\shot.json", false},
        {"a verbatim network path", L"\\\\?\\UNC\\server\\share\\shot.json", false},
        {"a volume path", L"\\\\?\\Volume{0123-4567}\\shot.json", false},
        {"a device name on a share: refused too, though Windows would look for a file",
         L"\\\\server\\share\\nul.txt", true},
        {"an empty name", L"", false},
        {"a folder", L"C:\\data\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // The empty name and the path ending in a separator have no last component to match, and
        // both must come back false.
        EXPECT_EQ(windowspaths::namesDevice(c.path), c.device);
    }
}

TEST(WindowsPathsTest, TellsAlternateStreamsFromFiles) {
    struct Case {
        const char* guards;
        std::wstring path;
        bool stream;
    };
    // A colon marks a stream except where it belongs to the drive. In C:play.json the only colon
    // follows the drive letter, so it is a file; in C:play.json:x the second one names a stream.
    // The same holds behind a verbatim prefix, where the drive's colon comes later in the text.
    // Naming the file's own data with ::$DATA counts as well, although it leads to the same
    // contents, since the path is still not a plain file name.
    const Case cases[] = {
        {"a file", L"C:\\data\\flycue\\play.json", false},
        {"a named stream of a file", L"C:\\data\\flycue\\play.json:hidden", true},
        {"the file's own data stream, named", L"C:\\data\\flycue\\play.json::$DATA", true},
        {"a stream of a folder", L"C:\\data\\flycue:hidden", true},
        {"a stream in a relative name", L"flycue\\play.json:x", true},
        {"a drive-relative name", L"C:play.json", false},
        {"a stream in a drive-relative name", L"C:play.json:x", true},
        {"a network path", L"\\\\server\\share\\play.json", false},
        {"a stream on a share", L"\\\\server\\share\\play.json:x", true},
        {"a verbatim path", L"\\\\?\\C:\\data\\play.json", false},
        {"a stream in a verbatim path", L"\\\\?\\C:\\data\\play.json:x", true},
        {"a volume path", L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\play.json", false},
        {"forward slashes", L"C:/data/play.json:x", true},
        {"a bare drive", L"C:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // A true result covers streams of folders as well as of files; the path's text is all
        // there is to go by.
        EXPECT_EQ(windowspaths::namesStream(c.path), c.stream);
    }
}

}  // namespace
