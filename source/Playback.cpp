#include <optional>

#include "KeySelection.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "flycue.h"
#include "math/PoseMath.h"

// The canvas is only released: nothing is drawn.
void flycue::onDraw(CanvasWrapper) {
    if (!gameWrapper->IsInReplay()) {
        return;  // outside replays nothing changes
    }
    ReplayServerWrapper replay = gameWrapper->GetGameEventAsReplay();
    // Two statements: the host sees the replay time asked for first.
    float replayTime = replay.GetReplayTimeElapsed();
    float secondsElapsed = replay.GetSecondsElapsed();
    advance(replayTime, secondsElapsed);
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
    camera.SetLocation(pose.location);
    camera.SetRotation(pose.rotation);
    camera.SetFOV(pose.fov);
    // Released in reverse order of their making: the camera, the replay
    // value, then the canvas.
}
