#include "ConsoleNumbers.h"

#include <charconv>
#include <limits>
#include <optional>
#include <system_error>

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// from_chars leaves the value alone when the number is beyond the double
// range either way; atof gives infinity for a huge number and zero for a tiny
// one. Whether the consumed digits sit above or below 1 tells the two apart,
// since only magnitudes near 1e308 or 1e-324 come here.
bool isBeyondTheTop(std::string_view number, bool hex) {
    long long leadingPosition = 0;  // place of the first significant digit
    bool seenPoint = false;
    bool seenSignificant = false;
    std::size_t i = 0;
    char exponentMark = hex ? 'p' : 'e';
    for (; i < number.size(); ++i) {
        char c = number[i];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if ((c | 0x20) == exponentMark) {
            break;
        }
        bool zero = c == '0';
        if (!seenPoint && (seenSignificant || !zero)) {
            ++leadingPosition;
        }
        if (seenPoint && !seenSignificant && zero) {
            --leadingPosition;
        }
        seenSignificant = seenSignificant || !zero;
    }
    long long exponent = 0;
    if (i < number.size()) {
        std::string_view rest = number.substr(i + 1);
        bool negative = !rest.empty() && rest.front() == '-';
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
            rest.remove_prefix(1);
        }
        for (char c : rest) {
            if (c < '0' || c > '9' || exponent > 1'000'000'000) {
                break;
            }
            exponent = exponent * 10 + (c - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    return (hex ? leadingPosition * 4 : leadingPosition) + exponent > 0;
}

// Empty when no number starts here.
std::optional<double> parseUnsignedReal(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    double value = 0.0;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
               (isHexDigit(text[2]) || (text[2] == '.' && text.size() > 3 && isHexDigit(text[3])));
    if (hex) {
        begin += 2;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value,
                                     hex ? std::chars_format::hex : std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        std::string_view consumed(begin, static_cast<std::size_t>(ptr - begin));
        return isBeyondTheTop(consumed, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isConsoleSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

bool isConsoleSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

float parseConsoleReal(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<double> value = parseUnsignedReal(text);
    if (!value) {
        return 0.0f;  // not a number at all, so no sign either
    }
    // Rounded once more, to float: the narrowing the stored value goes through.
    return static_cast<float>(negative ? -*value : *value);
}

std::int32_t parseConsoleInteger(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulated toward the sign's side so the lowest value fits too.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (negative ? -(c - '0') : (c - '0'));
        if (value < lowest) {
            return static_cast<std::int32_t>(lowest);
        }
        if (value > highest) {
            return static_cast<std::int32_t>(highest);
        }
    }
    return static_cast<std::int32_t>(value);
}
