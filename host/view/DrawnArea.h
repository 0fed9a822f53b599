#pragma once

#include <cstddef>
#include <vector>

#include "FrameShapes.h"

// Which squares of a frame, tile pixels a side, may hold anything but its
// ground: marked generously round each shape drawn, so that a square left
// unmarked is ground for certain and the video's conversion need not read
// it (Yuv420.h).
class DrawnArea {
public:
    static constexpr int tile = 16;

    DrawnArea(int width, int height);

    void clear();
    void markAll();
    // The squares within margin pixels of the line from a to b.
    void markLine(FramePoint a, FramePoint b, double margin);
    // The squares that meet the box.
    void markBox(double left, double top, double right, double bottom);
    // The squares of everything a shape may cover: its lines with half their
    // width and the blending of their edges, a disc's box, a text's rows
    // across the whole frame.
    void markShapes(const FrameShapes& frame);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool marked(int column, int row) const { return marked_[index(column, row)]; }

private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    int width_, height_, columns_, rows_;
    std::vector<bool> marked_;
};
