#include "Yuv420.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

// One colour's bytes, for blocks of it: the last such colour met, kept from
// block to block (most often the ground).
struct Converted {
    std::uint32_t colour = 0;  // the colour's red, green and blue, 0x00RRGGBB
    unsigned char y = 16, cb = 128, cr = 128;
};

constexpr std::uint32_t mixed = 0xffffffff;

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
void convertRun(const RowPair& rows, int x0, int x1, std::uint32_t ground, Converted& run) {
    const std::uint32_t groundWord = 0xff000000u | ground;
    int x = x0;
#if defined(FLYCUE_YUV420_SSE2)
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
#else
    (void)run;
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

// n bytes of one value, for runs of a few blocks: four at a time, where a
// call of memset would cost more than the bytes.
void fillGround(unsigned char* at, unsigned char value, int n) {
    const std::uint32_t four = 0x01010101u * value;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::memcpy(at + i, &four, 4);
    }
    for (; i < n; ++i) {
        at[i] = value;
    }
}

// Calls visit(first, end) for each run of set bits of a word of a row's
// marks, as columns: first included, end not.
template <class Visit>
void forEachRun(std::uint64_t bits, int word, Visit&& visit) {
    while (bits != 0) {
        const int first = std::countr_zero(bits);
        const int length = std::countr_one(bits >> first);
        visit(64 * word + first, 64 * word + first + length);
        bits = length + first >= 64 ? 0 : bits & (~std::uint64_t{0} << (first + length));
    }
}

// Converts the frame and, with clear, leaves every pixel of it ground; with
// drawn, takes the blocks it leaves unmarked to be ground without reading
// them, and with held, those held leaves unmarked too to be in out already.
void convert(const unsigned char* pixels, int width, int height, std::size_t stride,
             unsigned char* out, unsigned char* clear, std::uint32_t ground, const DrawnArea* drawn,
             const DrawnArea* held) {
    static_assert(DrawnArea::blockWidth == 8 && DrawnArea::blockHeight == 2,
                  "a block is what the conversion takes at once");
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    unsigned char* lumaPlane = out;
    unsigned char* cbPlane = out + w * h;
    unsigned char* crPlane = cbPlane + (w / 2) * (h / 2);
    const Channels g = {static_cast<int>((ground >> 16) & 0xff),
                        static_cast<int>((ground >> 8) & 0xff), static_cast<int>(ground & 0xff)};
    const unsigned char groundY = luma(g), groundCb = chromaBlue(g), groundCr = chromaRed(g);
    Converted run{ground, groundY, groundCb, groundCr};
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
            convertRun(rows, 0, width, ground, run);
            continue;
        }
        const int row = static_cast<int>(y / 2);
        const std::uint64_t* drawnBits = drawn->rowBits(row);
        const std::uint64_t* heldBits = held != nullptr ? held->rowBits(row) : nullptr;
        auto xOf = [width](int column) { return std::min(column * DrawnArea::blockWidth, width); };
        for (int word = 0; word < drawn->wordsPerRow(); ++word) {
            forEachRun(drawnBits[word], word, [&](int first, int end) {
                convertRun(rows, xOf(first), xOf(end), ground, run);
            });
            // Ground now; perhaps not in out.
            const int columnsHere = std::min(drawn->columns() - 64 * word, 64);
            const std::uint64_t inRow =
                columnsHere == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << columnsHere) - 1;
            const std::uint64_t mayDiffer = heldBits != nullptr ? heldBits[word] : inRow;
            forEachRun(mayDiffer & ~drawnBits[word] & inRow, word, [&](int first, int end) {
                const int x0 = xOf(first), x1 = xOf(end);
                fillGround(rows.lumaTop + x0, groundY, x1 - x0);
                fillGround(rows.lumaBottom + x0, groundY, x1 - x0);
                fillGround(rows.cb + x0 / 2, groundCb, (x1 - x0) / 2);
                fillGround(rows.cr + x0 / 2, groundCr, (x1 - x0) / 2);
            });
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
