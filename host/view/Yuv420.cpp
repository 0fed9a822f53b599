#include "Yuv420.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FLYCUE_YUV420_SSE2 1
#endif

namespace {

// BT.601 in the limited range (luma 16 to 235, chroma 16 to 240 round 128),
// each coefficient in 256ths:
//   Y  =  16 + ( 66 R + 129 G +  25 B + 128) / 256
//   Cb = 128 + (-38 R -  74 G + 112 B + 128) / 256
//   Cr = 128 + (112 R -  94 G -  18 B + 128) / 256
// the divisions rounding down. A square's chroma is that of its four
// pixels' mean colour, each channel's mean rounded. Every sum fits 16 bits
// (the luma's unsigned, the chroma's signed), so eight pixels go at once
// where the machine has SSE2, to the same bytes as one at a time.

struct Channels {
    int red, green, blue;
};

Channels channelsOf(const unsigned char* row, int x) {
    std::uint32_t word;
    std::memcpy(&word, row + 4 * static_cast<std::size_t>(x), sizeof word);
    return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
            static_cast<int>(word & 0xff)};
}

unsigned char luma(Channels c) {
    return static_cast<unsigned char>(((66 * c.red + 129 * c.green + 25 * c.blue + 128) >> 8) + 16);
}

unsigned char chromaBlue(Channels c) {
    return static_cast<unsigned char>(((-38 * c.red - 74 * c.green + 112 * c.blue + 128) >> 8) +
                                      128);
}

unsigned char chromaRed(Channels c) {
    return static_cast<unsigned char>(((112 * c.red - 94 * c.green - 18 * c.blue + 128) >> 8) +
                                      128);
}

// The pixels x and x + 1 of two rows, one at a time.
void convertSquare(const unsigned char* top, const unsigned char* bottom, int x,
                   unsigned char* lumaTop, unsigned char* lumaBottom, unsigned char* cb,
                   unsigned char* cr) {
    const Channels p[4] = {channelsOf(top, x), channelsOf(top, x + 1), channelsOf(bottom, x),
                           channelsOf(bottom, x + 1)};
    lumaTop[x] = luma(p[0]);
    lumaTop[x + 1] = luma(p[1]);
    lumaBottom[x] = luma(p[2]);
    lumaBottom[x + 1] = luma(p[3]);
    const Channels mean = {(p[0].red + p[1].red + p[2].red + p[3].red + 2) >> 2,
                           (p[0].green + p[1].green + p[2].green + p[3].green + 2) >> 2,
                           (p[0].blue + p[1].blue + p[2].blue + p[3].blue + 2) >> 2};
    cb[x / 2] = chromaBlue(mean);
    cr[x / 2] = chromaRed(mean);
}

#if defined(FLYCUE_YUV420_SSE2)

// Eight pixels' channels, each in a 16-bit lane.
struct Lanes {
    __m128i red, green, blue;
};

Lanes lanesOf(const unsigned char* pixels) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    const __m128i byte = _mm_set1_epi32(0xff);
    auto channel = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(low, shift), byte),
                               _mm_and_si128(_mm_srli_epi32(high, shift), byte));
    };
    return {channel(16), channel(8), channel(0)};
}

// Eight luma bytes, in the low half.
__m128i lumaLanes(const Lanes& c) {
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(c.red, _mm_set1_epi16(66)),
                                _mm_mullo_epi16(c.green, _mm_set1_epi16(129)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(c.blue, _mm_set1_epi16(25)));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    return _mm_packus_epi16(_mm_add_epi16(sum, _mm_set1_epi16(16)), _mm_setzero_si128());
}

// The rounded means of the squares of two rows' eight pixels: four in the
// low 16-bit lanes and again in the high ones.
__m128i squareMeans(__m128i top, __m128i bottom) {
    const __m128i pairs = _mm_madd_epi16(_mm_add_epi16(top, bottom), _mm_set1_epi16(1));
    const __m128i means = _mm_srli_epi32(_mm_add_epi32(pairs, _mm_set1_epi32(2)), 2);
    return _mm_packs_epi32(means, means);
}

// Four chroma bytes of the means, coefficients in 256ths.
std::uint32_t chromaLanes(const Lanes& mean, short fromRed, short fromGreen, short fromBlue) {
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(mean.red, _mm_set1_epi16(fromRed)),
                                _mm_mullo_epi16(mean.green, _mm_set1_epi16(fromGreen)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(mean.blue, _mm_set1_epi16(fromBlue)));
    sum = _mm_srai_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    const __m128i bytes =
        _mm_packus_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}

