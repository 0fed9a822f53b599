#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "TextPosition.h"
#include "TextSource.h"

// The text of an animation file as the JSON library reads it, through a
// pair of iterators, one buffer from the source at a time.
//
// The library keeps every byte it reads from one string or number to the
// next, to quote in an error message, so a run of white space would cost it
// memory byte for byte. Outside strings such a run reaches it as its first
// byte only (once in each buffer it spans): the tokens it sees, what it
// accepts and where it stops are the same, and textOffset turns the
// positions it reports back into the text's. Inside a string every byte
// reaches it.
//
// Whether a run lies inside a string, the reader tells by saying when the
// library hands it a value (valueEnded, numberEnded): the library hands over
// a string as soon as it has read the closing quote, so since the last value
// at most one string has begun, and one has if a quote has come since.
class JsonTextInput {
public:
    class Iterator;

    static constexpr std::size_t bufferSize = 64 * 1024;

    // Allocates the buffers; throws std::bad_alloc.
    explicit JsonTextInput(TextSource& source);
    JsonTextInput(const JsonTextInput&) = delete;
    JsonTextInput& operator=(const JsonTextInput&) = delete;

    // The iterators to hand the library; only one pair, once.
    Iterator begin();
    static Iterator end();

    // The library has just handed over a string, literal, container or
    // member name, whose last byte was the last it read; or a number, after
    // which it has read one byte more to see the number end.
    void valueEnded() {
        valueEnd_ = bytesRead();
        quoteSinceValue_ = false;
    }
    void numberEnded() {
        valueEnd_ = bytesRead() - 1;
        quoteSinceValue_ = false;
    }

    // The bytes of the text the library has read so far, and the source's
    // size when it knows it.
    std::uint64_t bytesRead() const;  // defined after Iterator
    std::optional<std::uint64_t> knownSize() const { return source_.knownSize(); }

    // The text's byte at a position the library reports: its count of the
    // bytes it has read, the one it stopped at included (or one more than
    // it was given, for the end of the text).
    std::uint64_t textOffset(std::uint64_t libraryPosition) const;
    // Where that byte is, or the end of the text. A byte-order mark that
    // opens the text takes no column.
    TextPosition positionOf(std::uint64_t offset) const;

private:
    bool refill();
    std::uint64_t offsetOf(const unsigned char* byte) const;
    bool inString(const unsigned char* byte) const;
    void noteQuotes();
    void drop(const unsigned char* from, const unsigned char* to);

    TextSource& source_;
    // The buffer the library reads and the one before it: the byte it
    // stopped at may be the last of that one when it read one byte past.
    std::unique_ptr<unsigned char[]> current_;
    std::unique_ptr<unsigned char[]> previous_;
    std::size_t currentSize_ = 0;
    std::size_t previousSize_ = 0;
    std::uint64_t currentOffset_ = 0;
    std::uint64_t previousOffset_ = 0;
    TextPosition currentStart_;
    TextPosition previousStart_;
    bool ended_ = false;
    unsigned char head_[3] = {};  // the text's first bytes, for its byte-order mark
    std::size_t headSize_ = 0;

    // The iterator the library reads with, among the copies it makes.
    const Iterator* live_ = nullptr;

    // Where the last value ended in the text, and whether a quote came in
    // an earlier buffer since.
    std::uint64_t valueEnd_ = 0;
    bool quoteSinceValue_ = false;

    // The bytes of runs left out so far. The library reports the byte it
    // read last, or the one before when it has read one past a number; a
    // run is left out when the byte after it is asked for, so all of them
    // lie before either byte.
    std::uint64_t dropped_ = 0;
};

// An input iterator over the text for the library's iterator input, which
// only ever compares it with the end. The buffer's bytes are walked in the
// iterator itself, as a pointer would be; it stops early only before a run
// of white space.
class JsonTextInput::Iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;  // the end
    // The library moves the iterator into its reader; the last copy made is
    // the one it reads with.
    Iterator(const Iterator& other) noexcept;
    Iterator& operator=(const Iterator& other) noexcept;
    ~Iterator();

    char operator*() const { return static_cast<char>(*next_); }
    Iterator& operator++() {
        ++next_;
        return *this;
    }

    // Whether the iterator has come to the end. The library only ever
    // compares the one it reads with against the end, which this is about.
    friend bool operator==(const Iterator& reading, const Iterator&) { return reading.atEnd(); }

private:
    friend class JsonTextInput;
    explicit Iterator(JsonTextInput& input) noexcept;

    bool atEnd() const { return next_ == stop_ && !more(); }
    // At stop_: a run of white space to pass on or leave out, or the end of
    // the buffer. False once the text has ended, and for the end itself.
    bool more() const;
    void adopt() noexcept;

    JsonTextInput* input_ = nullptr;
    // The next byte, and where to look again: the end of the buffer or the
    // second byte of a run of white space. Comparing with the end moves them.
    mutable const unsigned char* next_ = nullptr;
    mutable const unsigned char* stop_ = nullptr;
};

inline std::uint64_t JsonTextInput::bytesRead() const {
    return live_ != nullptr
               ? currentOffset_ + static_cast<std::uint64_t>(live_->next_ - current_.get())
               : currentOffset_;
}
