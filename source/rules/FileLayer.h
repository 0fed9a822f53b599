#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "TextSource.h"

// The few file-system operations the plug-in performs, with the behaviour of
// the platform's own file functions: on Windows the Windows error codes and
// the code page of the file functions, on Linux POSIX and UTF-8. Nothing here
// throws except std::bad_alloc.
namespace filelayer {

// A failure as the system reported it.
struct FileError {
    int code = 0;        // a Windows error code, or an errno value on POSIX; 0 for none
    std::string reason;  // the system's text for it
};

// A system error code in the system's words: a Windows error code on
// Windows, an errno value elsewhere.
FileError systemError(int code);

template <typename T>
struct FileResult {
    T value{};
    FileError error;

    bool ok() const { return error.code == 0; }
};

// Appends right to left by the platform's path-append rule. On Windows an
// argument with its own root, or with another drive, replaces left; one that
// starts with a separator keeps only left's drive; otherwise a backslash goes
// between, unless left already ends in a separator.
std::filesystem::path joinPath(const std::filesystem::path& left,
                               const std::filesystem::path& right);

// What a path leads to. A device is anything that is neither a regular file
// nor a folder: a character or block device, a pipe, a socket; on Windows
// also every name that the device rule (windowspaths::namesDevice) covers.
enum class PathKind { file, folder, device, notFound };

// The kind of an entry, following links. "Not found" is the outcome for the
// errors that mean the entry or a folder on its way is missing (Windows 2,
// 3, 53, 123; POSIX ENOENT, ENOTDIR, ENAMETOOLONG); any other error is
// returned as an error. On Windows a name of a device is answered from its
// text alone: asking the system about a pipe can connect to it.
FileResult<PathKind> queryStatus(const std::filesystem::path& path);

// Makes one folder, its parent being there: the system's error when it
// cannot (a missing parent, no access, an entry of that name already there).
FileError makeFolder(const std::filesystem::path& path);

// The system call behind queryStatus: 0 and the kind when the entry is there,
// else the system's error code. Only tests replace it, to make the query fail
// as a file system can (access denied) where a real one cannot be made to.
using StatusCall = int (*)(const std::filesystem::path& path, PathKind& kind);
extern StatusCall statusCall;

// Conversions between narrow text and paths. On Windows the text is in the
// code page of the file functions (UTF-8 when the run-time locale uses it,
// else the ANSI code page, or OEM when the file functions were switched to
// OEM), with no look-alike substitution: text invalid in the code page, or a
// path with a character the code page cannot express, is an error. On Linux
// both are the same bytes.
FileResult<std::filesystem::path> pathFromText(std::string_view text);
FileResult<std::string> textFromPath(const std::filesystem::path& path);

// A file opened for reading as text by the game's rules on every build: the
// Windows C run-time's text mode, in which CR LF reads as LF (a CR before
// anything else stays) and a Ctrl-Z (0x1A) ends the text. The host program
// and the checker stand in for the game, so they read a file as it does.
// The file is shared for reading and writing with other processes.
class TextFile final : public TextSource {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() override;

    enum class OpenOutcome { opened, failed, device };

    // Opens a regular file. A folder fails to open. A device, a pipe or a
    // socket is refused, and opening never waits for one: it is only
    // looked at, never read.
    OpenOutcome open(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }

    // Reads the next bytes of the text; 0 at its end, or when reading
    // failed, which readError() then tells.
    std::size_t read(char* buffer, std::size_t size) override;
    const FileError& readError() const { return readError_; }

    // The file's size when it was opened, before the text rules.
    std::optional<std::uint64_t> knownSize() const override { return size_; }

private:
    std::size_t readBytes(char* buffer, std::size_t size);

    std::FILE* file_ = nullptr;
    FileError readError_;
    std::optional<std::uint64_t> size_;
    bool ended_ = false;  // a Ctrl-Z was read
    int lookahead_ = -1;  // a byte read to see whether a CR ends a line, not yet given out
};

}  // namespace filelayer
