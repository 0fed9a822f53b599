#pragma once

#include <string>
#include <vector>

#include "CameraFrame.h"
#include "CaptureSession.h"
#include "CommandTable.h"
#include "PlacementRules.h"
#include "ReplayClock.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/wrappers/canvaswrapper.h"
#include "math/PoseValues.h"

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

    bool activated = false;
    float startTime = defaultStartTime;  // replay time at which the animation's time 0 falls
    std::vector<CameraFrame> frames;
    float animationScale = defaultAnimationScale;
    posemath::Rotator animationRotation = defaultAnimationRotation();
    CaptureSession capture;
};
