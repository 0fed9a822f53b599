#pragma once

#include <cstdint>
#include <string>

#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/Engine/ActorWrapper.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

// The current game camera.
class BAKKESMOD_PLUGIN_IMPORT CameraWrapper : public ActorWrapper {
public:
    CameraWrapper(hostsim::Game& game, std::uintptr_t mem) : ActorWrapper(game, mem) {}
    CameraWrapper(const CameraWrapper& other);
    CameraWrapper(CameraWrapper&& other) noexcept = default;
    CameraWrapper& operator=(const CameraWrapper&) = delete;
    CameraWrapper& operator=(CameraWrapper&&) = delete;
    ~CameraWrapper();

    Vector GetLocation();
    void SetLocation(Vector location);
    Rotator GetRotation();
    void SetRotation(Rotator rotation);
    void SetFOV(float fov);
    float GetFOV();
    // The name of the state that places the camera: the replay's free
    // camera is "CameraState_ReplayFly_TA"; every other state places the
    // camera itself, frame after frame.
    std::string GetCameraState();
    // The actor the free camera is locked onto, which turns it to face that
    // actor; empty when it is not locked.
    std::string GetFocusActor();
};