// One colour's bytes, for runs of it.
struct Converted {
    std::uint32_t colour = 0;  // the colour's red, green and blue, 0x00RRGGBB
    unsigned char y = 16, cb = 128, cr = 128;
};

constexpr std::uint32_t mixed = 0xffffffff;

// Pixels x to x + 7 of two rows. Most of a frame is its ground: eight
// pixels of one colour in both rows take that colour's bytes, worked out
// once by the same rule, as they would come out of it one by one. Returns
// that colour, or mixed.
std::uint32_t convertEight(const unsigned char* top, const unsigned char* bottom, int x,
                           unsigned char* lumaTop, unsigned char* lumaBottom, unsigned char* cb,
                           unsigned char* cr, Converted& run) {
    const __m128i* t = reinterpret_cast<const __m128i*>(top + 4 * static_cast<std::size_t>(x));
    const __m128i* b = reinterpret_cast<const __m128i*>(bottom + 4 * static_cast<std::size_t>(x));
    const __m128i colours = _mm_set1_epi32(0x00ffffff);
    const __m128i first = _mm_shuffle_epi32(_mm_and_si128(_mm_loadu_si128(t), colours), 0);
    auto same = [&](const __m128i* p) {
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(p), colours), first);
    };
    const __m128i all =
        _mm_and_si128(_mm_and_si128(same(t), same(t + 1)), _mm_and_si128(same(b), same(b + 1)));
    if (_mm_movemask_epi8(all) == 0xffff) {
        const std::uint32_t colour = static_cast<std::uint32_t>(_mm_cvtsi128_si32(first));
        if (colour != run.colour) {
            const Channels c = channelsOf(top, x);
            run = {colour, luma(c), chromaBlue(c), chromaRed(c)};
        }
        std::memset(lumaTop + x, run.y, 8);
        std::memset(lumaBottom + x, run.y, 8);
        std::memset(cb + x / 2, run.cb, 4);
        std::memset(cr + x / 2, run.cr, 4);
        return colour;
    }
    const Lanes upper = lanesOf(top + 4 * static_cast<std::size_t>(x));
    const Lanes lower = lanesOf(bottom + 4 * static_cast<std::size_t>(x));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(lumaTop + x), lumaLanes(upper));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(lumaBottom + x), lumaLanes(lower));
    const Lanes mean = {squareMeans(upper.red, lower.red), squareMeans(upper.green, lower.green),
                        squareMeans(upper.blue, lower.blue)};
    const std::uint32_t blue = chromaLanes(mean, -38, -74, 112);
    const std::uint32_t red = chromaLanes(mean, 112, -94, -18);
    std::memcpy(cb + x / 2, &blue, sizeof blue);
    std::memcpy(cr + x / 2, &red, sizeof red);
    return mixed;
}

#endif

// Two rows of a frame and their places in the planes.
struct RowPair {
    const unsigned char* top;
    const unsigned char* bottom;
    unsigned char* lumaTop;
    unsigned char* lumaBottom;
    unsigned char* cb;
    unsigned char* cr;
    unsigned char* clearTop;  // the rows to lay the ground on, or nullptr
    std::size_t stride;
};

// Converts pixels x0 to x1 of the rows (x0 a multiple of 8), and clears them.
void convertRun(const RowPair& rows, int x0, int x1, std::uint32_t ground) {
    const std::uint32_t groundWord = 0xff000000u | ground;
    int x = x0;
#if defined(FLYCUE_YUV420_SSE2)
    Converted run;
    run.colour = mixed;
    const __m128i groundWords = _mm_set1_epi32(static_cast<int>(groundWord));
    for (; x + 8 <= x1; x += 8) {
        const std::uint32_t colour = convertEight(rows.top, rows.bottom, x, rows.lumaTop,
                                                  rows.lumaBottom, rows.cb, rows.cr, run);
        if (rows.clearTop != nullptr && colour != ground) {
            for (unsigned char* row : {rows.clearTop, rows.clearTop + rows.stride}) {
                auto* at = reinterpret_cast<__m128i*>(row + 4 * static_cast<std::size_t>(x));
                _mm_storeu_si128(at, groundWords);
                _mm_storeu_si128(at + 1, groundWords);
            }
        }
    }
#endif
    for (; x < x1; x += 2) {
        convertSquare(rows.top, rows.bottom, x, rows.lumaTop, rows.lumaBottom, rows.cb, rows.cr);
        if (rows.clearTop != nullptr) {
            for (unsigned char* row : {rows.clearTop, rows.clearTop + rows.stride}) {
                std::memcpy(row + 4 * static_cast<std::size_t>(x), &groundWord, 4);
                std::memcpy(row + 4 * static_cast<std::size_t>(x + 1), &groundWord, 4);
            }
        }
    }
}

