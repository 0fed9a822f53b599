#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CameraFrame.h"
#include "CaptureSession.h"
#include "CommandTable.h"
#include "KeySelection.h"
#include "PlacementRules.h"
#include "ProbeSession.h"
#include "ReplayClock.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/wrappers/canvaswrapper.h"
#include "math/PoseValues.h"

class CameraWrapper;
class ReplayServerWrapper;

// The plug-in object: the one place where the plug-in's state lives. The host
// runs its callbacks one at a time, so the fields need no locks. Its replay
// clock's fields (anchorSecondsElapsed, anchorReplayTime, animationTime) are
// the plug-in's own, advanced by onDraw.
class flycue final : public BakkesMod::Plugin::BakkesModPlugin,
                     public ReplayClock,
                     public CommandHandlers {
public:
    void onLoad() override;
    void onUnload() override;
    // What onLoad registers: the commands, then the drawable.
    void connect();

    // The drawable: runs once per rendered frame.
    void onDraw(CanvasWrapper canvas);

    // Console command handlers (CommandTable.h); each owns the words of its
    // command line.
    void handleActivate(std::vector<std::string> words) override;
    void handleDeactivate(std::vector<std::string> words) override;
    void handleScale(std::vector<std::string> words) override;
    void handleRotation(std::vector<std::string> words) override;
    void handleStartTime(std::vector<std::string> words) override;
    void handleShow(std::vector<std::string> words) override;
    void handleLoad(std::vector<std::string> words) override;
    void handleCaptureStart(std::vector<std::string> words) override;
    void handleCaptureStop(std::vector<std::string> words) override;
    void handleProbe(std::vector<std::string> words) override;

    // The drawable's part of a running capture: a sample when the replay
    // time is a new one.
    void sampleCapture(ReplayServerWrapper& replay, float replayTime);
    void checkCapturedReplay(ReplayServerWrapper& replay);
    // Writes the capture and ends it; the line saying how that went. A write
    // that fails keeps the capture, and its line ends with failedNote.
    // Memory that runs out gives outOfMemoryLine, moved out (made before, so
    // that giving it needs none).
    std::string endCapture(const char* failedNote, std::string& outOfMemoryLine);
    // At unload: a capture running, or stopped and not yet written, is written.
    void endCaptureAtUnload();
    // The drawable's part of playback: the key of this moment put into the
    // camera. True when the camera was set.
    bool playKey();
    // The drawable's part of a running probe: this frame's row.
    void probeFrame(ReplayServerWrapper& replay, float replayTime, float secondsElapsed,
                    bool cameraSet);
    // Says, in one line, when the camera is in a state the plug-in cannot
    // drive: when its state differs from the one seen last, or evenIfSeen.
    void watchCamera(CameraWrapper& camera, bool evenIfSeen);

    bool activated = false;
    float startTime = defaultStartTime;  // replay time at which the animation's time 0 falls
    std::vector<CameraFrame> frames;
    // What flycue_load found of the frames' times, for the drawable's search;
    // the default has it scan every key, which suits any list.
    KeyTimeline frameTimeline;
    float animationScale = defaultAnimationScale;
    posemath::Rotator animationRotation = defaultAnimationRotation();
    CaptureSession capture;
    ProbeSession probe;
    // The camera's state as watchCamera last saw it; none until it first
    // looks, and none again once playback is switched off.
    struct SeenCamera {
        bool known = false;
        std::string state;
        std::string focus;
    };
    SeenCamera seenCamera;
    // Frames that set the camera since its state was last asked for, and how
    // many make it ask again (half a second at 60 frames a second).
    static constexpr std::uint32_t cameraStateEvery = 30;
    std::uint32_t framesSinceCameraAsked = 0;
    // The last frame failed and said so: the frames after it that fail too
    // say nothing more.
    bool drawFailing = false;
};
