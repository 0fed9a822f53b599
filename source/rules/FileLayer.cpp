/*
 * Classifies paths, converts narrow text to and from paths, makes folders and reads files as text,
 * with Windows and POSIX definitions chosen at compile time. Failures travel as a FileError whose
 * code 0 means none, so callers test the code before they use a result. queryStatus calls through
 * the statusCall pointer and sorts the code it gets into a kind, "not found" or an error. For
 * reading, open must succeed first; it resets the stored error, the end flag and the lookahead
 * byte that read and readBytes share. readBytes fetches raw bytes, and read applies the line-end
 * and Ctrl-Z rules to them in the caller's buffer.
 */
#include "FileLayer.h"

#include "WindowsPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#include <locale.h>
#include <share.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace filelayer {

namespace {

FileError errnoError(int code) {
    return {code, std::generic_category().message(code)};
}

#if defined(_WIN32)

// MinGW's standard library reports errno-style codes and converts narrow
// paths in its own way, so this unit calls the Windows API itself.

std::string windowsReason(DWORD code) {
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer, hence the cast of &buffer. On failure buffer stays null and the reason
    // starts out empty.
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    // The guard exists before the string is built, so the system's buffer is released even if that
    // allocation throws. LocalFree accepts null.
    struct Release {
        char* buffer;
        ~Release() { LocalFree(buffer); }
    } release{buffer};
    std::string reason(buffer != nullptr ? buffer : "", buffer != nullptr ? length : 0);
    // The system's texts end in a line break.
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    // A code without a system text still gets a readable reason, its number in decimal.
    if (reason.empty()) {
        reason = "Windows error " + std::to_string(code);
    }
    return reason;
}

FileError windowsError(DWORD code) {
    return {static_cast<int>(code), windowsReason(code)};
}

// The code page in which the file functions take narrow text.
UINT fileCodePage() {
    // Asked anew for each conversion, because both the run-time locale and the ANSI/OEM switch can
    // change while the process runs.
    if (___lc_codepage_func() == CP_UTF8) {
        return CP_UTF8;
    }
    return AreFileApisANSI() ? GetACP() : GetOEMCP();
}

// Takes the code as an argument so that callers read GetLastError() before the string work here
// can change it.
FileError conversionError(UINT codePage, DWORD code) {
    return {static_cast<int>(code),
            "code page " + std::to_string(codePage) + ": " + windowsReason(code)};
}

#endif

}  // namespace

FileError systemError(int code) {
#if defined(_WIN32)
    return windowsError(static_cast<DWORD>(code));
#else
    return errnoError(code);
#endif
}

#if defined(_WIN32)

// MinGW's operator/ keeps the left side's drive in front of a network path,
// so the Windows rule is spelled out.
std::filesystem::path joinPath(const std::filesystem::path& left,
                               const std::filesystem::path& right) {
    return std::filesystem::path(windowspaths::join(left.native(), right.native()));
}

#else

std::filesystem::path joinPath(const std::filesystem::path& left,
                               const std::filesystem::path& right) {
    return left / right;
}

#endif

#if defined(_WIN32)

namespace {

// Writes kind only when it returns ERROR_SUCCESS; on failure the caller's value stays as it was.
int systemStatus(const std::filesystem::path& path, PathKind& kind) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return static_cast<int>(GetLastError());
    }
    DWORD attributes = data.dwFileAttributes;
    // The attributes read so far describe the link itself. FILE_FLAG_BACKUP_SEMANTICS is what
    // allows the open to succeed on a folder, and a link whose target is gone fails here with a
    // not-found code, which queryStatus then treats like any missing entry.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: the status is its target's, so open through it.
        HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return static_cast<int>(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION target;
        // Both questions need the open handle, so they are asked before it is closed and judged
        // afterwards.
        bool disk = GetFileType(handle) == FILE_TYPE_DISK;
        bool known = GetFileInformationByHandle(handle, &target) != 0;
        CloseHandle(handle);
        if (!disk) {
            kind = PathKind::device;
            return ERROR_SUCCESS;
        }
        // If the target's details cannot be read, the link's own attributes decide the kind.
        if (known) {
            attributes = target.dwFileAttributes;
        }
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        kind = PathKind::device;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        kind = PathKind::folder;
    } else {
        kind = PathKind::file;
    }
    return ERROR_SUCCESS;
}

}  // namespace

StatusCall statusCall = systemStatus;

FileResult<PathKind> queryStatus(const std::filesystem::path& path) {
    FileResult<PathKind> result;
    if (windowspaths::namesDevice(path.native())) {
        result.value = PathKind::device;
        return result;
    }
    PathKind kind = PathKind::notFound;
    // The cast undoes the one in systemStatus, so that the code compares with the unsigned Windows
    // constants below.
    DWORD code = static_cast<DWORD>(statusCall(path, kind));
    switch (code) {
        case ERROR_SUCCESS:
            result.value = kind;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_NAME:
            result.value = PathKind::notFound;
            break;
        // The value keeps its zero state here, which is PathKind::file, so a caller must check
        // ok() before looking at the value. Access denied is one code that ends up here.
        default:
            result.error = windowsError(code);
            break;
    }
    return result;
}

