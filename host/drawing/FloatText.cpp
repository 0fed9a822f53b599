/*
 * Formats a float with std::to_chars, which writes no terminator, so the returned end bounds the
 * string.
 */
#include "FloatText.h"

#include <charconv>

std::string shortestFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}
