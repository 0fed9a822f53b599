#pragma once

#include <memory>
#include <string>

#include "FrameShapes.h"

// Where the video's frames are drawn: a cairo image of the frame's size,
// each frame's shapes drawn over it (CairoShapes.h). Only in builds with
// cairo.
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

    // Draws the frame; false when cairo failed to draw it.
    bool draw(const FrameShapes& frame);
    // The frame drawn last as cairo left it: RGB24 rows, stride() bytes apart.
    const unsigned char* pixels() const;
    int stride() const;

private:
    struct Cairo;
    std::unique_ptr<Cairo> cairo_;
};
