#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The flycue-check program: 0 when every file loads, 1 when one does not
// (or, with --strict, has warnings) or standard output is lost, 2 for bad
// usage.
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What --help prints, and bad usage after its message.
extern const std::string checkUsage;
