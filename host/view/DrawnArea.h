#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "FrameShapes.h"

// Which blocks of a frame may hold anything but its ground, a block being
// eight pixels of two rows (what the video's conversion takes at once,
// Yuv420.h): marked generously round each shape drawn, so that a block left
// unmarked is ground for certain and the conversion need not read it.
class DrawnArea {
public:
    static constexpr int blockWidth = 8;
    static constexpr int blockHeight = 2;

    DrawnArea(int width, int height);

    void clear();
    void markAll();
    // The blocks of every pixel that comes within margin of the line from a
    // to b, row by row of blocks.
    void markLine(FramePoint a, FramePoint b, double margin);
    // The blocks that meet the box.
    void markBox(double left, double top, double right, double bottom);
    // Where a text's ink lies: left, top, right, bottom.
    using InkBox = std::array<double, 4>;
    // The blocks of everything a shape may cover: its lines with half their
    // width and the blending of their edges, a disc's box, a text's rows
    // across the whole frame or, where inkOf tells the box its ink fills,
    // that box with the blending of its edges.
    void markShapes(const FrameShapes& frame,
                    const std::function<InkBox(const TextShape&)>& inkOf = {});

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool marked(int column, int row) const {
        return (rowBits(row)[column / 64] >> (column % 64) & 1u) != 0;
    }
    // A row's marks, a bit a block: column c is bit c % 64 of word c / 64;
    // the bits past the last column are clear.
    const std::uint64_t* rowBits(int row) const {
        return bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
    }
    int wordsPerRow() const { return static_cast<int>(wordsPerRow_); }

private:
    // The columns of the pixels from x = left to x = right in a row.
    void markSpan(int row, double left, double right);

    int width_, height_, columns_, rows_;
    std::size_t wordsPerRow_;
    std::vector<std::uint64_t> bits_;
};
