#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "DrawnArea.h"
#include "ViewLook.h"
#include "Yuv420.h"

namespace {

std::size_t index(int n) {
    return static_cast<std::size_t>(n);
}

// BT.601's limited range, exactly.
struct Exact {
    double y, cb, cr;
};
Exact exact(double r, double g, double b) {
    return {16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0,
            128.0 + 224.0 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0,
            128.0 + 224.0 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0};
}

// Pixels in cairo's RGB24 layout, rows stride bytes apart, the unused byte
// of each and the rows' padding filled with junk that must not count.
struct Image {
    int width, height;
    std::size_t stride;
    std::vector<unsigned char> bytes;

    Image(int w, int h, std::size_t padding = 0)
        : width(w),
          height(h),
          stride(4 * static_cast<std::size_t>(w) + padding),
          bytes(stride * index(h), 0xa5) {}
    void set(int x, int y, Rgb c) {
        const std::uint32_t word =
            0x5a000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
        std::memcpy(bytes.data() + stride * index(y) + 4 * index(x), &word, 4);
    }
    Rgb at(int x, int y) const {
        std::uint32_t word;
        std::memcpy(&word, bytes.data() + stride * index(y) + 4 * index(x), 4);
        return {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                static_cast<unsigned char>(word)};
    }
    std::vector<unsigned char> converted() const {
        std::vector<unsigned char> out(yuv420Size(width, height));
        xrgbToYuv420(bytes.data(), width, height, stride, out.data());
        return out;
    }
};

// Every byte of the conversion against the exact values: each luma against
// its pixel's, each chroma against its square's mean colour.
void expectWithinAStep(const Image& image, const std::vector<unsigned char>& out) {
    const int w = image.width, h = image.height;
    const unsigned char* cb = out.data() + index(w) * index(h);
    const unsigned char* cr = cb + index(w / 2) * index(h / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c = image.at(x, y);
            ASSERT_NEAR(out[index(y) * index(w) + index(x)], exact(c.red, c.green, c.blue).y, 1.0)
                << "luma at " << x << "," << y;
        }
    }
    for (int y = 0; y < h; y += 2) {
        for (int x = 0; x < w; x += 2) {
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                Rgb c = image.at(x + k % 2, y + k / 2);
                r += c.red / 4.0;
                g += c.green / 4.0;
                b += c.blue / 4.0;
            }
            const std::size_t at = index(y / 2) * index(w / 2) + index(x / 2);
            ASSERT_NEAR(cb[at], exact(r, g, b).cb, 1.0) << "Cb of the square at " << x << "," << y;
            ASSERT_NEAR(cr[at], exact(r, g, b).cr, 1.0) << "Cr of the square at " << x << "," << y;
        }
    }
}

TEST(Yuv420Test, OneColourIsWithinAStepOfBt601AndItsEndsExact) {
    struct Case {
        const char* note;
        Rgb colour;
        int y, cb, cr;  // the bytes exactly, where they are fixed (-1: any)
    };
    const Case cases[] = {
        {"black is the range's foot", {0, 0, 0}, 16, 128, 128},
        {"white its top, without colour", {255, 255, 255}, 235, 128, 128},
        {"pure blue: Cb at its top", {0, 0, 255}, -1, 240, -1},
        {"pure red: Cr at its top", {255, 0, 0}, -1, -1, 240},
        {"pure green", {0, 255, 0}, -1, -1, -1},
        {"the view's ground, the most of every frame", viewGround, 48, 134, 124},
        {"the field's green", viewLook(ArenaStyle::field).colour, -1, -1, -1},
        {"the orange goal", viewLook(ArenaStyle::orangeGoal).colour, -1, -1, -1},
        {"the horizon's pale yellow", viewHorizon.colour, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // 26 wide: eight-pixel runs and a tail of two.
        Image image(26, 4, 12);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.set(x, y, c.colour);
            }
        }
        std::vector<unsigned char> out = image.converted();
        expectWithinAStep(image, out);
        const std::size_t lumaSize = 26 * 4, chromaSize = 13 * 2;
        for (std::size_t i = 0; i < out.size(); ++i) {
            int want = i < lumaSize ? c.y : i < lumaSize + chromaSize ? c.cb : c.cr;
            ASSERT_EQ(out[i], out[i < lumaSize                ? 0
                                  : i < lumaSize + chromaSize ? lumaSize
                                                              : lumaSize + chromaSize])
                << "byte " << i << ": one colour, one value a plane";
            if (want >= 0) {
                ASSERT_EQ(out[i], want) << "byte " << i;
            }
        }
    }
}

