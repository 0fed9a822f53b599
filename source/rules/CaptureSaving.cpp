/*
 * Decides whether a capture, or another text, may be written under a typed name in the data
 * folder's flycue subfolder, writes it through a replacing file, and words the console lines about
 * it. captureTarget and replacedFileTarget turn the name into a checked path; ensureCaptureFolder
 * and probeCaptureTarget find out early whether a file can be made there; saveCapture and
 * saveReplacing check again and write. Failures travel as a CaptureError with the step, the path
 * and an optional reason, which captureErrorLine turns into text; an empty optional means success.
 * Nothing is kept between calls, so the caller carries the path along.
 */
#include "CaptureSaving.h"

#include <utility>

#include "ConsoleFormat.h"
#include "FileLayer.h"
#include "FileWriting.h"
#include "WindowsPaths.h"

namespace {

using std::filesystem::path;

// The refusals pass no detail: the step alone says why, and captureErrorLine then ends the line
// after the path.
CaptureError failure(CaptureStep step, path where, std::string detail = {}) {
    return {step, std::move(where), std::move(detail)};
}

// Whether the file there is a capture, read as far as its first member.
std::optional<CaptureError> checkEarlierFile(const path& target) {
    filelayer::TextFile file;
    switch (file.open(target)) {
        case filelayer::TextFile::OpenOutcome::opened:
            break;
        case filelayer::TextFile::OpenOutcome::device:
            return failure(CaptureStep::refuseDevice, target);
        case filelayer::TextFile::OpenOutcome::failed:
            return failure(CaptureStep::readEarlier, target);
    }
    char start[captureFileStartBytes];
    std::size_t size = 0;
    // A read may give fewer bytes than asked for: after 100 of the 256, the next asks for 156. A
    // shorter file ends the loop with a read of 0.
    while (size < sizeof start) {
        std::size_t got = file.read(start + size, sizeof start - size);
        if (got == 0) {
            break;
        }
        size += got;
    }
    // A read of 0 means the end or a failure, so the error is asked for before the bytes are
    // judged; otherwise a failed read would be reported as someone else's file.
    if (file.readError().code != 0) {
        return failure(CaptureStep::readEarlier, target, file.readError().reason);
    }
    // Only the bytes read are looked at, the rest of start being uninitialised. An empty file does
    // not begin as a capture, so it is refused too.
    if (!beginsAsCaptureFile(std::string_view(start, size))) {
        return failure(CaptureStep::refuseOther, target);
    }
    return std::nullopt;
}

// What the file a write replaces may be: any file, or only a capture.
enum class Earlier { anyFile, capture };

// The checks that need only the name or the status come first; the file is opened last, and only
// when it must be a capture.
std::optional<CaptureError> checkEntry(const path& target, Earlier earlier) {
#if defined(_WIN32)
    if (windowspaths::namesStream(target.native())) {
        return failure(CaptureStep::refuseStream, target);
    }
#endif
    filelayer::FileResult<filelayer::PathKind> status = filelayer::queryStatus(target);
    if (!status.ok()) {
        return failure(CaptureStep::queryStatus, target, std::move(status.error.reason));
    }
    switch (status.value) {
        case filelayer::PathKind::device:
            return failure(CaptureStep::refuseDevice, target);
        case filelayer::PathKind::folder:
            return failure(CaptureStep::refuseFolder, target);
        case filelayer::PathKind::notFound:
            // Nothing is there to lose, so a free name passes without the checks below.
            return std::nullopt;
        case filelayer::PathKind::file:
            break;
    }
    // Replacing a file would bypass its read-only mark (a rename on POSIX),
    // or fail only once the capture is taken (Windows).
    if (filelayer::isReadOnlyFile(target)) {
        return failure(CaptureStep::refuseReadOnly, target);
    }
    // Skips only the look at the contents: streams, devices, folders and read-only files have been
    // refused by now for both kinds.
    if (earlier == Earlier::anyFile) {
        return std::nullopt;
    }
    return checkEarlierFile(target);
}

CaptureStep stepOf(filelayer::ReplacingFile::Step step) {
    switch (step) {
        case filelayer::ReplacingFile::Step::create:
            return CaptureStep::create;
        case filelayer::ReplacingFile::Step::write:
            return CaptureStep::write;
        case filelayer::ReplacingFile::Step::replace:
            break;
    }
    // Reached for replace, and for a value outside the enumeration, so that each path returns a
    // step.
    return CaptureStep::replace;
}

// Takes step and reason from the same file object, so it is called while that object still exists,
// right after the call that failed.
CaptureError fileFailure(const filelayer::ReplacingFile& file, const path& target) {
    return failure(stepOf(file.failedStep()), target, file.error().reason);
}

// The one place that names the subfolder, so that the folder ensureCaptureFolder makes is the one
// targetIn puts names in.
path captureFolder(const path& dataFolder) {
    return filelayer::joinPath(dataFolder, path("flycue"));
}

CaptureTarget targetIn(const path& dataFolder, std::string_view name, Earlier earlier) {
    CaptureTarget result;
    filelayer::FileResult<path> typed = filelayer::pathFromText(name);
    if (!typed.ok()) {
        // The path stays empty here, as there is none to show; after a failed checkEntry, path is
        // set as well as error, so the caller must look at error first.
        result.error = failure(CaptureStep::convertName, {}, std::move(typed.error.reason));
        return result;
    }
    result.path = filelayer::joinPath(captureFolder(dataFolder), typed.value);
    result.error = checkEntry(result.path, earlier);
    return result;
}

std::optional<CaptureError> saveOver(const path& target, Earlier earlier,
                                     const std::function<bool(filelayer::TextSink&)>& write) {
    // Whatever took the target's place since the command that named it is
    // asked about again, so that a device is never opened.
    if (std::optional<CaptureError> error = checkEntry(target, earlier)) {
        return error;
    }
    filelayer::ReplacingFile file;
    if (!file.open(target)) {
        return fileFailure(file, target);
    }
    // The order matters: commit is reached only when write returned true, so a text cut short by a
    // failed sink is not committed.
    if (!write(file) || !file.commit()) {
        return fileFailure(file, target);
    }
    return std::nullopt;
}

}  // namespace

