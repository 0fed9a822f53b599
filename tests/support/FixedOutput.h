#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// An output stream into storage made beforehand: writing to it allocates
// nothing, so a test can make every allocation of the code under test fail
// and still read what it wrote. Writes past the capacity fail.
class FixedOutput : public std::ostream {
public:
    explicit FixedOutput(std::size_t capacity) : std::ostream(&buffer_), buffer_(capacity) {}

    std::string text() const { return buffer_.text(); }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::size_t capacity) : storage_(capacity) {
            setp(storage_.data(), storage_.data() + storage_.size());
        }
        std::string text() const { return std::string(pbase(), pptr()); }

    private:
        std::vector<char> storage_;
    };
    Buffer buffer_;
};
