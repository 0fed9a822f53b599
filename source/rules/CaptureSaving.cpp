#include "CaptureSaving.h"

#include <utility>

#include "ConsoleFormat.h"
#include "FileLayer.h"
#include "FileWriting.h"

namespace {

using std::filesystem::path;

CaptureError failure(CaptureStep step, path where, std::string detail = {}) {
    return {step, std::move(where), std::move(detail)};
}

std::optional<CaptureError> checkEntry(const path& target) {
    filelayer::FileResult<filelayer::PathKind> status = filelayer::queryStatus(target);
    if (!status.ok()) {
        return failure(CaptureStep::queryStatus, target, std::move(status.error.reason));
    }
    if (status.value == filelayer::PathKind::device) {
        return failure(CaptureStep::refuseDevice, target);
    }
    if (status.value == filelayer::PathKind::folder) {
        return failure(CaptureStep::refuseFolder, target);
    }
    return std::nullopt;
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
    return CaptureStep::replace;
}

CaptureError fileFailure(const filelayer::ReplacingFile& file, const path& target) {
    return failure(stepOf(file.failedStep()), target, file.error().reason);
}

// The path as the console shows it, or why it cannot be shown.
std::string shownPath(const path& where) {
    filelayer::FileResult<std::string> shown = filelayer::textFromPath(where);
    if (!shown.ok()) {
        return formatConsoleLine("(a path that cannot be converted to text: {})",
                                 QuotedText{shown.error.reason});
    }
    return formatConsoleLine("{}", QuotedText{shown.value});
}

path captureFolder(const path& dataFolder) {
    return filelayer::joinPath(dataFolder, path("flycue"));
}

}  // namespace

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
    filelayer::FileError made = filelayer::makeFolder(folder);
    if (made.code != 0) {
        return failure(CaptureStep::makeFolder, folder, std::move(made.reason));
    }
    return std::nullopt;
}

CaptureTarget captureTarget(const path& dataFolder, std::string_view name) {
    CaptureTarget result;
    filelayer::FileResult<path> typed = filelayer::pathFromText(name);
    if (!typed.ok()) {
        result.error = failure(CaptureStep::convertName, {}, std::move(typed.error.reason));
        return result;
    }
    result.path = filelayer::joinPath(captureFolder(dataFolder), typed.value);
    result.error = checkEntry(result.path);
    return result;
}

std::optional<CaptureError> probeCaptureTarget(const path& target) {
    filelayer::ReplacingFile file;
    if (!file.open(target)) {
        return fileFailure(file, target);
    }
    file.discard();
    return std::nullopt;
}

std::optional<CaptureError> saveCapture(const path& target, const ReplayIdentity& replay,
                                        const CaptureRecording& recording) {
    // Whatever took the target's place since the capture started is asked
    // about again, so that a device is never opened.
    if (std::optional<CaptureError> error = checkEntry(target)) {
        return error;
    }
    filelayer::ReplacingFile file;
    if (!file.open(target)) {
        return fileFailure(file, target);
    }
    if (!writeCaptureFile(replay, recording, file) || !file.commit()) {
        return fileFailure(file, target);
    }
    return std::nullopt;
}

std::string captureErrorLine(const CaptureError& error) {
    std::string what;
    switch (error.step) {
        case CaptureStep::convertName:
            return formatConsoleLine("Error: failed to convert the file name to a path: {}",
                                     QuotedText{error.detail});
        case CaptureStep::queryStatus:
            what = "failed to query file status";
            break;
        case CaptureStep::refuseDevice:
            what = "refused to write to a device, a pipe or a socket";
            break;
        case CaptureStep::refuseFolder:
            what = "refused to write over a folder";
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
    if (error.detail.empty()) {
        return formatConsoleLine("Error: {}: {}", what, shownPath(error.path));
    }
    return formatConsoleLine("Error: {}: {}: {}", what, shownPath(error.path),
                             QuotedText{error.detail});
}

std::string captureStartedLine(const path& target) {
    return formatConsoleLine("Capturing to {}", shownPath(target));
}

std::string capturedLine(const CaptureRecording& recording, const path& target) {
    const std::vector<CaptureSample>& samples = recording.samples();
    if (samples.empty()) {
        return formatConsoleLine("Captured 0 samples to {}", shownPath(target));
    }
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

std::string captureOutOfMemoryLine(const path& target) {
    return formatConsoleLine(
        "Error: not enough memory to capture more; flycue_capture_stop writes what was taken to "
        "{}",
        shownPath(target));
}