FileResult<std::filesystem::path> pathFromText(std::string_view text) {
    FileResult<std::filesystem::path> result;
    // MultiByteToWideChar treats a size of 0 as an error, so empty text is answered first, with an
    // empty path and no error.
    if (text.empty()) {
        return result;
    }
    UINT codePage = fileCodePage();
    // The conversion takes its length as an int; a larger size would wrap, and -1 would even mean
    // "up to the terminating null".
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = conversionError(codePage, ERROR_ARITHMETIC_OVERFLOW);
        return result;
    }
    int size = static_cast<int>(text.size());
    // The first call only measures, the second converts into a string of exactly that length. In
    // UTF-8 the two bytes C3 A9 measure as 1 wide character. MB_ERR_INVALID_CHARS makes bad bytes
    // fail instead of being replaced or dropped.
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length == 0 || MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size,
                                           wide.data(), length) != length) {
        result.error = conversionError(codePage, GetLastError());
        return result;
    }
    result.value = std::filesystem::path(std::move(wide));
    return result;
}

FileResult<std::string> textFromPath(const std::filesystem::path& path) {
    FileResult<std::string> result;
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return result;
    }
    UINT codePage = fileCodePage();
    if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = conversionError(codePage, ERROR_ARITHMETIC_OVERFLOW);
        return result;
    }
    // UTF-8 expresses every character, but refuses a lone surrogate; any
    // other code page reports through the default character that it had to
    // substitute, and WC_NO_BEST_FIT_CHARS keeps it from choosing a
    // look-alike instead.
    bool utf8 = codePage == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For UTF-8 the system rejects a call that passes this pointer, so it is null there and
    // usedDefault stays FALSE.
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr,
                                     usedDefaultOut);
    if (length == 0) {
        result.error = conversionError(codePage, GetLastError());
        return result;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr,
                            usedDefaultOut) != length) {
        result.error = conversionError(codePage, GetLastError());
        return result;
    }
    // A substitution counts as success for the system call, so it is tested separately. Without
    // this the text could name a different file from the path.
    if (usedDefault) {
        result.error = conversionError(codePage, ERROR_NO_UNICODE_TRANSLATION);
        return result;
    }
    result.value = std::move(text);
    return result;
}

TextFile::OpenOutcome TextFile::open(const std::filesystem::path& path) {
    // An object can be opened again: the earlier file is closed and its state cleared before any
    // outcome is known, so a failed open leaves nothing of the old file to read.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    readError_ = {};
    size_.reset();
    ended_ = false;
    lookahead_ = -1;
    if (windowspaths::namesDevice(path.native())) {
        return OpenOutcome::device;
    }
    // Binary: the text rules are the file layer's own, the same on every build.
    file_ = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
    if (file_ == nullptr) {
        return OpenOutcome::failed;
    }
    // Whatever took the place of the file since its status was asked: only
    // a file on a disk is read.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file_);
        file_ = nullptr;
        return OpenOutcome::device;
    }
    LARGE_INTEGER size;
    // A size that cannot be had does not fail the open; size_ just stays empty.
    if (GetFileSizeEx(handle, &size) && size.QuadPart >= 0) {
        size_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    return OpenOutcome::opened;
}

#else

namespace {

int systemStatus(const std::filesystem::path& path, PathKind& kind) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    // stat follows links, so this is the target's type. Whatever is neither a regular file nor a
    // folder, such as a FIFO or a socket, counts as a device.
    kind = S_ISREG(info.st_mode) ? PathKind::file
           : S_ISDIR(info.st_mode) ? PathKind::folder
                                   : PathKind::device;
    return 0;
}

}  // namespace

StatusCall statusCall = systemStatus;

FileResult<PathKind> queryStatus(const std::filesystem::path& path) {
    FileResult<PathKind> result;
    PathKind kind = PathKind::notFound;
    int code = statusCall(path, kind);
    if (code == 0) {
        result.value = kind;
        return result;
    }
    // Other codes stay errors: EACCES, for one, does not tell whether the entry exists.
    if (code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG) {
        result.value = PathKind::notFound;
    } else {
        result.error = errnoError(code);
    }
    return result;
}

// The bytes become the path unchanged, so this cannot fail; the empty braces are a FileError with
// code 0.
FileResult<std::filesystem::path> pathFromText(std::string_view text) {
    return {std::filesystem::path(text), {}};
}

FileResult<std::string> textFromPath(const std::filesystem::path& path) {
    return {path.native(), {}};
}