CaptureTarget captureTarget(const path& dataFolder, std::string_view name) {
    return targetIn(dataFolder, name, Earlier::capture);
}

CaptureTarget replacedFileTarget(const path& dataFolder, std::string_view name) {
    return targetIn(dataFolder, name, Earlier::anyFile);
}

// Gives a text in either case: a path that cannot be converted is shown as a bracketed note with
// the reason, so an error line can still be built around it.
std::string shownPath(const path& where) {
    filelayer::FileResult<std::string> shown = filelayer::textFromPath(where);
    if (!shown.ok()) {
        return formatConsoleLine("(a path that cannot be converted to text: {})",
                                 QuotedText{shown.error.reason});
    }
    return formatConsoleLine("{}", QuotedText{shown.value});
}

std::optional<CaptureError> ensureCaptureFolder(const path& dataFolder) {
    path folder = captureFolder(dataFolder);
    filelayer::FileResult<filelayer::PathKind> status = filelayer::queryStatus(folder);
    if (!status.ok()) {
        return failure(CaptureStep::queryStatus, folder, std::move(status.error.reason));
    }
    // Anything else there is the target's probe to report.
    if (status.value != filelayer::PathKind::notFound) {
        return std::nullopt;
    }
    // Reached only when nothing has the folder's name, so a folder that already exists counts as
    // success and a second capture goes through here unchanged.
    filelayer::FileError made = filelayer::makeFolder(folder);
    if (made.code != 0) {
        return failure(CaptureStep::makeFolder, folder, std::move(made.reason));
    }
    return std::nullopt;
}

// Opens the replacing file as a save would, then discards it instead of committing. It does not
// ask what is at the target now, so the path should come from captureTarget or replacedFileTarget,
// which do.
std::optional<CaptureError> probeCaptureTarget(const path& target) {
    filelayer::ReplacingFile file;
    if (!file.open(target)) {
        return fileFailure(file, target);
    }
    file.discard();
    return std::nullopt;
}

std::optional<CaptureError> saveReplacing(const path& target,
                                          const std::function<bool(filelayer::TextSink&)>& write) {
    return saveOver(target, Earlier::anyFile, write);
}

