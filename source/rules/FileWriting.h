#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FileLayer.h"

// The file layer's writing: a file replaced whole or not at all. The bytes
// go to a temporary file beside the target, which is renamed over the target
// once every byte is written and on the disk, so that a failure anywhere
// (a full disk, a folder without write access, the game closing) leaves any
// earlier file as it was. Nothing here throws.
namespace filelayer {

// Where text is written, a piece at a time.
class TextSink {
public:
    virtual ~TextSink() = default;
    // False once a write failed; the sink keeps the failure for its owner.
    virtual bool write(std::string_view bytes) = 0;
};

// The system calls behind ReplacingFile, each returning 0 or the system's
// error code (Windows' on Windows, errno elsewhere). Only tests replace them,
// to fail as a machine can (a full disk, access denied) where a test machine
// will not on its own.
struct WriteCalls {
    // Creates the file, or empties one that is there, for writing; refuses
    // without waiting what is not a regular file (a FIFO, a device) and
    // never follows a link.
    int (*create)(const std::filesystem::path& path, std::intptr_t& handle);
    // Writes all the bytes.
    int (*write)(std::intptr_t handle, const char* data, std::size_t size);
    // Puts the bytes on the disk and closes the handle, which is closed
    // whatever the outcome.
    int (*close)(std::intptr_t handle);
    // Renames from over to, replacing to in one step.
    int (*replace)(const std::filesystem::path& from, const std::filesystem::path& to);
    int (*remove)(const std::filesystem::path& path);
};
extern WriteCalls writeCalls;

class ReplacingFile final : public TextSink {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the temporary file unless the target was replaced.
    ~ReplacingFile() override;

    // What failed: making the temporary file, writing it, or putting it in
    // the target's place.
    enum class Step { create, write, replace };

    // Creates the temporary file for target. False on failure (error()).
    bool open(const std::filesystem::path& target);
    bool write(std::string_view bytes) override;
    // Closes the temporary file and renames it over the target. False on
    // failure, and then the target is as it was and the temporary is gone.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    const FileError& error() const { return error_; }
    Step failedStep() const { return failedStep_; }

    // The temporary file beside a target: its name with ".flycue-partial".
    static std::filesystem::path temporaryPath(const std::filesystem::path& target);

private:
    bool fail(Step step, int code);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = 0;
    bool open_ = false;
    FileError error_;
    Step failedStep_ = Step::create;
};

}  // namespace filelayer
