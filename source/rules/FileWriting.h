#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FileLayer.h"

// The file layer's writing: a file replaced whole or not at all. The bytes
// go to a temporary file beside the target, which is renamed over the target
// once every byte is written and on the disk, so that a failure anywhere
// (a full disk, a folder without write access, the game closing) leaves any
// earlier file as it was. Nothing here throws except std::bad_alloc.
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
    // Creates a new file for writing, exclusively: whatever has the name
    // already (a file, a folder, a FIFO, a link, which is not followed)
    // fails it with nameTaken, untouched.
    int (*create)(const std::filesystem::path& path, std::intptr_t& handle);
    // Writes all the bytes.
    int (*write)(std::intptr_t handle, const char* data, std::size_t size);
    // Puts the bytes on the disk and closes the handle, which is closed
    // whatever the outcome.
    int (*close)(std::intptr_t handle);
    // Renames from over to, replacing to in one step; refuses a read-only
    // file in to's place (isReadOnlyFile) on every system, as Windows does.
    int (*replace)(const std::filesystem::path& from, const std::filesystem::path& to);
    int (*remove)(const std::filesystem::path& path);
};
extern WriteCalls writeCalls;

// The system's code for a name that is taken (EEXIST, ERROR_FILE_EXISTS).
extern const int nameTaken;

// The temporary file beside a target that one write fills before it takes
// the target's place: ".flycue-PROCESS-N.part" in the target's folder, a
// name of its own for each write, short so that it fits in any folder
// whatever the target's name. Every file the programs replace whole is
// written through one (the capture, the host's pictures and trace).
std::filesystem::path temporaryPath(const std::filesystem::path& target, unsigned number);

// Creates the temporary file for target exclusively, so that two writers,
// in one process or two, never share one: the first of numbers 0, 1, 2, ...
// whose name is free, a taken name (another write's, a leftover, a FIFO)
// passed over untouched. 0 and the file's path and handle, or the system's
// error code.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                    std::intptr_t& handle);

// Whether the path names a file that may not be written, which replacing
// it would bypass: on Windows its read-only attribute; elsewhere no write
// permission for anyone (so also for root, who may write anything), or none
// for this process.
bool isReadOnlyFile(const std::filesystem::path& path);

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

    // Where the bytes go until commit() (temporaryPath).
    const std::filesystem::path& temporary() const { return temporary_; }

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
