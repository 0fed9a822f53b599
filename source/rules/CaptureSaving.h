#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CaptureFile.h"
#include "CaptureRecording.h"
#include "FileWriting.h"

// Where a capture goes and how it gets there, each step named by the failure
// that can end it there.
enum class CaptureStep {
    convertName,     // the typed name is not valid text in the code page of the file functions
    queryStatus,     // asking for the entry's status failed, other than with "not found"
    refuseStream,    // on Windows: the name is an alternate data stream (a colon in it)
    refuseDevice,    // the name leads to a device, a pipe or a socket
    refuseFolder,    // the name leads to a folder
    refuseReadOnly,  // the name leads to a read-only file
    readEarlier,     // the file there cannot be read to tell whether it is a capture
    refuseOther,     // the file there is not a flycue capture (someone's shot, notes)
    create,          // the file cannot be made beside it: no folder, no access
    write,           // writing it failed part-way: a full disk
    replace,         // it could not take the earlier file's place
    makeFolder,      // the data folder's "flycue" folder is missing and cannot be made
};

struct CaptureError {
    CaptureStep step = CaptureStep::create;
    std::filesystem::path path;  // the file's path; empty for convertName
    std::string detail;          // the system's reason
};

struct CaptureTarget {
    std::filesystem::path path;
    std::optional<CaptureError> error;
};

// The file a capture of that name goes to: the name in the "flycue" folder
// of the data folder, the folder flycue_load reads first, joined by the same
// rule (an absolute name stands for itself). A device, a pipe, a socket or a
// folder there is refused, before anything is opened; so is a file that is
// read-only or is not a flycue capture, and on Windows a stream.
CaptureTarget captureTarget(const std::filesystem::path& dataFolder, std::string_view name);

// Makes the "flycue" folder of the data folder when it is missing, so that a
// capture's first file needs no folder made by hand. The data folder itself
// is the host's, and is not made.
std::optional<CaptureError> ensureCaptureFolder(const std::filesystem::path& dataFolder);
// The file of that name that another file written whole goes to (the
// probe's), found and checked as captureTarget does, except that the file
// there may be any file: the rule that only a capture is replaced is the
// capture's.
CaptureTarget replacedFileTarget(const std::filesystem::path& dataFolder, std::string_view name);

// Makes and removes the temporary file beside the target, so that a folder
// that is missing or cannot be written to is found when a capture starts,
// not when it ends. The target itself is not touched.
std::optional<CaptureError> probeCaptureTarget(const std::filesystem::path& target);

// Writes a file over the target, whole or not at all: the target is checked
// again as replacedFileTarget checks it, then the text that write gives its
// sink (false when the sink failed) is written as filelayer::ReplacingFile
// writes. Throws only std::bad_alloc. The probe's file goes this way.
std::optional<CaptureError> saveReplacing(const std::filesystem::path& target,
                                          const std::function<bool(filelayer::TextSink&)>& write);

// Writes the capture file over the target as saveReplacing does, the
// target checked again as captureTarget checks it.
std::optional<CaptureError> saveCapture(const std::filesystem::path& target,
                                        const ReplayIdentity& replay,
                                        const CaptureRecording& recording);

// A file's path as the console lines show it, quoted as every text from
// outside, or why it cannot be shown.
std::string shownPath(const std::filesystem::path& where);

// The console lines of a capture. Texts from the console or the system show
// their control characters escaped, as every error line does.
std::string captureErrorLine(const CaptureError& error);
// Says so too when the file gives another record rate than the replay's.
std::string captureStartedLine(const std::filesystem::path& target, const ReplayIdentity& replay);
std::string capturedLine(const CaptureRecording& recording, const std::filesystem::path& target);
std::string captureFullLine(const CaptureRecording& recording);
std::string captureOtherReplayLine(const CaptureRecording& recording);
// For memory that ran out while sampling or writing; made before, so that
// giving it needs no memory.
std::string captureOutOfMemoryLine(const std::filesystem::path& target);
