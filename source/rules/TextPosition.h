#pragma once

#include <cstddef>
#include <cstdint>

// Where a byte of a text is, as someone editing it looks for it: lines from
// 1 (a line ends at LF, CR LF or a lone CR), columns from 1 in characters
// (the bytes of one UTF-8 character make one column).
struct TextPosition {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    bool afterCarriageReturn = false;  // an LF next ends no line of its own

    // Moves past the bytes: to the position of the byte after them.
    void advance(const unsigned char* bytes, std::size_t count);
};
