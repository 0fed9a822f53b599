#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "CheckCommandLine.h"

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return runCheck(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::fputs("flycue-check: not enough memory\n", stderr);
        return 1;
    }
}
