#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Where the animation reader's bytes come from: an open file through the file
// layer (tests also read text in memory).
class TextSource {
public:
    virtual ~TextSource() = default;

    // Copies up to size bytes of what follows into buffer and returns how
    // many. 0 means the text has ended, or a read failed; the source keeps the
    // failure for its owner to report.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;

    // How many bytes the source holds, when it knows before it is read (a
    // file's size on disk); the reader sizes its lists from it, so it may be
    // more than the text turns out to be, never a reason to read less.
    virtual std::optional<std::uint64_t> knownSize() const { return std::nullopt; }
};

// The reader's input, one buffer at a time: the source is asked once per
// buffer, not once per character.
class BufferedText {
public:
    static constexpr std::size_t defaultCapacity = 64 * 1024;

    // Allocates the buffer; throws std::bad_alloc.
    explicit BufferedText(TextSource& source, std::size_t capacity = defaultCapacity);

    // Replaces the buffer's bytes with the next ones of the text; false, and
    // the buffer empty, once the text has ended. Once the source has said so,
    // it is not asked again: a terminal or a pipe could block, or give more
    // after the end.
    bool refill();

    const unsigned char* begin() const { return buffer_.get(); }
    const unsigned char* end() const { return buffer_.get() + filled_; }
    // Where begin() lies in the text: the bytes of the buffers before it.
    std::uint64_t offset() const { return offset_; }

    std::optional<std::uint64_t> knownSize() const { return source_.knownSize(); }

private:
    TextSource& source_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t filled_ = 0;
    std::uint64_t offset_ = 0;
    bool ended_ = false;
};
