#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "CaptureSaving.h"
#include "CommandTable.h"
#include "Logging.h"
#include "bakkesmod/wrappers/GameEvent/ReplayWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "flycue.h"

// No error leaves a handler: the host runs it as a callback and has no use
// for an exception. Every failure is one line, and leaves the capture (and
// any file written before) as it was.

namespace {

// Starts the capture that `words` asks for, or gives the line saying why not.
std::optional<std::string> startCapture(GameWrapper& game, const std::string& name,
                                        CaptureSession& capture) {
    if (!game.IsInReplay()) {
        return "Error: no replay is shown: a capture records a replay as it plays";
    }
    ReplayServerWrapper replay = game.GetGameEventAsReplay();
    if (replay.IsNull()) {
        return "Error: no replay is shown: a capture records a replay as it plays";
    }
    ReplayWrapper file = replay.GetReplay();
    if (file.IsNull()) {
        return "Error: no replay is shown: a capture records a replay as it plays";
    }
    CaptureTarget target = captureTarget(game.GetDataFolder(), name);
    if (target.error) {
        return captureErrorLine(*target.error);
    }
    if (std::optional<CaptureError> error = ensureCaptureFolder(game.GetDataFolder())) {
        return captureErrorLine(*error);
    }
    if (std::optional<CaptureError> error = probeCaptureTarget(target.path)) {
        return captureErrorLine(*error);
    }
    CaptureSession started;
    started.replay = replayIdentity(file);
    started.recording = CaptureRecording(captureSampleLimit(started.replay.recordFps));
    started.outOfMemoryLine = captureOutOfMemoryLine(target.path);
    std::string line = captureStartedLine(target.path, started.replay);
    if (capture.phase != CaptureSession::Phase::none) {
        line += formatConsoleLine(" (the {} samples not written are dropped)",
                                  static_cast<std::uint64_t>(capture.recording.samples().size()));
    }
    started.target = std::move(target.path);
    started.phase = CaptureSession::Phase::running;
    capture = std::move(started);
    return line;
}

}  // namespace

void flycue::handleCaptureStart(std::vector<std::string> words) {
    if (words.size() != 2) {
        logLine("Usage: {}", pluginCommand(CommandId::captureStart).usage);
        return;
    }
    if (capture.phase == CaptureSession::Phase::running) {
        logLine("Error: a capture is running: flycue_capture_stop ends it first");
        return;
    }
    std::string line;
    try {
        line = startCapture(*gameWrapper, words[1], capture).value_or("");
    } catch (const std::bad_alloc&) {
        logFinishedLine("Error: not enough memory to start a capture");
        return;
    } catch (const std::exception& error) {
        // Only the host's own calls raise anything else.
        line = formatConsoleLine("Error: failed to start a capture: {}: {}", QuotedText{words[1]},
                                 QuotedText{error.what()});
    }
    logFinishedLine(std::move(line));
}

void flycue::handleCaptureStop(std::vector<std::string>) {
    if (capture.phase == CaptureSession::Phase::none) {
        logLine("Error: no capture is running: start one with {}",
                pluginCommand(CommandId::captureStart).usage);
        return;
    }
    logFinishedLine(endCapture(" (the capture is kept: flycue_capture_stop tries again)",
                               capture.outOfMemoryLine));
}

void flycue::endCaptureAtUnload() {
    if (capture.phase == CaptureSession::Phase::none) {
        return;
    }
    // What was taken is written as a stop writes it: nothing of it outlives
    // the module.
    std::string outOfMemoryLine;
    try {
        outOfMemoryLine =
            "Error: not enough memory to write the capture; the plug-in is unloading: the "
            "capture is lost";
    } catch (const std::bad_alloc&) {
    }
    logFinishedLine(
        endCapture(" (the plug-in is unloading: the capture is lost)", outOfMemoryLine));
}

std::string flycue::endCapture(const char* failedNote, std::string& outOfMemoryLine) {
    // Whatever happens next, no more samples are taken.
    capture.phase = CaptureSession::Phase::stopped;
    std::string line;
    try {
        // Made before the file is written, so that a written file is never
        // followed by a failure that keeps the capture.
        line = capturedLine(capture.recording, capture.target);
        std::optional<CaptureError> error =
            saveCapture(capture.target, capture.replay, capture.recording);
        if (error) {
            return captureErrorLine(*error) + failedNote;
        }
    } catch (const std::bad_alloc&) {
        if (outOfMemoryLine.empty()) {
            return "Error: not enough memory to write the capture";
        }
        // Given up, not copied: a copy would need memory.
        return std::move(outOfMemoryLine);
    }
    capture = CaptureSession{};
    return line;
}
