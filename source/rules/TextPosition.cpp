#include "TextPosition.h"

#include <cstring>

namespace {

bool endsLine(unsigned char byte) {
    return byte == '\n' || byte == '\r';
}

// How often the byte occurs, found with the C library's search, which goes
// through a buffer far faster than a loop of ours would.
std::uint64_t occurrences(const unsigned char* bytes, std::size_t count, unsigned char byte) {
    std::uint64_t found = 0;
    const unsigned char* end = bytes + count;
    for (const void* at = std::memchr(bytes, byte, count); at != nullptr;) {
        ++found;
        const unsigned char* next = static_cast<const unsigned char*>(at) + 1;
        at = std::memchr(next, byte, static_cast<std::size_t>(end - next));
    }
    return found;
}

}  // namespace

void TextPosition::advance(const unsigned char* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    // Each LF ends a line, and each CR but one just before an LF.
    std::uint64_t ends = occurrences(bytes, count, '\n');
    if (std::memchr(bytes, '\r', count) != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            bool pairsWithFeed = i + 1 < count ? bytes[i + 1] == '\n' : false;
            ends += bytes[i] == '\r' && !pairsWithFeed;
        }
    }
    if (afterCarriageReturn && bytes[0] == '\n') {
        --ends;  // counted with the CR before these bytes
    }
    line += ends;
    // Columns are characters: every byte but a UTF-8 continuation byte.
    std::size_t lineStart = count;
    while (lineStart > 0 && !endsLine(bytes[lineStart - 1])) {
        --lineStart;
    }
    std::uint64_t characters = 0;
    for (std::size_t i = lineStart; i < count; ++i) {
        characters += (bytes[i] & 0xC0u) != 0x80u;
    }
    column = lineStart == 0 ? column + characters : 1 + characters;
    afterCarriageReturn = bytes[count - 1] == '\r';
}
