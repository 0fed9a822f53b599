#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureSaving.h"
#include "FileWriting.h"
#include "math/PoseValues.h"

// A probe of the game's clocks: one row per call of the drawable while a
// replay is shown, for a bounded number of frames, written as CSV to a file
// in the data folder's "flycue" folder. What a player sends with a report of
// jerky playback: how the frames, the replay's clock and the server's clock
// advanced, and where the ball and the camera were.

// How many frames one probe takes (10 s of frames at 60 frames a second).
inline constexpr std::size_t probeFrames = 600;
// The file's name when the command names none.
inline constexpr std::string_view defaultProbeName = "probe.csv";

struct ProbeRow {
    double steadySeconds;  // the machine's steady clock, since the probe started
    float replayTime;      // ReplayServerWrapper::GetReplayTimeElapsed
    float secondsElapsed;  // ServerWrapper::GetSecondsElapsed
    int replayFrame;       // ReplayServerWrapper::GetCurrentReplayFrame
    float animationTime;   // the plug-in's smoothed replay clock
    bool cameraSet;        // the plug-in set the camera on this frame
    std::optional<posemath::Vector> ball;
    // The camera as the frame left it; nothing without one.
    struct Camera {
        std::size_t state;  // index into ProbeRecording::names
        std::size_t focus;  // the same; the empty name for none
        posemath::Vector location;
        posemath::Rotator rotation;
        float fov;
    };
    std::optional<Camera> camera;
};

// The rows of one probe, their storage made when it starts, so that a frame
// adds its row without allocating (but for a name not seen before).
class ProbeRecording {
public:
    ProbeRecording() = default;
    // Throws std::bad_alloc.
    explicit ProbeRecording(std::size_t capacity);

    bool full() const { return rows_.size() >= capacity_; }
    std::size_t capacity() const { return capacity_; }
    const std::vector<ProbeRow>& rows() const { return rows_; }
    const std::vector<std::string>& names() const { return names_; }

    // The index of a name (a camera state, an actor), kept once. Throws
    // std::bad_alloc for a new one, and then nothing changed.
    std::size_t name(std::string_view text);
    // Adds a row; ignored once full.
    void add(const ProbeRow& row);

private:
    std::size_t capacity_ = 0;
    std::vector<ProbeRow> rows_;
    std::vector<std::string> names_;
};

// Writes the CSV text to the sink: a header line, then one line per row.
// Floats in their shortest digits, as the console shows them; the steady
// clock in microseconds' digits; what a row does not have left empty. False
// when the sink failed. Throws only std::bad_alloc.
bool writeProbeFile(const ProbeRecording& recording, filelayer::TextSink& sink);

// Writes the probe over the target, whole or not at all, as a capture is
// written (CaptureSaving.h: the target checked again first, then a temporary
// file renamed over it). Throws only std::bad_alloc.
std::optional<CaptureError> saveProbe(const std::filesystem::path& target,
                                      const ProbeRecording& recording);

// The console lines of a probe. Paths show as every quoted text.
std::string probeStartedLine(std::size_t frames, const std::filesystem::path& target);
std::string probeRunningLine(const ProbeRecording& recording);
std::string probedLine(const ProbeRecording& recording, const std::filesystem::path& target);
std::string probeNotWrittenLine(const CaptureError& error, const ProbeRecording& recording);
