#pragma once

#include <cstddef>
#include <string>

// The checker's ways of writing numbers and keys.

// Values from the file as the console shows them: every digit that matters.
std::string exactText(float value);
// Derived figures for the summary: six significant digits are plenty.
std::string roundedText(double value);
// "key 3". A pose is written as the console shows one (PoseText.h).
std::string keyName(std::size_t index);
