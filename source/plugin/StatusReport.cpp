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
// line, the field of view only after the plug-in's own six lines. Without a
// camera (a replay still loading) one line says so where made-up values
// would pass for a camera at the origin.
void flycue::handleShow(std::vector<std::string>) {
    CameraWrapper camera = gameWrapper->GetCamera();
    bool noCamera = camera.IsNull();
    Vector location = noCamera ? Vector() : camera.GetLocation();
    Rotator rotation = noCamera ? Rotator() : camera.GetRotation();
    posemath::Quat cameraQuat = posemath::rotatorToQuat(fromGame(rotation));

    logLine("Activated: {}", activated);
    logLine("Start time: {}", startTime);
    logLine("Replay time: {}", animationTime);
    logLine("Animation frames: {}", static_cast<std::uint64_t>(frames.size()));
    logLine("Animation scale: {}", animationScale);
    logLine("Animation rotation: {}", rotationText(animationRotation));

    if (noCamera) {
        logLine("Camera: none");
        return;
    }
    float fov = camera.GetFOV();
    logLine("Camera FOV: {}", fov);
    logLine("Camera location: {}", locationText(fromGame(location)));
    logLine("Camera rotation: {}", rotationText(fromGame(rotation)));
    logLine("Camera quat: W={}, X={}, Y={}, Z={}", cameraQuat.W, cameraQuat.X, cameraQuat.Y,
            cameraQuat.Z);
}
