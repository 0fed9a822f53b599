#pragma once

#include <cstddef>
#include <string>

#include "AnimationReader.h"

// The checker's ways of writing numbers and keys.

// Values from the file as the console shows them: every digit that matters.
std::string exactText(float value);
// Derived figures for the summary: six significant digits are plenty.
std::string roundedText(double value);
// "key 3". A pose is written as the console shows one (PoseText.h).
std::string keyName(std::size_t index);
// "line 3, column 7: " and the JSON library's reason, quoted as the console
// quotes text from a file (it may quote the file's bytes).
std::string syntaxErrorText(const SyntaxError& error);
