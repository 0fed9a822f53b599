#pragma once

#include <cstdint>
#include <string_view>

// Numbers typed on the console are read leniently: the longest numeric prefix
// counts, and text that is no number gives 0, never an error.

// The console's white space, as the C locale has it: what separates the words
// of a line and what a number may be preceded by.
bool isConsoleSpace(char c);

// As atof, then rounded to float: decimal, inf/infinity/nan, or hexadecimal
// after 0x; overflow gives infinity with its sign.
float parseConsoleReal(std::string_view text);

// As atol with a 32-bit long: base 10 only, saturating at the 32-bit range.
std::int32_t parseConsoleInteger(std::string_view text);
