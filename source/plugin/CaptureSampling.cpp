#include <new>
#include <string>

#include "CaptureSaving.h"
#include "Logging.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"
#include "bakkesmod/wrappers/Engine/UnrealStringWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ReplayWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ServerWrapper.h"
#include "bakkesmod/wrappers/GameObject/BallWrapper.h"
#include "bakkesmod/wrappers/GameObject/CarWrapper.h"
#include "bakkesmod/wrappers/GameObject/PriWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "flycue.h"

namespace {

CapturedPose poseOf(ActorWrapper& actor) {
    Vector location = actor.GetLocation();
    Rotator rotation = actor.GetRotation();
    return {{location.X, location.Y, location.Z}, {rotation.Pitch, rotation.Yaw, rotation.Roll}};
}

std::string textOf(UnrealStringWrapper text) {
    return text.IsNull() ? std::string() : text.ToString();
}

}  // namespace

ReplayIdentity replayIdentity(ReplayWrapper& file) {
    return {textOf(file.GetId()), textOf(file.GetReplayName()), file.GetMapName(),
            file.GetRecordFPS()};
}

// On a frame that settles the capture: whether the replay shown is still the
// one it records. Another one (the viewer left the replay and opened
// another) would put its play after this one's under one name and replace
// its samples; the capture stops instead, with what it took kept.
void flycue::checkCapturedReplay(ReplayServerWrapper& replay) {
    ReplayWrapper file = replay.GetReplay();
    if (file.IsNull()) {
        capture.cursor.lose();  // not known yet: asked again on the next frame
        return;
    }
    std::string id = textOf(file.GetId());
    std::string name = textOf(file.GetReplayName());
    if (id != capture.replay.id || name != capture.replay.name) {
        capture.phase = CaptureSession::Phase::stopped;
        logFinishedLine(captureOtherReplayLine(capture.recording));
    }
}

// Runs inside the drawable: never a file, never a wait, and nothing allocated
// beyond the recording's growth (and the names the game hands over). A frame
// that settles the capture (CaptureCursor) takes no sample. Every
// handle is asked whether it is null before it is used; a null ball leaves the
// sample without a ball, a null car, player or name leaves that car out.
void flycue::sampleCapture(ReplayServerWrapper& replay, float replayTime) {
    CaptureRecording& recording = capture.recording;
    CaptureFrame frame = capture.cursor.next(replayTime);
    if (frame == CaptureFrame::none ||
        (frame == CaptureFrame::sample && !recording.wants(replayTime))) {
        return;
    }
    try {
        if (frame == CaptureFrame::settle) {
            checkCapturedReplay(replay);
            return;
        }
        if (!recording.begin(replayTime)) {
            capture.phase = CaptureSession::Phase::stopped;
            logFinishedLine(captureFullLine(recording));
            return;
        }
        BallWrapper ball = replay.GetBall();
        if (!ball.IsNull()) {
            recording.setBall(poseOf(ball));
        }
        ArrayWrapper<CarWrapper> cars = replay.GetCars();
        if (cars.IsNull()) {
            return;
        }
        int count = cars.Count();
        for (int i = 0; i < count; ++i) {
            CarWrapper car = cars.Get(i);
            if (car.IsNull()) {
                continue;
            }
            PriWrapper player = car.GetPRI();
            if (player.IsNull()) {
                continue;
            }
            UnrealStringWrapper name = player.GetPlayerName();
            if (name.IsNull()) {
                continue;
            }
            std::string text = name.ToString();
            int team = player.GetTeamNum();
            recording.addCar(text, team, poseOf(car));
        }
    } catch (const std::bad_alloc&) {
        // What was sampled stays; the line was made when the capture started.
        capture.phase = CaptureSession::Phase::stopped;
        logFinishedLine(std::move(capture.outOfMemoryLine));
    }
}
