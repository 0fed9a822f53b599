#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The most bytes one console line may have: far beyond any command (a
// Windows path at its longest fits twice over), and small enough that
// splitting it into words needs little memory whatever it holds.
constexpr std::size_t maxConsoleLineBytes = 65536;

// A line of nothing but the console's white space (the plug-in's own rule,
// isConsoleSpace).
bool isBlankLine(std::string_view line);

// Splits a console line into words at white space; double quotes group words
// (a "quoted phrase" is one word, "" an empty one). The words are counted and
// measured first, so that each byte of the line is copied once, into a word
// made at its full size. Throws only std::bad_alloc, which the session
// reports for the line (HostSession::runLine).
std::vector<std::string> splitConsoleLine(std::string_view line);

// Blank lines and lines whose first non-blank character is '#' carry no command.
bool isCommandLine(std::string_view line);