std::optional<CaptureError> saveCapture(const path& target, const ReplayIdentity& replay,
                                        const CaptureRecording& recording) {
    // The lambda holds references to replay and recording, which is enough because saveOver calls
    // it before returning. Its false, from a failed sink, makes saveOver report the file's own
    // step and reason.
    return saveOver(target, Earlier::capture, [&](filelayer::TextSink& sink) {
        return writeCaptureFile(replay, recording, sink);
    });
}

std::string captureErrorLine(const CaptureError& error) {
    std::string what;
    switch (error.step) {
        case CaptureStep::convertName:
            // Returns at once because this error carries no path, which the lines built below
            // would show.
            return formatConsoleLine("Error: failed to convert the file name to a path: {}",
                                     QuotedText{error.detail});
        case CaptureStep::queryStatus:
            what = "failed to query file status";
            break;
        case CaptureStep::refuseStream:
            what = "refused to write to an alternate data stream (a name with a colon)";
            break;
        case CaptureStep::refuseDevice:
            what = "refused to write to a device, a pipe or a socket";
            break;
        case CaptureStep::refuseFolder:
            what = "refused to write over a folder";
            break;
        case CaptureStep::refuseReadOnly:
            what = "refused to replace a read-only file";
            break;
        case CaptureStep::readEarlier:
            what = "failed to read file";
            break;
        case CaptureStep::refuseOther:
            what = "refused to replace a file that is not a flycue capture";
            break;
        case CaptureStep::create:
            what = "failed to create file";
            break;
        case CaptureStep::write:
            what = "failed to write file";
            break;
        case CaptureStep::replace:
            what = "failed to replace file";
            break;
        case CaptureStep::makeFolder:
            what = "failed to create folder";
            break;
    }
    // A refused folder gives the step's words and the path; a failed write with a reason adds that
    // as a third part. A new CaptureStep needs a case above, or its line would have nothing
    // between the first two colons.
    if (error.detail.empty()) {
        return formatConsoleLine("Error: {}: {}", what, shownPath(error.path));
    }
    return formatConsoleLine("Error: {}: {}: {}", what, shownPath(error.path),
                             QuotedText{error.detail});
}

std::string captureStartedLine(const path& target, const ReplayIdentity& replay) {
    std::string line = formatConsoleLine("Capturing to {}", shownPath(target));
    // Uses the same function as writeCaptureFile, so the line and the file agree. A rate of 60
    // stays 60 and adds nothing; 0 or 240 becomes 30 and is explained.
    float written = captureRecordRate(replay.recordFps);
    // Compared so that NaN differs too.
    if (!(written == replay.recordFps)) {
        line += formatConsoleLine(
            " (the replay's record rate, {}, is no rate from 1 to 120: the file gives {})",
            replay.recordFps, written);
    }
    return line;
}

std::string capturedLine(const CaptureRecording& recording, const path& target) {
    const CaptureRecording::Samples& samples = recording.samples();
    // front() and back() below need at least one sample. With exactly one, both times in the line
    // are the same.
    if (samples.empty()) {
        return formatConsoleLine("Captured 0 samples to {}", shownPath(target));
    }
    // Samples are kept in increasing time, so the first and last give the whole range even after
    // seeks. The cast gives the formatter one integer type whatever std::size_t is.
    return formatConsoleLine("Captured {} samples, replay time {} to {} s, to {}",
                             static_cast<std::uint64_t>(samples.size()), samples.front().time,
                             samples.back().time, shownPath(target));
}

std::string captureFullLine(const CaptureRecording& recording) {
    return formatConsoleLine(
        "Capture stopped: {} samples is the most one capture holds; flycue_capture_stop writes "
        "them",
        static_cast<std::uint64_t>(recording.samples().size()));
}

// The count is read from the recording itself, so this must be called before the earlier replay's
// samples are dropped.
std::string captureOtherReplayLine(const CaptureRecording& recording) {
    return formatConsoleLine(
        "Capture stopped: another replay is shown; flycue_capture_stop writes the {} samples of "
        "the one before",
        static_cast<std::uint64_t>(recording.samples().size()));
}

// Names the target because the samples already held can still be written there.
std::string captureOutOfMemoryLine(const path& target) {
    return formatConsoleLine(
        "Error: not enough memory to capture more; flycue_capture_stop writes what was taken to "
        "{}",
        shownPath(target));
}
