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
    // The clock runs during every replay, the camera only when activated.
    bool cameraSet = activated && playKey();
    if (probe.running) {
        probeFrame(replay, replayTime, secondsElapsed, cameraSet);
    }
    // Released in reverse order of their making: the replay value, then the
    // canvas (the camera went when playKey returned).
}

bool flycue::playKey() {
    std::optional<std::size_t> shown = selectKey(frames, frameTimeline, animationTime - startTime);
    if (!shown) {
        return false;
    }
    posemath::CameraPose pose =
        posemath::keyToCameraPose(frames[*shown], animationScale, animationRotation);
    if (!posemath::isFinitePose(pose)) {
        return false;  // no NaN or infinity reaches the camera: the frame ends as a stop does
    }
    CameraWrapper camera = gameWrapper->GetCamera();
    if (camera.IsNull()) {
        return false;
    }
    // The state is asked for on the first frame that sets the camera, then
    // on every cameraStateEvery-th: a change is said within that, and steady
    // playback asks for a text a few times a second, not on every frame.
    if (!seenCamera.known || ++framesSinceCameraAsked >= cameraStateEvery) {
        watchCamera(camera, false);
        framesSinceCameraAsked = 0;
    }
    // Set even so when the camera cannot take it: what the game does then is
    // its own, and the line says why nothing moves.
    camera.SetLocation(toGame(pose.location));
    camera.SetRotation(toGame(pose.rotation));
    camera.SetFOV(pose.fov);
    return true;
}
