/*
 * Runs one table of byte strings through utf8CharacterAt, from the first and last characters of
 * each length to the malformed forms, and compares the length and code point that come back.
 */
#include <string>

#include <gtest/gtest.h>

#include "Utf8.h"

// The one reading of UTF-8 that the console's quoting and the pictures' text
// share: each well-formed character with its code point, and nothing for
// each form that is not one.
namespace {

TEST(Utf8Test, ReadsTheShortestFormsOnly) {
    struct Case {
        std::string text;
        std::size_t at;
        // Zero means that no well-formed character starts at the offset. NUL also has code 0, so
        // only the length tells it from a refusal.
        std::size_t length;
        char32_t code;
        const char* guards;
    };
    // The NUL row gives its length explicitly, since a string made from the bare literal would
    // stop at the NUL and be empty. The row read at offset 1 gets 0xE9 from C3 A9: the low five
    // bits of C3 give 3, shifted left by six that is 0xC0, and the low six bits of A9 add 0x29.
    const Case cases[] = {
        {"a", 0, 1, U'a', "ASCII is a character of its own"},
        {std::string("\0", 1), 0, 1, 0, "so is NUL"},
        {"\xC2\x80", 0, 2, 0x80, "the first two-byte character"},
        {"\xDF\xBF", 0, 2, 0x7FF, "the last"},
        {"\xE0\xA0\x80", 0, 3, 0x800, "the first three-byte character"},
        {"\xED\x9F\xBF", 0, 3, 0xD7FF, "the last before the surrogates"},
        {"\xEE\x80\x80", 0, 3, 0xE000, "the first after them"},
        {"\xEF\xBF\xBF", 0, 3, 0xFFFF, "U+FFFF is a code point"},
        {"\xF0\x90\x80\x80", 0, 4, 0x10000, "the first four-byte character"},
        {"\xF4\x8F\xBF\xBF", 0, 4, 0x10FFFF, "the last code point"},
        {"x\xC3\xA9y", 1, 2, 0xE9, "read where asked"},
        {"\x80", 0, 0, 0, "a continuation byte starts nothing"},
        {"\x9B", 0, 0, 0, "nor does 0x9B alone, the 8-bit CSI"},
        {"\xC0\x80", 0, 0, 0, "C0 only ever starts an overlong form"},
        {"\xC1\xBF", 0, 0, 0, "so does C1"},
        {"\xE0\x9F\xBF", 0, 0, 0, "an overlong three-byte form"},
        {"\xF0\x8F\xBF\xBF", 0, 0, 0, "an overlong four-byte form"},
        {"\xED\xA0\x80", 0, 0, 0, "a surrogate"},
        {"\xF4\x90\x80\x80", 0, 0, 0, "beyond U+10FFFF"},
        {"\xF5\x80\x80\x80", 0, 0, 0, "F5 starts nothing"},
        {"\xFF", 0, 0, 0, "nor does FF"},
        {"\xE2\x82", 0, 0, 0, "cut short by the end"},
        {"\xE2\x82x", 0, 0, 0, "cut short by a byte that cannot follow"},
        {"\xC3\xC3\xA9", 0, 0, 0, "a lead byte cannot follow a lead byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        Utf8Character character = utf8CharacterAt(c.text, c.at);
        EXPECT_EQ(character.length, c.length);
        // A refused form has no code point to compare, so the 0 in those rows is a filler.
        if (c.length != 0) {
            EXPECT_EQ(character.code, c.code);
        }
    }
}

}  // namespace