// What a run of squares of a row of them needs.
enum class SquareWork {
    convert,  // drawn on: read, converted and cleared
    ground,   // ground now, but perhaps not in out: the ground's bytes laid
    none,     // ground now and in out already
};

SquareWork squareWork(const DrawnArea& drawn, const DrawnArea* held, int column, int row) {
    if (drawn.marked(column, row)) {
        return SquareWork::convert;
    }
    return held == nullptr || held->marked(column, row) ? SquareWork::ground : SquareWork::none;
}

// Converts the frame and, with clear, leaves every pixel of it ground; with
// drawn, takes the squares it leaves unmarked to be ground without reading
// them, and with held, those held leaves unmarked too to be in out already.
void convert(const unsigned char* pixels, int width, int height, std::size_t stride,
             unsigned char* out, unsigned char* clear, std::uint32_t ground, const DrawnArea* drawn,
             const DrawnArea* held) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    unsigned char* lumaPlane = out;
    unsigned char* cbPlane = out + w * h;
    unsigned char* crPlane = cbPlane + (w / 2) * (h / 2);
    const Channels g = {static_cast<int>((ground >> 16) & 0xff),
                        static_cast<int>((ground >> 8) & 0xff), static_cast<int>(ground & 0xff)};
    const unsigned char groundY = luma(g), groundCb = chromaBlue(g), groundCr = chromaRed(g);
    struct Run {
        int x0, x1;
        SquareWork work;
    };
    std::vector<Run> runs;
    for (std::size_t y = 0; y < h; y += 2) {
        const RowPair rows = {pixels + stride * y,
                              pixels + stride * (y + 1),
                              lumaPlane + w * y,
                              lumaPlane + w * (y + 1),
                              cbPlane + (w / 2) * (y / 2),
                              crPlane + (w / 2) * (y / 2),
                              clear != nullptr ? clear + stride * y : nullptr,
                              stride};
        if (drawn == nullptr) {
            convertRun(rows, 0, width, ground);
            continue;
        }
        // The runs of squares alike found once a row of them.
        if (y % DrawnArea::tile == 0) {
            const int row = static_cast<int>(y / DrawnArea::tile);
            runs.clear();
            for (int column = 0; column < drawn->columns();) {
                const SquareWork work = squareWork(*drawn, held, column, row);
                int end = column + 1;
                while (end < drawn->columns() && squareWork(*drawn, held, end, row) == work) {
                    ++end;
                }
                runs.push_back(
                    {column * DrawnArea::tile, std::min(end * DrawnArea::tile, width), work});
                column = end;
            }
        }
        for (const Run& run : runs) {
            if (run.work == SquareWork::convert) {
                convertRun(rows, run.x0, run.x1, ground);
            } else if (run.work == SquareWork::ground) {
                const std::size_t n = static_cast<std::size_t>(run.x1 - run.x0);
                std::memset(rows.lumaTop + run.x0, groundY, n);
                std::memset(rows.lumaBottom + run.x0, groundY, n);
                std::memset(rows.cb + run.x0 / 2, groundCb, n / 2);
                std::memset(rows.cr + run.x0 / 2, groundCr, n / 2);
            }
        }
    }
}

}  // namespace

void xrgbToYuv420(const unsigned char* pixels, int width, int height, std::size_t stride,
                  unsigned char* out) {
    convert(pixels, width, height, stride, out, nullptr, 0, nullptr, nullptr);
}

void xrgbToYuv420Clearing(unsigned char* pixels, int width, int height, std::size_t stride,
                          unsigned char* out, std::uint32_t ground, const DrawnArea* drawn,
                          const DrawnArea* held) {
    convert(pixels, width, height, stride, out, pixels, ground & 0x00ffffffu, drawn, held);
}
