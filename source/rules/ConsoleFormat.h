#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

// How values appear on the console. Booleans, integers and texts are written
// as {fmt} writes them; floats get the shortest digits that read back as the
// same float, and an integral value keeps its ".0" (100.0, -0.0), which
// {fmt} 9 would drop.

struct ConsoleFloat {
    float value;
};

// The most bytes a float's console presentation takes ("-1.17549435e-38",
// "-1000000000000000.0"), and more.
inline constexpr std::size_t consoleFloatMaxBytes = 32;

// Writes the console presentation of a float at out, which has room for
// consoleFloatMaxBytes; returns the end of what it wrote. For writers of
// many numbers (the capture file): nothing is allocated, and the common
// case is inline.
char* writeRareConsoleFloat(char* out, float value);
inline char* writeConsoleFloat(char* out, float value) {
    // Most values a program shows lie from 0.0001 up to 2^24: their decimal
    // exponent is from -4 to 7, so they are shown in fixed notation, and the
    // shortest fixed text that reads back as the float has their shortest
    // digits (an integer below 2^24 is exact, which are its shortest), to
    // which an integer adds ".0".
    float magnitude = value < 0.0f ? -value : value;
    if (!(magnitude >= 0.0001f && magnitude < 16777216.0f)) {
        return writeRareConsoleFloat(out, value);
    }
    char* end =
        std::to_chars(out, out + consoleFloatMaxBytes - 2, value, std::chars_format::fixed).ptr;
    if (value == static_cast<float>(static_cast<std::int32_t>(value))) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}
// Appends the console presentation of a float.
void appendConsoleFloat(std::string& out, float value);
std::string consoleFloat(float value);

inline ConsoleFloat consoleValue(float value) {
    return {value};
}

template <typename T>
requires(!std::same_as<std::remove_cvref_t<T>, float>) inline T&& consoleValue(T&& value) {
    return std::forward<T>(value);
}

template <typename T>
using ConsoleValue = std::remove_cvref_t<decltype(consoleValue(std::declval<T>()))>;

template <>
struct fmt::formatter<ConsoleFloat> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <typename FormatContext>
    auto format(ConsoleFloat f, FormatContext& ctx) const {
        char text[consoleFloatMaxBytes];
        return std::copy(text, writeConsoleFloat(text, f.value), ctx.out());
    }
};

// A text quoted from a file, the console or the command line, the one way
// every program shows text that came from outside: its control characters
// escaped (\n, \r, \t, \b, \f, and \u0000 style for the others, DEL, the
// C1 controls U+0080 to U+009F and the separators U+2028 and U+2029), and
// each byte that is no UTF-8 as \x9b style, so that it cannot end the line
// it is in, or put a character into it that a console or a terminal would
// act on. Backslashes stay as they are: a Windows path reads as typed. A text that would take more
// than 400 bytes of the line shows its first 300 and its last 100 at most, with
// "... (N bytes left out) ..." between them.
struct QuotedText {
    std::string_view text;
};

void appendQuotedText(std::string& out, std::string_view text);

template <>
struct fmt::formatter<QuotedText> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <typename FormatContext>
    auto format(QuotedText quoted, FormatContext& ctx) const {
        std::string text;
        appendQuotedText(text, quoted.text);
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};

// Fills a checked format with the values as the console shows them. They
// arrive as references, so a float's presentation (a temporary of the
// caller's) reaches make_format_args as an lvalue: {fmt} 10 and later take
// nothing else, {fmt} 9 takes either.
template <typename... Values>
std::string formatConsoleValues(fmt::string_view format, const Values&... values) {
    return fmt::vformat(format, fmt::make_format_args(values...));
}

// Formats one console line.
template <typename... Args>
std::string formatConsoleLine(fmt::format_string<ConsoleValue<Args>...> format, Args&&... args) {
    return formatConsoleValues(format, consoleValue(args)...);
}
