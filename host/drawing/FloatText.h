#pragma once

#include <string>

// The shortest text that reads back as the same float ("0", "1.5", "1e+16").
std::string shortestFloat(float value);
