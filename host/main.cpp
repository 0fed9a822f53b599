#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "InteractiveConsole.h"
#include "StandardInput.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes as on Linux: no CR inserted before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    // A session says when memory runs out for one of its lines and goes on;
    // this is memory that ran out around them (the options, the console's
    // own history).
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return runHost(args, standardInput(), std::cout, std::cerr, standardInputIsTerminal());
    } catch (const std::bad_alloc&) {
        std::fputs("flycue-host: not enough memory\n", stderr);
        return 1;
    }
}
