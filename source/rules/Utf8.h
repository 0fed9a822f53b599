#pragma once

#include <cstddef>
#include <string_view>

// The one reading of UTF-8 that every part of the project shares: the
// console's quoting, the pictures' text.
struct Utf8Character {
    std::size_t length;  // bytes; 0 when no well-formed character starts there
    char32_t code;       // the code point, when length is not 0
};

// The character that starts at text[at] (at < text.size()). A byte below 0x80
// is a character of its own. Anything else must be the shortest form of a
// code point up to U+10FFFF that is no surrogate, each lead byte allowing its
// own range for the byte after it; a byte that starts no character, a
// sequence cut short by the end or by a byte that cannot follow, an overlong
// form and an encoded surrogate are no character (length 0).
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at);
