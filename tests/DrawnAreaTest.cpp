/*
 * Checks the grid of blocks in which DrawnArea records where a frame has been drawn on. The first
 * test guards against marking too little, comparing random lines with a distance worked out pixel
 * by pixel; the second guards against marking too much, with limits on the number of marked
 * blocks. The others check the bit words behind the marks and the marks made from a frame's line,
 * disc and text shapes. Each area starts unmarked, and marks add up until it is cleared.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "DrawnArea.h"

namespace {

constexpr int blockWidth = DrawnArea::blockWidth, blockHeight = DrawnArea::blockHeight;

// Takes a pixel and finds its block by integer division, so the pixel has to lie inside the frame.
bool markedAt(const DrawnArea& area, int x, int y) {
    return area.marked(x / blockWidth, y / blockHeight);
}

int markedCount(const DrawnArea& area) {
    int n = 0;
    for (int r = 0; r < area.rows(); ++r) {
        for (int c = 0; c < area.columns(); ++c) {
            n += area.marked(c, r) ? 1 : 0;
        }
    }
    return n;
}

// Projects the point onto the line through a and b, then limits t to 0 to 1 so that beyond an end
// the distance is to that end. From (0,0) to (10,0), the point (13,4) has t = 1.3, limited to 1,
// and distance 5. A segment of no length keeps t at 0, which avoids dividing by zero.
double distanceToSegment(double px, double py, FramePoint a, FramePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

TEST(DrawnAreaTest, EveryPixelNearALineLiesInAMarkedBlock) {
    // The promise the video's conversion relies on: a block left unmarked
    // holds no pixel within the margin of any line. Lines of every slope and
    // length, some reaching past the frame's edges as the view's do.
    std::mt19937 random(7);
    // The generator has a fixed seed, so a failing trial number means the same line on each run of
    // a build. Ends may lie up to 20 pixels outside the 200 by 120 frame.
    std::uniform_real_distribution<double> x(-20.0, 220.0), y(-20.0, 140.0), margin(0.5, 6.0);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        DrawnArea area(200, 120);
        const FramePoint a{x(random), y(random)};
        // Every fourth line is level and 3 pixels long, shorter than a block is wide, so it may
        // lie wholly inside one block or cross a single border.
        const FramePoint b =
            trial % 4 == 0 ? FramePoint{a.x + 3.0, a.y} : FramePoint{x(random), y(random)};
        const double m = margin(random);
        area.markLine(a, b, m);
        for (int py = 0; py < 120; ++py) {
            for (int px = 0; px < 200; ++px) {
                // Anywhere in the pixel, its centre within half a diagonal.
                if (distanceToSegment(px + 0.5, py + 0.5, a, b) <= m + 0.71) {
                    ASSERT_TRUE(markedAt(area, px, py)) << px << "," << py;
                }
            }
        }
    }
}

TEST(DrawnAreaTest, OnlyBlocksNearAShapeAreMarked) {
    struct Case {
        const char* note;
        void (*mark)(DrawnArea&);
        int most;  // blocks marked at most
        int least;
    };
    // The limits count blocks of 8 by 2 pixels. The disc's box from 100 to 120 covers columns 12
    // to 15 and rows 50 to 60, both ends included: 4 * 11. The text's box ends at x = 320, one
    // past the last pixel, and is cut to the 40 columns there are.
    const Case cases[] = {
        {"a short line: its blocks and those of the pixels about it",
         [](DrawnArea& a) {
             a.markLine({100, 40}, {104, 41}, 1.0);
         },
         2 * 4, 2},
        {"a level line across the frame: two rows of blocks, and one each side at most",
         [](DrawnArea& a) {
             a.markLine({-10, 40}, {330, 40}, 2.0);
         },
         4 * 40, 2 * 40},
        {"a steep line: a block or two a row",
         [](DrawnArea& a) {
             a.markLine({100, 10}, {110, 170}, 1.0);
         },
         2 * 85, 80},
        {"a line wholly outside the frame",
         [](DrawnArea& a) {
             // Both ends lie beyond the top left corner. Moving them to the nearest edge instead
             // of cutting the line off would mark the corner block.
             a.markLine({-50, -50}, {-20, -60}, 2.0);
         },
         0, 0},
        {"a disc's box", [](DrawnArea& a) { a.markBox(100, 100, 120, 120); }, 4 * 11, 4 * 11},
        {"a text's rows, across the whole frame", [](DrawnArea& a) { a.markBox(0, 20, 320, 30); },
         40 * 6, 40 * 6},
        {"a line that is not finite marks everything",
         [](DrawnArea& a) {
             // An infinite end leaves no slope to follow, so the whole frame is marked: too much
             // is allowed, too little is not.
             a.markLine({0, 0}, {std::numeric_limits<double>::infinity(), 5}, 1.0);
         },
         40 * 90, 40 * 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        DrawnArea area(320, 180);
        // These sizes fix the block at 8 by 2 pixels, on which the limits in the table depend.
        ASSERT_EQ(area.columns(), 40);
        ASSERT_EQ(area.rows(), 90);
        c.mark(area);
        EXPECT_LE(markedCount(area), c.most);
        EXPECT_GE(markedCount(area), c.least);
        area.clear();
        EXPECT_EQ(markedCount(area), 0);
    }
}

TEST(DrawnAreaTest, ARowsMarksAreItsBlocksBitByBit) {
    // What the conversion reads: bit c % 64 of word c / 64 for column c,
    // and nothing past the last column, across the words' edges.
    DrawnArea area(1000, 4);  // 125 columns: two words a row
    ASSERT_EQ(area.wordsPerRow(), 2);
    // Columns 60 to 69 cross from the first word into the second at column 64. The box's ends are
    // inclusive, hence the - 1; y 0 to 1 is row 0 alone.
    area.markBox(60 * blockWidth, 0, 70 * blockWidth - 1, 1);
    // The right end lies far outside the frame, so the marks must stop at column 124, the last.
    area.markBox(120 * blockWidth, 2, 5000, 3);
    for (int row = 0; row < area.rows(); ++row) {
        for (int column = 0; column < area.columns(); ++column) {
            const bool bit = (area.rowBits(row)[column / 64] >> (column % 64) & 1u) != 0;
            ASSERT_EQ(bit, area.marked(column, row)) << column << "," << row;
            ASSERT_EQ(bit, row == 0   ? column >= 60 && column < 70
                           : row == 1 ? column >= 120
                                      : false)
                << column << "," << row;
        }
        // The second word uses 61 bits, for columns 64 to 124; shifting those out leaves the top
        // three, which have to be zero even after markAll.
        EXPECT_EQ(area.rowBits(row)[1] >> (125 - 64), 0u) << "past the last column";
    }
    area.markAll();
    EXPECT_EQ(markedCount(area), 125 * 2);
    EXPECT_EQ(area.rowBits(1)[1] >> (125 - 64), 0u) << "past the last column";
}

TEST(DrawnAreaTest, AFramesShapesMarkTheirLinesDiscsAndText) {
    FrameShapes frame;
    frame.width = 320;
    frame.height = 180;
    frame.add(LinesShape{{{10, 10}, {12, 10}}, {255, 255, 255}, 2.0});
    frame.add(DiscShape{{200, 100}, 5.0, {255, 255, 255}});
    frame.add(TextShape{{16, 170}, 12.0, {255, 255, 255}, TextAnchor::start, "text"});
    DrawnArea area(320, 180);
    area.markShapes(frame);
    EXPECT_TRUE(markedAt(area, 10, 10)) << "the line";
    EXPECT_TRUE(markedAt(area, 200, 100)) << "the disc";
    for (int c = 0; c < area.columns(); ++c) {
        // The text starts at x = 16, yet its row is marked from edge to edge, so the marks do not
        // depend on how wide the text turns out.
        EXPECT_TRUE(area.marked(c, 170 / blockHeight)) << "the text's row, column " << c;
    }
    // A pixel far from all three shapes, which shows that the marks above do not come from marking
    // the whole frame.
    EXPECT_FALSE(markedAt(area, 160, 64)) << "nothing";
}

}  // namespace
