#pragma once

#include <string>

// What a program's --version prints: its name, the plug-in's version and the
// Blender add-on's, each read from its one source by the build.
std::string programVersionText(const std::string& program);
