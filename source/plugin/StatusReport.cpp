#include <array>
#include <cstdint>
#include <string>
#include <utility>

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
//
// Every line is made before the first is written, the field of view's in
// storage of its own, so that memory running out gives the one line that
// says so instead of a report cut short.
void flycue::handleShow(std::vector<std::string>) {
    CameraWrapper camera = gameWrapper->GetCamera();
    bool noCamera = camera.IsNull();
    Vector location = noCamera ? Vector() : camera.GetLocation();
    Rotator rotation = noCamera ? Rotator() : camera.GetRotation();
    posemath::Quat cameraQuat = posemath::rotatorToQuat(fromGame(rotation));

    std::array<std::string, 6> plugin = {
        formatConsoleLine("Activated: {}", activated),
        formatConsoleLine("Start time: {}", startTime),
        formatConsoleLine("Replay time: {}", animationTime),
        formatConsoleLine("Animation frames: {}", static_cast<std::uint64_t>(frames.size())),
        formatConsoleLine("Animation scale: {}", animationScale),
        formatConsoleLine("Animation rotation: {}", rotationText(animationRotation)),
    };
    if (noCamera) {
        std::string none = "Camera: none";
        for (std::string& line : plugin) {
            sharedCvarManager->log(std::move(line));
        }
        sharedCvarManager->log(std::move(none));
        return;
    }
    // The field of view's line: room for its longest float ("-1.17549435e-38").
    std::string fovLine = "Camera FOV: ";
    fovLine.reserve(fovLine.size() + 16);
    std::array<std::string, 3> pose = {
        formatConsoleLine("Camera location: {}", locationText(fromGame(location))),
        formatConsoleLine("Camera rotation: {}", rotationText(fromGame(rotation))),
        formatConsoleLine("Camera quat: W={}, X={}, Y={}, Z={}", cameraQuat.W, cameraQuat.X,
                          cameraQuat.Y, cameraQuat.Z),
    };
    for (std::string& line : plugin) {
        sharedCvarManager->log(std::move(line));
    }
    appendConsoleFloat(fovLine, camera.GetFOV());
    sharedCvarManager->log(std::move(fovLine));
    for (std::string& line : pose) {
        sharedCvarManager->log(std::move(line));
    }
}
