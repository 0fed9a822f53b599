#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// Reads console lines from a script or from standard input, in bounded
// memory: a line longer than a console line may be (maxConsoleLineBytes) is
// counted to its end but not kept. A UTF-8 byte order mark at the start of
// the input, as some editors save one, is skipped.
class LineReader {
public:
    enum class Result {
        line,         // a line, in text
        tooLong,      // a line longer than a console line; length() says how long
        end,          // the end of the input
        outOfMemory,  // memory ran out while reading
        failed,       // the input could not be read
    };

    explicit LineReader(std::istream& in) : in_(in) {}

    // Reads the next line (without its line feed) into text.
    Result next(std::string& text);
    // The number of the line read last, from 1.
    std::uint64_t lineNumber() const { return lineNumber_; }
    // Its length in bytes, line feed excluded.
    std::uint64_t length() const { return length_; }

private:
    Result read(std::string& text);

    std::istream& in_;
    bool started_ = false;
    std::uint64_t lineNumber_ = 0;
    std::uint64_t length_ = 0;
};
