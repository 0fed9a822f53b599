#pragma once

#include <cstddef>
#include <cstdint>

#include "DrawnArea.h"

// The video's frames as the encoder takes them, yuv420p: a plane of luma, a
// byte a pixel, then the two chroma planes (Cb, then Cr) at half the width
// and half the height, each a byte for a square of four pixels. In BT.601's
// limited range, as ffmpeg turns RGB into it by default, so that a frame
// reads as it would if ffmpeg had converted it.

// The bytes of a frame of that size (both even).
constexpr std::size_t yuv420Size(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

// Converts pixels in cairo's RGB24 layout (each a 32-bit word 0x??RRGGBB in
// the machine's order, rows stride bytes apart) into yuv420Size bytes at
// out. Width and height are even. In integers, with 8-bit coefficients:
// within a step of each value the exact formula gives, the same on every
// machine.
void xrgbToYuv420(const unsigned char* pixels, int width, int height, std::size_t stride,
                  unsigned char* out);

// The same, and leaves every pixel the colour ground (0x00RRGGBB), ready for
// the next frame to be drawn over: in the same pass, so that the frame is
// read once and where it is ground already it is not written again. With
// drawn, the blocks it leaves unmarked are taken to be ground unread. With
// held too, the blocks held leaves unmarked are taken to hold the ground's
// bytes in out already (out holds an earlier frame on that ground, and held
// marks where that frame may have been anything else): those that drawn
// leaves unmarked as well are not written. Both of the frame's size.
void xrgbToYuv420Clearing(unsigned char* pixels, int width, int height, std::size_t stride,
                          unsigned char* out, std::uint32_t ground,
                          const DrawnArea* drawn = nullptr, const DrawnArea* held = nullptr);
