/*
 * Checks the text that values take in a console line: floats, integers, booleans, strings, and
 * quoted text with its escapes and its shortening. Floats are checked twice, first against a table
 * of literal results and then, over several hundred thousand values, against a second
 * implementation written only for this test. Both compare whole texts, so NaN needs no treatment
 * of its own. The tests after them go through formatConsoleLine, appendQuotedText and logLine, the
 * last with a simulated game whose console is read back. In the tables, the guards text says which
 * rule a row holds and is printed when that row fails.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleFormat.h"
#include "Logging.h"
#include "support/FloatBits.h"
#include "support/PluginFixture.h"

namespace {

// One float and the exact text expected for it. The expected text is a literal, so it shares no
// arithmetic with either implementation.
struct FloatCase {
    float value;
    const char* text;
    const char* guards;
};

// Rows come in pairs around each change of notation, so moving a limit by one breaks a row. In the
// padded row, 123456789 is stored as the float 123456792; the shortest digits that read back as it
// are 12345679, and one zero fills the ninth integer place, giving 123456790.0.
const FloatCase floatCases[] = {
    {3.0f, "3.0", "an integral value keeps a point and one zero"},
    {0.1f, "0.1", "the float's own shortest digits, not those widened to double"},
    {12.5f, "12.5", "a fraction as is"},
    {100.0f, "100.0", "trailing zeros of the integer part stay"},
    {12345678.0f, "12345678.0", "eight digits, still fixed"},
    {123456789.0f, "123456790.0", "shortest digits padded with zeros up to the point"},
    {1e15f, "1000000000000000.0", "exponent 15 is the last in fixed notation"},
    {1e16f, "1e+16", "exponent 16 switches to exponent notation"},
    {0.0001f, "0.0001", "exponent -4 is the last in fixed notation"},
    {1.5e-05f, "1.5e-05", "exponent -5 switches, two exponent digits at least"},
    {1e20f, "1e+20", "a single digit has no point"},
    {std::numeric_limits<float>::max(), "3.4028235e+38", "the largest float"},
    {fromBits(0x00000001), "1e-45", "the smallest denormal"},
    {-3.0f, "-3.0", "a negative integral value"},
    {0.5f, "0.5", "a value below 1 begins with a zero"},
    {0.0f, "0.0", "zero"},
    {-0.0f, "-0.0", "negative zero keeps its sign"},
    {57.295776f, "57.295776", "the degrees factor"},
    {std::numeric_limits<float>::infinity(), "inf", "infinity"},
    {-std::numeric_limits<float>::infinity(), "-inf", "negative infinity"},
    {std::numeric_limits<float>::quiet_NaN(), "nan", "NaN"},
    {-std::numeric_limits<float>::quiet_NaN(), "-nan", "NaN with its sign bit set"},
};

TEST(ConsoleFormatTest, FloatsHaveTheConsolePresentation) {
    for (const FloatCase& c : floatCases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(consoleFloat(c.value), c.text);
    }
}

// The presentation spelled out from its rule, the slow way: the float's
// shortest scientific digits, laid out in fixed notation from exponent -4 to
// 15, else as d.ddde±XX.
std::string presentationByItsRule(float value) {
    std::string out;
    // The sign bit is asked for, not value < 0, because that comparison is false for -0.0 and for
    // every NaN. Negating the value here keeps a second minus out of the digits made below.
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    // NaN and infinity have to leave before the scientific form is taken apart: their text has no
    // exponent, so the search for 'e' would find nothing.
    if (std::isnan(value)) {
        return out + "nan";
    }
    if (std::isinf(value)) {
        return out + "inf";
    }
    // Both zeros end here; -0.0 already has its minus in out and gives "-0.0".
    if (value == 0.0f) {
        return out + "0.0";
    }
    // A float's shortest scientific form has at most nine digits, a point and a four-character
    // exponent, so 64 bytes are plenty and the error code is not read.
    char buffer[64];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    // std::to_chars writes no terminating NUL, so the string is bounded by the returned end.
    std::string scientific(buffer, end);
    std::size_t e = scientific.find('e');
    // The digits without their point: "1.5e-05" has its e at index 3 and gives "15"; "1e+20" has
    // it at index 1, so there is no point to skip and the result is "1".
    std::string digits = scientific.substr(0, 1) + (e > 1 ? scientific.substr(2, e - 2) : "");
    // std::stoi accepts the sign and leading zeros: "+16" gives 16, "-05" gives -5.
    int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent < -4 || exponent > 15) {
        // The exponent is padded to two digits by hand, its sign written separately: -5 becomes
        // "e-05", 16 becomes "e+16". The point appears only when a second digit follows it.
        std::string magnitude = std::to_string(std::abs(exponent));
        return out + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
               (exponent < 0 ? "-" : "+") + (magnitude.size() < 2 ? "0" : "") + magnitude;
    }
    // For 0.0001 the exponent is -4 and the digits are "1", so three zeros go between the point
    // and the digit.
    if (exponent < 0) {
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // Exponent 0 already means one digit before the point. For 12.5 the exponent is 1, so two of
    // the digits "125" belong to the integer part.
    std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    // With no digits left for the fraction, zeros fill the integer part and ".0" is added: 100.0
    // has the digits "1" and exponent 2, so two zeros follow.
    if (digits.size() <= integerDigits) {
        return out + digits + std::string(integerDigits - digits.size(), '0') + ".0";
    }
    return out + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

TEST(ConsoleFormatTest, EveryFloatTriedHasThePresentationOfItsRule) {
    // The counter below is 64 bits wide so that it can pass 0xFFFFFFFF and end the loop; a 32-bit
    // one would wrap round. The step of 8191 is odd, so the low bits of the pattern vary too, and
    // it yields some 524,000 values.
    std::vector<float> tried;
    // Bit patterns across the whole range, both signs, NaNs and all.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 8191) {
        tried.push_back(fromBits(static_cast<std::uint32_t>(bits)));
    }
    // Around the edges of the quick path and of the notations: a few
    // thousand floats on each side.
    for (float edge : {0.0001f, 0.001f, 1.0f, 1e7f, 16777216.0f, 1e15f, 1e16f, 1e-5f}) {
        // Neighbouring bit patterns of one sign are neighbouring floats, so counting in bits
        // visits each float beside the edge without a gap. Every edge lies more than 3000 patterns
        // above zero, so the subtraction cannot wrap.
        std::uint32_t middle = bitsOf(edge);
        for (std::uint32_t bits = middle - 3000; bits != middle + 3000; ++bits) {
            tried.push_back(fromBits(bits));
            tried.push_back(-fromBits(bits));
        }
    }
    // Every integer near the end of seven digits, where an exact integer
    // stops being its shortest digits.
    for (int integer = 9999000; integer <= 10001000; ++integer) {
        // These integers lie below 2^24 (16777216), so the conversion to float is exact.
        tried.push_back(static_cast<float>(integer));
    }
    std::size_t wrong = 0;
    for (float value : tried) {
        std::string expected = presentationByItsRule(value);
        // The count goes up only on a mismatch, since && stops at an equal text. Only the first
        // ten are reported one by one; the check after the loop gives the total, so a broad
        // failure stays readable.
        if (consoleFloat(value) != expected && ++wrong <= 10) {
            ADD_FAILURE() << "bits " << std::hex << bitsOf(value) << ": " << consoleFloat(value)
                          << ", not " << expected;
        }
        // The array has exactly the size promised to callers, so a text that fills it to the last
        // byte still passes.
        char text[consoleFloatMaxBytes];
        char* end = writeConsoleFloat(text, value);
        EXPECT_LE(static_cast<std::size_t>(end - text), consoleFloatMaxBytes);
    }
    EXPECT_EQ(wrong, 0u) << "of " << tried.size();
}

// The integers are the ends of their types. The smallest 32-bit one is spelled -2147483647 - 1
// because 2147483648 alone does not fit an int.
TEST(ConsoleFormatTest, EveryKindOfValueInOneLine) {
    EXPECT_EQ(formatConsoleLine("Activated: {}", false), "Activated: false");
    EXPECT_EQ(formatConsoleLine("Activated: {}", true), "Activated: true");
    EXPECT_EQ(formatConsoleLine("Animation frames: {}", std::uint64_t{18446744073709551615u}),
              "Animation frames: 18446744073709551615");
    EXPECT_EQ(
        formatConsoleLine("Pitch={}, Yaw={}", std::int32_t{-2147483647 - 1}, std::int32_t{70000}),
        "Pitch=-2147483648, Yaw=70000");
    EXPECT_EQ(formatConsoleLine("X={}, Y={}", 100.0f, -0.0f), "X=100.0, Y=-0.0");
    // Braces inside an argument are plain text: only the format string is searched for
    // placeholders.
    EXPECT_EQ(formatConsoleLine("Error: {}", std::string("a {} b")), "Error: a {} b");
}

TEST(ConsoleFormatTest, QuotedTextShowsItsControlCharactersEscaped) {
    struct Case {
        // A std::string, since one case has a NUL byte in its middle and a char pointer would end
        // there.
        std::string text;
        const char* shown;
        const char* guards;
    };
    const Case cases[] = {
        {"shot.json", "shot.json", "plain text as is"},
        {"a\nb", "a\\nb", "a line feed would end the line"},
        {"a\r\nb", "a\\r\\nb", "so would carriage return and line feed"},
        {"\t\b\f", "\\t\\b\\f", "the other short escapes"},
        {std::string("a\0b", 3), "a\\u0000b", "a NUL byte"},
        {"\x1b[2J", "\\u001b[2J", "an escape sequence a terminal would act on"},
        {"\x7f\x1f", "\\u007f\\u001f", "DEL and the last control character"},
        {"C:\\data\\flycue\\shot.json", "C:\\data\\flycue\\shot.json",
         "backslashes stay: a Windows path reads as typed"},
        {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \\xff",
         "characters above U+009F stay, a byte of no UTF-8 is escaped"},
        {"a\xC2\x85"
         "b",
         "a\\u0085b", "NEL, a C1 control a terminal takes for a line end"},
        {"\xC2\x9B"
         "2J",
         "\\u009b2J", "CSI, the C1 control that starts a terminal command"},
        {"\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009f\xC2\xA0",
         "the first and last C1 controls; U+00A0 after them is no control"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         "a\\u2028b\\u2029c", "the line and paragraph separators end a line in some viewers"},
        {"\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA",
         "their neighbours are plain characters"},
        {"\x85\x9B"
         "2J",
         "\\x85\\x9b2J",
         "lone bytes 0x85 and 0x9B, NEL and the 8-bit CSI a terminal would act on, are no UTF-8 "
         "character: escaped"},
        {"\xC2", "\\xc2", "a character cut short by the end: its byte escaped"},
        {"\xE2\x80"
         "x",
         "\\xe2\\x80x",
         "cut short by a byte that cannot follow: each byte escaped, the rest stays"},
        {"\xC0\xAF\xE0\x80\xAF", "\\xc0\\xaf\\xe0\\x80\\xaf", "overlong forms of '/'"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80", "an encoded surrogate"},
        {"\xF4\x90\x80\x80\xF0\x9F\x98\x80", "\\xf4\\x90\\x80\\x80\xF0\x9F\x98\x80",
         "beyond U+10FFFF escaped; U+1F600, four bytes, stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // The ": x" after the quoted text shows that formatting goes on normally behind it.
        EXPECT_EQ(formatConsoleLine("Error: {}: x", QuotedText{c.text}),
                  std::string("Error: ") + c.shown + ": x");
    }
}

// A quoted text takes at most 400 bytes of a line: beyond that, its first
// 300 and its last 100 bytes of line, whole characters only, and how many
// bytes of the text are left out between them.
TEST(ConsoleFormatTest, LongQuotedTextIsCutInItsMiddle) {
    auto shown = [](const std::string& text) {
        std::string out;
        appendQuotedText(out, text);
        return out;
    };
    // Head and tail have exactly the lengths that are kept, so one more byte between them is the
    // smallest text that gets cut.
    const std::string head(300, 'h');
    const std::string tail(100, 't');
    struct Case {
        std::string text;
        std::string shown;
        const char* guards;
    };
    // In the row with two-byte characters the text has 299 + 2 + 200 + 2 + 99 = 602 bytes. Taking
    // either character would make 301 or 101 bytes, so 299 and 99 are kept and 204 left out.
    const Case cases[] = {
        {std::string(400, 'x'), std::string(400, 'x'), "400 bytes fit whole"},
        {head + "m" + tail, head + "... (1 bytes left out) ..." + tail, "401 bytes do not"},
        {head + std::string(50'000'000, 'm') + tail,
         head + "... (50000000 bytes left out) ..." + tail,
         "a member name of 50 MB gives a line as short as any"},
        {std::string(299, 'h') + "\xC3\xA9" + std::string(200, 'm') + "\xC3\xA9" +
             std::string(99, 't'),
         std::string(299, 'h') + "... (204 bytes left out) ..." + std::string(99, 't'),
         "no character is split: the head stops before one that would pass 300, the tail "
         "starts after one that would pass 100"},
        {std::string(49, 'h') + std::string(300, '\n') + tail,
         std::string(49, 'h') +
             [] {
                 std::string escaped;
                 // After 49 plain bytes, 125 line feeds at two bytes each reach 299, and one more
                 // would make 301. The number left out counts bytes of the text, not of the line:
                 // 300 - 125 = 175.
                 for (int i = 0; i < 125; ++i) {
                     escaped += "\\n";
                 }
                 return escaped;
             }() +
             "... (175 bytes left out) ..." + tail,
         "escapes count as the bytes they take in the line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_EQ(shown(c.text), c.shown);
    }
}

TEST(ConsoleFormatTest, LogLineWritesOneConsoleLine) {
    PluginFixture fixture;
    logLine("Loaded {} frames", std::size_t{3});
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(fixture.game.consoleLines().size(), 1u);
    EXPECT_EQ(fixture.game.consoleLines()[0], "Loaded 3 frames");
}

}  // namespace
