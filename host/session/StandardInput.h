#pragma once

#include <iosfwd>

// The program's standard input as a stream. Where the system lets a signal
// cut a read short (POSIX), an interrupt ends a wait for input as the end of
// input does, so that a run reading a pipe stops on Ctrl-C without waiting
// for the next line; elsewhere it is std::cin.
std::istream& standardInput();
