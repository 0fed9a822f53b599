/*
 * Replaces files by way of a temporary one: ReplacingFile's open creates it, write appends to it,
 * and commit closes it and renames it over the target. The file operations behind these steps go
 * through the writeCalls table, filled with Windows or POSIX functions that return 0 or a system
 * code. A failed write is kept in error_, blocks further writes and makes commit discard the file.
 * The open_ flag says whether there is a handle to close and a temporary file to remove, and
 * discard and the destructor rely on it.
 */
#include "FileWriting.h"

#include <cerrno>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "WindowsPaths.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

#include <string>

namespace filelayer {

namespace {

#if defined(_WIN32)

int systemCreate(const std::filesystem::path& path, std::intptr_t& handle) {
    // The device rule first: asking for a pipe or a port can already reach it.
    if (windowspaths::namesDevice(path.native())) {
        return ERROR_BAD_FILE_TYPE;
    }
    // Share mode 0 keeps others from opening the file while it is written, and CREATE_NEW checks
    // the name and creates the file in one step.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved at once, because the attribute query below can overwrite the last error.
        DWORD code = GetLastError();
        // A folder of that name answers "access denied": the name is taken all the same.
        if (code == ERROR_ALREADY_EXISTS ||
            (code == ERROR_ACCESS_DENIED &&
             GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)) {
            return ERROR_FILE_EXISTS;
        }
        return static_cast<int>(code);
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return ERROR_BAD_FILE_TYPE;
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

int systemWrite(std::intptr_t handle, const char* data, std::size_t size) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes three calls if each writes its whole piece.
        DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr)) {
            return static_cast<int>(GetLastError());
        }
        // A success that wrote nothing would otherwise repeat forever.
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int systemClose(std::intptr_t handle) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    // The handle is closed even when the flush fails, and the flush's code, the earlier failure,
    // is the one returned.
    int code = FlushFileBuffers(file) ? 0 : static_cast<int>(GetLastError());
    if (!CloseHandle(file) && code == 0) {
        code = static_cast<int>(GetLastError());
    }
    return code;
}

int systemReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to replace a read-only file; asked first, so that the
    // rule holds wherever the call does not keep it (Wine).
    if (isReadOnlyFile(to)) {
        return ERROR_ACCESS_DENIED;
    }
    // The write-through flag makes the call return only once the move is on the disk. Copying is
    // not allowed for, so a move to another volume fails rather than replacing the target
    // piecemeal.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return static_cast<int>(GetLastError());
    }
    return 0;
}

int systemRemove(const std::filesystem::path& path) {
    return DeleteFileW(path.c_str()) ? 0 : static_cast<int>(GetLastError());
}

#else

int systemCreate(const std::filesystem::path& path, std::intptr_t& handle) {
    // O_EXCL: only a new file; a FIFO, a link or anything else of that name
    // fails with EEXIST, never opened.
    int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        return errno;
    }
    handle = descriptor;
    return 0;
}

int systemWrite(std::intptr_t handle, const char* data, std::size_t size) {
    int descriptor = static_cast<int>(handle);
    while (size > 0) {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int systemClose(std::intptr_t handle) {
    int descriptor = static_cast<int>(handle);
    // A full disk can show only here, when the bytes reach it.
    int code = fsync(descriptor) == 0 ? 0 : errno;
    if (::close(descriptor) != 0 && code == 0) {
        code = errno;
    }
    return code;
}

int systemReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A rename replaces a file whatever its permissions; Windows refuses a
    // read-only one, and so does this.
    if (isReadOnlyFile(to)) {
        return EACCES;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int systemRemove(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

#endif

}  // namespace

WriteCalls writeCalls = {systemCreate, systemWrite, systemClose, systemReplace, systemRemove};

#if defined(_WIN32)
const int nameTaken = ERROR_FILE_EXISTS;
#else
const int nameTaken = EEXIST;
#endif

// The process number separates programs and the other number separates writes within one: process
// 4321 and number 0 for "out/a.txt" give "out/.flycue-4321-0.part". A target without a folder
// gives the bare name.
std::filesystem::path temporaryPath(const std::filesystem::path& target, unsigned number) {
#if defined(_WIN32)
    unsigned long process = GetCurrentProcessId();
#else
    long process = getpid();
#endif
    std::string name =
        ".flycue-" + std::to_string(process) + "-" + std::to_string(number) + ".part";
    return joinPath(target.parent_path(), std::filesystem::path(name));
}

int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                    std::intptr_t& handle) {
    // More taken names than this in one folder are no leftovers: something
    // else is wrong, and the last refusal says so.
    constexpr unsigned attempts = 100;
    // Starting from nameTaken lets the loop run its first round. Any other code ends it, be it
    // success or a real failure; after numbers 0 to 99 are all taken, nameTaken itself is
    // returned.
    int code = nameTaken;
    for (unsigned number = 0; number < attempts && code == nameTaken; ++number) {
        temporary = temporaryPath(target, number);
        code = writeCalls.create(temporary, handle);
    }
    return code;
}

bool isReadOnlyFile(const std::filesystem::path& path) {
#if defined(_WIN32)
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing entry or a folder gives false, so a target that does not exist yet is not refused
    // as read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // Mode 0444 is read-only by the first test, even for root. Mode 0644 on another user's file
    // passes that test but is caught by the second, which uses the effective user and group.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
#endif
}

ReplacingFile::~ReplacingFile() {
    discard();
}

// Returns false so that callers can record the failure and return in one statement. The non-zero
// code in error_ is what stops later writes.
bool ReplacingFile::fail(Step step, int code) {
    failedStep_ = step;
    error_ = systemError(code);
    return false;
}

bool ReplacingFile::open(const std::filesystem::path& target) {
    // An unfinished earlier write is dropped first, while target and handle still belong to it.
    discard();
    error_ = {};
    target_ = target;
    int code = createTemporary(target, temporary_, handle_);
    if (code != 0) {
        return fail(Step::create, code);
    }
    // Set only after the temporary file was created, so that discard cannot remove a file this
    // object did not make.
    open_ = true;
    return true;
}

bool ReplacingFile::write(std::string_view bytes) {
    // After one failed write the later pieces are refused too, so a file with a gap in it is not
    // committed.
    if (!open_ || error_.code != 0) {
        return false;
    }
    int code = writeCalls.write(handle_, bytes.data(), bytes.size());
    if (code != 0) {
        return fail(Step::write, code);
    }
    return true;
}

bool ReplacingFile::commit() {
    if (!open_ || error_.code != 0) {
        discard();
        return false;
    }
    // Cleared before the close, since the handle is gone whatever the close returns; the
    // destructor must not close it a second time.
    open_ = false;
    int code = writeCalls.close(handle_);
    if (code != 0) {
        writeCalls.remove(temporary_);
        // Reported as a write failure, because a full disk may show only when the bytes are
        // flushed.
        return fail(Step::write, code);
    }
    code = writeCalls.replace(temporary_, target_);
    if (code != 0) {
        writeCalls.remove(temporary_);
        return fail(Step::replace, code);
    }
    return true;
}

void ReplacingFile::discard() {
    if (!open_) {
        return;
    }
    open_ = false;
    // The close comes first, as Windows does not delete a file held open without sharing. Both
    // results are ignored, so error_ still tells the failure that led here.
    writeCalls.close(handle_);
    writeCalls.remove(temporary_);
}

}  // namespace filelayer
