#include "StandardInput.h"

#include <iostream>

#if !defined(_WIN32)

#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <system_error>

#include "Interrupts.h"

namespace {

// Standard input that a Ctrl-C or a request to end interrupts: its read
// ends as the input's end does. The wait before each read ends at once for
// one that came just before it (interrupts::waitForInput), so that the line
// typed next is not taken for the one the Ctrl-C dropped.
class InterruptibleInput : public std::streambuf {
protected:
    int_type underflow() override {
        while (true) {
            int events = interrupts::waitForInput(STDIN_FILENO);
            if (events == 0) {
                return traits_type::eof();
            }
            if (events < 0) {
                fail();
            }
            ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
            if (got > 0) {
                setg(buffer_, buffer_, buffer_ + got);
                return traits_type::to_int_type(buffer_[0]);
            }
            if (got == 0 || (errno == EINTR && interrupts::requested() != 0)) {
                return traits_type::eof();
            }
            if (errno != EINTR) {
                fail();
            }
        }
    }

private:
    [[noreturn]] static void fail() {
        throw std::ios_base::failure("reading standard input",
                                     std::error_code(errno, std::generic_category()));
    }

    char buffer_[65536];
};

}  // namespace

std::istream& standardInput() {
    static InterruptibleInput buffer;
    // Tied as std::cin is: the lines written so far go out before a read
    // waits, so that a program that writes a line and waits for the answer
    // (bench/report.py's session) gets it.
    static std::istream stream(&buffer);
    static std::ostream* tied = stream.tie(&std::cout);
    (void)tied;
    return stream;
}

#else

std::istream& standardInput() {
    return std::cin;
}

#endif
