#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DrawnArea.h"
#include "FrameShapes.h"

// Where the video's frames are drawn: a cairo image of the frame's size,
// each frame's shapes drawn over it (CairoShapes.h) and converted into the
// encoder's yuv420p (Yuv420.h), reading only the blocks they may have
// drawn on (DrawnArea.h). The frames are converted into two buffers in turn,
// so that the frame drawn last stays as it was, where it was, while the next
// is drawn (the encoder may still be reading it: EncoderProcess::writeFrame);
// each buffer is written again only where its earlier frame or the new one
// may differ from the ground. Only in builds with cairo.
class VideoCanvas {
public:
    // Width and height even. ok() says whether cairo could make the image.
    VideoCanvas(int width, int height);
    ~VideoCanvas();
    VideoCanvas(const VideoCanvas&) = delete;
    VideoCanvas& operator=(const VideoCanvas&) = delete;

    bool ok() const;
    // What cairo said when it failed.
    std::string error() const;

    // Draws the frame and converts it; false when cairo failed to draw it.
    // The image is then left its ground, ready for the next frame.
    bool draw(const FrameShapes& frame);
    // The frame drawn last, in yuv420p.
    const std::vector<unsigned char>& yuv420() const { return converted_[last_].yuv420; }

private:
    // A buffer of converted frames and what it holds.
    struct Converted {
        std::vector<unsigned char> yuv420;
        DrawnArea held;  // where its frame may differ from the ground
        Rgb ground = {0, 0, 0};
        bool holdsFrame = false;
    };

    struct Cairo;
    std::unique_ptr<Cairo> cairo_;
    int width_, height_;
    Converted converted_[2];
    int last_ = 0;  // the buffer of the frame drawn last
    Rgb ground_ = {0, 0, 0};
    bool groundLaid_ = false;
    DrawnArea drawn_;  // where the frame being drawn may differ from its ground
};
