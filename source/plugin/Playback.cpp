#include <optional>

#include "GameValues.h"
#include "KeySelection.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "flycue.h"
#include "math/PoseMath.h"

// The canvas is only released: nothing is drawn.
void flycue::onDraw(CanvasWrapper) {
    if (!gameWrapper->IsInReplay()) {
        capture.cursor.lose();
        return;  // outside replays nothing changes
    }
    // Each handle the game gives may be null (a replay still loading): such a
    // frame ends as a stop does, with what was obtained released.
    ReplayServerWrapper replay = gameWrapper->GetGameEventAsReplay();
    if (replay.IsNull()) {
        capture.cursor.lose();
        return;
    }
    // Two statements: the host sees the replay time asked for first.
    float replayTime = replay.GetReplayTimeElapsed();
    float secondsElapsed = replay.GetSecondsElapsed();
    advance(replayTime, secondsElapsed);
    if (capture.phase == CaptureSession::Phase::running) {
        sampleCapture(replay, replayTime);
    }
    if (!activated) {
        return;  // the clock runs during every replay, the camera only when activated
    }
    std::optional<std::size_t> shown = selectKey(frames, animationTime - startTime);
    if (!shown) {
        return;
    }
    posemath::CameraPose pose =
        posemath::keyToCameraPose(frames[*shown], animationScale, animationRotation);
    if (!posemath::isFinitePose(pose)) {
        return;  // no NaN or infinity reaches the camera: the frame ends as a stop does
    }
    CameraWrapper camera = gameWrapper->GetCamera();
    if (camera.IsNull()) {
        return;
    }
    camera.SetLocation(toGame(pose.location));
    camera.SetRotation(toGame(pose.rotation));
    camera.SetFOV(pose.fov);
    // Released in reverse order of their making: the camera, the replay
    // value, then the canvas.
}