TextFile::OpenOutcome TextFile::open(const std::filesystem::path& path) {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    readError_ = {};
    size_.reset();
    ended_ = false;
    lookahead_ = -1;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; with it,
    // whatever took the place of the file since its status was asked is
    // opened without waiting, looked at and closed again.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        return OpenOutcome::failed;
    }
    // The descriptor is examined, not the path again, so the entry that is checked is the very one
    // that will be read.
    struct stat info;
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        // POSIX opens a folder for reading; Windows refuses it, and so does this.
        ::close(descriptor);
        return OpenOutcome::failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return OpenOutcome::device;
    }
    // A regular file's reads never wait; the flag is cleared all the same.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(info.st_size);
    // On success the stream owns the descriptor and fclose closes both; on failure ownership stays
    // here, so the descriptor is closed by hand.
    file_ = fdopen(descriptor, "r");
    if (file_ == nullptr) {
        ::close(descriptor);
        return OpenOutcome::failed;
    }
    return OpenOutcome::opened;
}

#endif

FileError makeFolder(const std::filesystem::path& path) {
#if defined(_WIN32)
    return CreateDirectoryW(path.c_str(), nullptr) ? FileError{} : windowsError(GetLastError());
#else
    // The mode 0777 is the upper limit; the process's umask takes permissions away from it.
    return ::mkdir(path.c_str(), 0777) == 0 ? FileError{} : errnoError(errno);
#endif
}

TextFile::~TextFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Needs an open file_, which read checks. Both error variables are cleared first, so that a code
// left by an earlier call is not reported as this read's failure.
std::size_t TextFile::readBytes(char* buffer, std::size_t size) {
    errno = 0;
#if defined(_WIN32)
    _doserrno = 0;
#endif
    std::size_t count = std::fread(buffer, 1, size, file_);
    // A short count without the error flag is the end of the file and is returned as it is. With
    // the flag, bytes that did arrive are given up and 0 is returned.
    if (count < size && std::ferror(file_)) {
#if defined(_WIN32)
        if (_doserrno != 0) {
            readError_ = windowsError(static_cast<DWORD>(_doserrno));
            return 0;
        }
#endif
        // EIO stands in when the library left no code, since a readError_ code of 0 would look
        // like success to read.
        readError_ = errnoError(errno != 0 ? errno : EIO);
        return 0;
    }
    return count;
}

std::size_t TextFile::read(char* buffer, std::size_t size) {
    if (file_ == nullptr) {
        readError_ = errnoError(EBADF);
        return 0;
    }
    // An error and a Ctrl-Z both last until the next open. A size of 0 leaves before the lookahead
    // byte is taken, so that byte is not lost.
    if (readError_.code != 0 || ended_ || size == 0) {
        return 0;
    }
    std::size_t filled = 0;
    // The byte held back by the previous call comes first and passes through the same rules as the
    // rest. With "a", CR, CR, "b" and a size of 2, the first call gives "a" and CR and holds the
    // second CR; the next gives CR and "b".
    if (lookahead_ >= 0) {
        buffer[filled++] = static_cast<char>(lookahead_);
        lookahead_ = -1;
    }
    filled += readBytes(buffer + filled, size - filled);
    if (readError_.code != 0) {
        return 0;
    }
    // Most text has neither byte: it is given out as it was read.
    if (std::memchr(buffer, '\r', filled) == nullptr &&
        std::memchr(buffer, '\x1A', filled) == nullptr) {
        return filled;
    }
    std::size_t given = 0;
    // Converts in place: given never runs ahead of at, so no unread byte is overwritten. The four
    // bytes "a", CR, LF, "b" become "a", LF, "b", and 3 is returned.
    for (std::size_t at = 0; at < filled; ++at) {
        char c = buffer[at];
        if (c == '\x1A') {
            ended_ = true;
            break;
        }
        if (c == '\r') {
            if (at + 1 < filled) {
                if (buffer[at + 1] == '\n') {
                    c = '\n';
                    ++at;
                }
            } else {
                // The last byte read: the one after it decides.
                char next = 0;
                // At most one byte is read beyond the caller's buffer. At the end of the file got
                // is 0 and the CR stays a CR.
                std::size_t got = readBytes(&next, 1);
                if (readError_.code != 0) {
                    return 0;
                }
                if (got == 1 && next == '\n') {
                    c = '\n';
                } else if (got == 1) {
                    // The cast keeps bytes from 0x80 up non-negative: 0xFF is stored as 255, not
                    // as -1, which means no byte is held.
                    lookahead_ = static_cast<unsigned char>(next);
                }
            }
        }
        buffer[given++] = c;
    }
    // Bytes without a Ctrl-Z leave at least one byte to give, so 0 here means that the Ctrl-Z came
    // first, and a caller may take 0 as the end.
    return given;
}

}  // namespace filelayer
