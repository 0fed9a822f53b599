#pragma once

#include <filesystem>
#include <fstream>

// A file the host writes, made whole or not at all: its bytes go to a
// temporary file beside the target, which replaces the target only once it
// is complete. A run that fails, or is stopped, before then leaves the target
// as it was, and no file under the target's name is ever half written. A
// target that exists but is no regular file (a device such as /dev/null, a
// pipe) is written in place.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An output never committed is discarded.
    ~OutputFile();

    // Creates the file that receives the bytes. False when the target's
    // folder is not there, the target is a folder, or the file cannot be
    // created; nothing is left behind then.
    bool open(const std::filesystem::path& target);
    bool isOpen() const { return open_; }
    std::ostream& stream() { return stream_; }
    // Closes the stream but keeps the file, for another program to write to
    // writtenPath() (the video encoder).
    void handOver();
    // Where the bytes go until commit().
    const std::filesystem::path& writtenPath() const { return written_; }

    // Closes the file and puts it in the target's place. False when a write
    // failed or it could not be put there; the temporary file is removed
    // then, and the target stays as it was.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    std::filesystem::path target_;
    std::filesystem::path written_;
    std::ofstream stream_;
    bool inPlace_ = false;
    bool open_ = false;
};
