#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The whole host program; main() only forwards to it. With interactive set,
// lines read from standard input come from a person at a terminal. Exit
// status 0, 1 when the module or an output failed or, unless interactive, a
// line made the plug-in print an Error: line, 2 for bad usage or input
// that cannot be read.
int runHost(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err, bool interactive = false);
