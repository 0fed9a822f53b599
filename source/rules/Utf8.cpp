/*
 * Decodes one UTF-8 character: the lead byte sets the length, its own payload bits and the range
 * of the second byte, and a loop then adds six bits per following byte.
 */
#include "Utf8.h"

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) {
    // Past the end this gives NUL, which lies below every allowed range, so a cut-off sequence
    // fails the check in the loop.
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(at + i < text.size() ? text[at + i] : '\0');
    };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(i);
        if (next < low || next > high) {
            return {0, 0};
        }
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = code << 6 | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {length, code};
}