TEST(Yuv420Test, MixedPixelsAreWithinAStepWhereverTheyLie) {
    // Random colours, runs of one colour broken by a pixel or a row, thin
    // lines' blends: in the eight-pixel runs and in the tail alike.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int width : {2, 10, 40, 1280}) {
        SCOPED_TRACE(width);
        Image image(width, 8, 4);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < width; ++x) {
                Rgb c = viewGround;
                if (y == 3 || x % 9 == 4 || (x / 8 + y) % 5 == 0) {
                    c = {static_cast<unsigned char>(byte(random)),
                         static_cast<unsigned char>(byte(random)),
                         static_cast<unsigned char>(byte(random))};
                }
                image.set(x, y, c);
            }
        }
        expectWithinAStep(image, image.converted());
    }
}

TEST(Yuv420Test, ASquareGivesTheSameBytesInARunAndInTheTail) {
    // The same two rows of ten pixels twice over: columns 0 to 7 go eight at
    // a time, 8 and 9 one at a time; a square repeated at columns 0 and 8
    // must come out the same.
    Image image(10, 2);
    const Rgb colours[4] = {{200, 30, 90}, {10, 250, 128}, {77, 77, 200}, {255, 255, 0}};
    for (int x = 0; x < 10; ++x) {
        image.set(x, 0, colours[x % 2]);
        image.set(x, 1, colours[2 + x % 2]);
    }
    std::vector<unsigned char> out = image.converted();
    EXPECT_EQ(out[0], out[8]);
    EXPECT_EQ(out[1], out[9]);
    EXPECT_EQ(out[10], out[18]);
    EXPECT_EQ(out[11], out[19]);
    EXPECT_EQ(out[20], out[24]) << "Cb";
    EXPECT_EQ(out[25], out[29]) << "Cr";
}

TEST(Yuv420Test, ClearingConvertsAlikeAndLeavesTheGround) {
    // Runs of the ground (left alone), runs of another colour and mixed
    // runs (laid over), and a tail, over padded rows.
    Image image(26, 4, 8);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.set(x, y,
                      x < 8    ? viewGround
                      : x < 16 ? Rgb{9, 99, 199}
                               : Rgb{7, 7, (unsigned char)(x * y)});
        }
    }
    const std::vector<unsigned char> plain = image.converted();
    std::vector<unsigned char> out(plain.size());
    const std::uint32_t ground = (std::uint32_t{viewGround.red} << 16) |
                                 (std::uint32_t{viewGround.green} << 8) | viewGround.blue;
    Image cleared = image;
    xrgbToYuv420Clearing(cleared.bytes.data(), 26, 4, cleared.stride, out.data(), ground);
    EXPECT_TRUE(out == plain) << "the same conversion";
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            ASSERT_EQ(cleared.at(x, y), viewGround) << x << "," << y;
        }
        // The rows' padding is not the image's.
        ASSERT_EQ(cleared.bytes[cleared.stride * index(y + 1) - 1], 0xa5);
    }
}

TEST(Yuv420Test, AnEarlierFramesBytesAreWrittenOnlyWhereTheyMayDiffer) {
    // Blocks of eight pixels of two rows: drawn ones are converted and
    // cleared, ones only the earlier frame held get the ground's bytes, and
    // the rest of out is left as it was (ground already, as its frame had).
    const int width = 32, height = 4;  // four blocks a row, two rows of them
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set(x, y, x < 8 && y < 2 ? Rgb{200, 10, 10} : viewGround);
        }
    }
    DrawnArea drawn(width, height), held(width, height);
    drawn.markBox(0, 0, 7, 1);  // block 0 of row 0: drawn now
    held.markBox(0, 0, 7, 1);   // ... and before
    held.markBox(8, 2, 15, 3);  // block 1 of row 1: drawn before only
    const std::vector<unsigned char> plain = image.converted();
    const unsigned char untouched = 0x77;
    std::vector<unsigned char> out(plain.size(), untouched);
    const std::uint32_t ground = (std::uint32_t{viewGround.red} << 16) |
                                 (std::uint32_t{viewGround.green} << 8) | viewGround.blue;
    xrgbToYuv420Clearing(image.bytes.data(), width, height, image.stride, out.data(), ground,
                         &drawn, &held);
    const std::size_t lumaSize = index(width * height), chromaSize = lumaSize / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const int block = x / 8 + 4 * (y / 2);
            const std::size_t at = index(y * width + x);
            const std::size_t chroma = index((y / 2) * (width / 2) + x / 2);
            if (block == 0 || block == 5) {
                EXPECT_EQ(out[at], plain[at]) << "luma";
                EXPECT_EQ(out[lumaSize + chroma], plain[lumaSize + chroma]) << "Cb";
                EXPECT_EQ(out[lumaSize + chromaSize + chroma],
                          plain[lumaSize + chromaSize + chroma])
                    << "Cr";
            } else {
                EXPECT_EQ(out[at], untouched) << "luma";
                EXPECT_EQ(out[lumaSize + chroma], untouched) << "Cb";
                EXPECT_EQ(out[lumaSize + chromaSize + chroma], untouched) << "Cr";
            }
            EXPECT_EQ(image.at(x, y), viewGround) << "cleared";
        }
    }
}

}  // namespace
