#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// True when standard input is a terminal: a person is typing.
bool standardInputIsTerminal();

// What the console needs of a session: the names Tab completes, and a way to
// run a line.
struct ConsoleTarget {
    std::vector<std::string> commandNames;
    std::function<void(const std::string& line)> runLine;
};

// Reads console lines from the terminal until end of input (Ctrl-D) and runs
// each. With libedit on a terminal that can edit: a prompt, line editing, a
// history of the lines entered and Tab completion of command names;
// otherwise (the Windows build, TERM=dumb) a plain prompt. The prompt goes to
// standard error, so that standard output still carries only the plug-in's
// lines. Ctrl-C at the prompt drops the line being typed, as shells do; during
// a line's request it stops the request (the session answers it) and the
// prompt comes back. A request to end (SIGTERM) ends the console.
void runInteractive(const ConsoleTarget& target, std::istream& in, std::ostream& out,
                    std::ostream& err);
