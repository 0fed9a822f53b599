#include <cstdint>

#include "GameValues.h"
#include "Logging.h"
#include "PoseText.h"
#include "bakkesmod/wrappers/GameObject/CameraWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "flycue.h"
#include "math/PoseMath.h"

// Reads only; the words are ignored, so any command line prints the full
// report. Location, rotation and its quaternion are taken before the first
// line, the field of view only after the plug-in's own six lines.
void flycue::handleShow(std::vector<std::string>) {
    CameraWrapper camera = gameWrapper->GetCamera();
    Vector location = camera.GetLocation();
    Rotator rotation = camera.GetRotation();
    posemath::Quat quat = posemath::rotatorToQuat(fromGame(rotation));

    logLine("Activated: {}", activated);
    logLine("Start time: {}", startTime);
    logLine("Replay time: {}", animationTime);
    logLine("Animation frames: {}", static_cast<std::uint64_t>(frames.size()));
    logLine("Animation scale: {}", animationScale);
    logLine("Animation rotation: {}", rotationText(animationRotation));

    float fov = camera.GetFOV();
    logLine("Camera FOV: {}", fov);
    logLine("Camera location: {}", locationText(fromGame(location)));
    logLine("Camera rotation: {}", rotationText(fromGame(rotation)));
    logLine("Camera quat: W={}, X={}, Y={}, Z={}", quat.W, quat.X, quat.Y, quat.Z);
}
