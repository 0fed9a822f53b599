#pragma once

#include <string>
#include <string_view>
#include <vector>

// A line of nothing but the console's white space (the plug-in's own rule,
// isConsoleSpace).
bool isBlankLine(std::string_view line);

// Splits a console line into words at white space; double quotes group words
// (a "quoted phrase" is one word, "" an empty one).
std::vector<std::string> splitConsoleLine(std::string_view line);

// Blank lines and lines whose first non-blank character is '#' carry no command.
bool isCommandLine(std::string_view line);
