#include "OutputFile.h"

#include <cstdint>
#include <system_error>

#include "FileWriting.h"
#include "WindowsPaths.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// Whether the bytes go straight to the target: a device or a pipe, which has
// no folder entry to replace.
bool writtenInPlace(const fs::path& target) {
#if defined(_WIN32)
    if (windowspaths::namesDevice(target.wstring())) {
        return true;
    }
#endif
    std::error_code ec;
    fs::file_status status = fs::status(target, ec);
    return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// Puts the complete file in the target's place in one step: a reader sees
// the old file or the new one, never a part.
bool replace(const fs::path& from, const fs::path& to) {
#if defined(_WIN32)
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
#endif
}

}  // namespace

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const fs::path& target) {
    discard();
    std::error_code ec;
    target_ = target;
    inPlace_ = writtenInPlace(target);
    if (inPlace_) {
        written_ = target;
    } else {
        // A link is followed, so that the file it names is replaced, not the link.
        if (fs::is_symlink(fs::symlink_status(target, ec)) && fs::exists(target, ec)) {
            target_ = fs::canonical(target, ec);
            if (ec) {
                return false;
            }
        }
        fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
        if (!fs::is_directory(folder, ec) || fs::is_directory(target_, ec)) {
            return false;
        }
        // Made exclusively by the file layer's rule, so that no other write
        // (another output, another session, the plug-in's capture) shares
        // the name; the stream then writes to the file made.
        std::intptr_t handle = 0;
        if (filelayer::createTemporary(target_, written_, handle) != 0) {
            return false;
        }
        filelayer::writeCalls.close(handle);
    }
    stream_.open(written_, std::ios::binary | std::ios::trunc);
    if (!stream_) {
        stream_.close();
        if (!inPlace_) {
            fs::remove(written_, ec);
        }
        return false;
    }
    open_ = true;
    return true;
}

void OutputFile::handOver() {
    stream_.close();
}

bool OutputFile::commit() {
    if (!open_) {
        return false;
    }
    bool written = true;
    if (stream_.is_open()) {
        stream_.close();
        written = !stream_.fail();
    }
    open_ = false;
    if (inPlace_) {
        return written;
    }
    if (written && replace(written_, target_)) {
        return true;
    }
    std::error_code ec;
    fs::remove(written_, ec);
    return false;
}

void OutputFile::discard() {
    if (!open_) {
        return;
    }
    stream_.close();
    open_ = false;
    if (!inPlace_) {
        std::error_code ec;
        fs::remove(written_, ec);
    }
}
