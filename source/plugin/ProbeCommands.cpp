#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "CaptureSaving.h"
#include "CommandTable.h"
#include "GameValues.h"
#include "Logging.h"
#include "ProbeRecording.h"
#include "bakkesmod/wrappers/GameEvent/ServerWrapper.h"
#include "bakkesmod/wrappers/GameObject/BallWrapper.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "flycue.h"

// The name is found as a capture's is (the "flycue" folder of the data
// folder, never a device, a pipe, a folder or a read-only file; any other
// file there is replaced: a probe is no capture), and a folder that cannot be
// written to is found now, not when the probe is full. The probe starts
// once its line is out.
void flycue::handleProbe(std::vector<std::string> words) {
    if (words.size() > 2) {
        logLine("Usage: {}", pluginCommand(CommandId::probe).usage);
        return;
    }
    if (probe.running) {
        sharedCvarManager->log(probeRunningLine(probe.recording));
        return;
    }
    std::string_view name = words.size() == 2 ? std::string_view(words[1]) : defaultProbeName;
    CaptureTarget target = replacedFileTarget(gameWrapper->GetDataFolder(), name);
    // The probe's file goes where the captures go, in a folder made when missing.
    if (!target.error) {
        target.error = ensureCaptureFolder(gameWrapper->GetDataFolder());
    }
    if (!target.error) {
        target.error = probeCaptureTarget(target.path);
    }
    if (target.error) {
        sharedCvarManager->log(captureErrorLine(*target.error));
        return;
    }
    ProbeSession started{true, std::move(target.path), ProbeRecording(probeFrames),
                         std::chrono::steady_clock::now()};
    sharedCvarManager->log(probeStartedLine(probeFrames, started.target));
    probe = std::move(started);
}

// One row of what the game reported this frame, read after the plug-in set
// the camera, so that the pose is the one the frame shows. Every handle is
// asked whether it is null first; a null ball or camera leaves its columns
// empty. The row that fills the probe writes its file.
void flycue::probeFrame(ReplayServerWrapper& replay, float replayTime, float secondsElapsed,
                        bool cameraSet) {
    std::chrono::duration<double> since = std::chrono::steady_clock::now() - probe.started;
    ProbeRow row{since.count(), replayTime, secondsElapsed, replay.GetCurrentReplayFrame(),
                 animationTime, cameraSet,  std::nullopt,   std::nullopt};
    BallWrapper ball = replay.GetBall();
    if (!ball.IsNull()) {
        row.ball = fromGame(ball.GetLocation());
    }
    CameraWrapper camera = gameWrapper->GetCamera();
    if (!camera.IsNull()) {
        std::size_t state = probe.recording.name(camera.GetCameraState());
        std::size_t focus = probe.recording.name(camera.GetFocusActor());
        row.camera = ProbeRow::Camera{state, focus, fromGame(camera.GetLocation()),
                                      fromGame(camera.GetRotation()), camera.GetFOV()};
    }
    probe.recording.add(row);
    if (!probe.recording.full()) {
        return;
    }
    // A file that cannot be written says why; its frames go with the probe,
    // ten seconds that the next one takes again.
    std::optional<CaptureError> error = saveProbe(probe.target, probe.recording);
    std::string line = error ? probeNotWrittenLine(*error, probe.recording)
                             : probedLine(probe.recording, probe.target);
    probe = ProbeSession{};
    logFinishedLine(std::move(line));
}
