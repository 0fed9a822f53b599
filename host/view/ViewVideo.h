#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "ArenaModel.h"
#include "EncoderProcess.h"
#include "FrameShapes.h"
#include "OutputFile.h"
#include "hostsim/Game.h"

class VideoCanvas;

// Every rendered frame of the session drawn as the camera view (ViewFrame.h)
// and encoded into an MP4 file at the render rate by ffmpeg, which reads the
// frames from its standard input. Frames on which the plug-in did not set the
// camera show the host's camera, dimmed and marked.
class ViewVideo {
public:
    // Whether this build can draw video frames (it needs cairo).
    static bool available();

    // progress receives a line every half minute of session; encoderWait is
    // how long the encoder may go without progress before it is given up.
    ViewVideo(std::string path, double aspect, double fps, double encoderWait,
              std::ostream& progress);
    ~ViewVideo();
    ViewVideo(const ViewVideo&) = delete;
    ViewVideo& operator=(const ViewVideo&) = delete;

    // Starts the encoder on a file beside the path, which takes the path's
    // name once the encoder has finished it. False, with the reason in
    // error(), when it cannot.
    bool start(const ArenaModel& arena);
    void addFrame(const hostsim::FrameRecord& record, float animationTime);
    // Ends the encoding and waits for the encoder. False, with the reason in
    // error(), when a frame could not be drawn or the encoder failed; no file
    // is left under the path then.
    bool finish();

    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::string path_;
    double aspect_;
    double fps_;
    double encoderWait_;
    std::ostream& progress_;
    int width_;
    int height_;
    std::vector<ArenaSegment> segments_;
    std::unique_ptr<VideoCanvas> canvas_;
    FrameShapes shapes_;
    // Declared before the encoder, so that the encoder has ended before an
    // unfinished file is removed.
    OutputFile output_;
    EncoderProcess encoder_;
    bool encoderStopped_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t progressEvery_;
    std::string error_;
};
