/*
 * Feeds a text to the JSON library and thins out its white space: of a run outside strings, the
 * first byte in a buffer is given and the rest dropped. An iterator gives bytes up to stop_, where
 * more() deals with the next run or calls refill(). The last two buffers are kept with the
 * position each starts at, so textOffset() and positionOf() can lead from the library's own count
 * back to a line and column of the text.
 */
#include "JsonTextInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool isWhiteSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// The second byte of the first two bytes of white space in a row at or
// after from, or end. A block of bytes with no two in a row at most a space
// (every white-space byte is) is passed over without a branch for each
// byte: most text has no such pair at all.
const unsigned char* runAfter(const unsigned char* from, const unsigned char* end) {
    constexpr std::ptrdiff_t block = 32;
    const unsigned char* at = from;
    while (end - at > 1) {
        // The test reads as far as at[32], hence more than 32 bytes, and so catches a pair split
        // between two blocks. Two other control characters in a row also fail it; the loop below
        // then finds no white space in them.
        if (end - at > block) {
            unsigned low = 0;
            for (std::ptrdiff_t i = 0; i < block; ++i) {
                low |=
                    static_cast<unsigned>(at[i] <= ' ') & static_cast<unsigned>(at[i + 1] <= ' ');
            }
            if (low == 0) {
                at += block;
                continue;
            }
        }
        const unsigned char* blockEnd = std::min(at + block, end - 1);
        for (; at != blockEnd; ++at) {
            if (isWhiteSpace(at[0]) && isWhiteSpace(at[1])) {
                return at + 1;
            }
        }
    }
    return end;
}

}  // namespace

JsonTextInput::JsonTextInput(TextSource& source)
    : source_(source),
      current_(std::make_unique_for_overwrite<unsigned char[]>(bufferSize)),
      previous_(std::make_unique_for_overwrite<unsigned char[]>(bufferSize)) {}

JsonTextInput::Iterator JsonTextInput::begin() {
    return Iterator(*this);
}

JsonTextInput::Iterator JsonTextInput::end() {
    return Iterator();
}

std::uint64_t JsonTextInput::offsetOf(const unsigned char* byte) const {
    return currentOffset_ + static_cast<std::uint64_t>(byte - current_.get());
}

// True when a quote lies between valueEnd_ and `byte`: quoteSinceValue_ answers for earlier
// buffers, the search for this one. A quote that closed a string counts too, which merely keeps
// some white space.
bool JsonTextInput::inString(const unsigned char* byte) const {
    if (quoteSinceValue_) {
        return true;
    }
    std::uint64_t from = std::max(valueEnd_, currentOffset_);
    std::uint64_t to = offsetOf(byte);
    return from < to && std::memchr(current_.get() + (from - currentOffset_), '"',
                                    static_cast<std::size_t>(to - from)) != nullptr;
}

void JsonTextInput::noteQuotes() {
    if (!quoteSinceValue_) {
        quoteSinceValue_ = inString(current_.get() + currentSize_);
    }
}

void JsonTextInput::drop(const unsigned char* from, const unsigned char* to) {
    dropped_ += static_cast<std::uint64_t>(to - from);
}

bool JsonTextInput::refill() {
    // Once the source has said the text ended, it is not asked again: a
    // terminal or a pipe could block, or give more after the end.
    if (ended_) {
        return false;
    }
    // Must come before the swap: it searches current_ for a quote that later calls to inString()
    // no longer look at.
    noteQuotes();
    // Read into the older buffer, so that at the end of the text current_ still holds its bytes
    // for positionOf().
    std::size_t count = source_.read(reinterpret_cast<char*>(previous_.get()), bufferSize);
    if (count == 0) {
        ended_ = true;
        return false;
    }
    previousStart_ = currentStart_;
    currentStart_.advance(current_.get(), currentSize_);
    std::swap(current_, previous_);
    previousSize_ = currentSize_;
    previousOffset_ = currentOffset_;
    currentOffset_ += currentSize_;
    currentSize_ = count;
    // A read may bring a single byte, so the head is gathered over as many reads as it takes.
    for (std::size_t i = 0; headSize_ < sizeof head_ && i < count; ++i) {
        head_[headSize_++] = current_[i];
    }
    return true;
}

std::uint64_t JsonTextInput::textOffset(std::uint64_t libraryPosition) const {
    // The library's position counts the byte just read, so 11 means offset 10; with 4 bytes
    // dropped before it, the text offset is 14.
    std::uint64_t given = libraryPosition > 0 ? libraryPosition - 1 : 0;
    return std::min(given + dropped_, currentOffset_ + currentSize_);
}

TextPosition JsonTextInput::positionOf(std::uint64_t offset) const {
    TextPosition position;
    if (offset >= currentOffset_) {
        position = currentStart_;
        position.advance(current_.get(), static_cast<std::size_t>(std::min<std::uint64_t>(
                                             offset - currentOffset_, currentSize_)));
    } else if (offset >= previousOffset_) {
        position = previousStart_;
        position.advance(previous_.get(), static_cast<std::size_t>(offset - previousOffset_));
    } else {
        // Bytes this old are gone, so the start of the previous buffer is the nearest position
        // known.
        position = previousStart_;
    }
    bool byteOrderMark = headSize_ == 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF;
    if (byteOrderMark && position.line == 1 && offset >= 3) {
        --position.column;
    }
    return position;
}

JsonTextInput::Iterator::Iterator(JsonTextInput& input) noexcept
    : input_(&input), next_(input.current_.get()), stop_(input.current_.get()) {
    adopt();
}

JsonTextInput::Iterator::Iterator(const Iterator& other) noexcept
    : input_(other.input_), next_(other.next_), stop_(other.stop_) {
    adopt();
}

JsonTextInput::Iterator& JsonTextInput::Iterator::operator=(const Iterator& other) noexcept {
    input_ = other.input_;
    next_ = other.next_;
    stop_ = other.stop_;
    adopt();
    return *this;
}

JsonTextInput::Iterator::~Iterator() {
    // A copy may have taken over live_ since, and the death of an older iterator must not clear
    // it.
    if (input_ != nullptr && input_->live_ == this) {
        input_->live_ = nullptr;
    }
}

void JsonTextInput::Iterator::adopt() noexcept {
    if (input_ != nullptr) {
        input_->live_ = this;
    }
}

bool JsonTextInput::Iterator::more() const {
    if (input_ == nullptr) {
        return false;
    }
    JsonTextInput& input = *input_;
    for (;;) {
        const unsigned char* end = input.current_.get() + input.currentSize_;
        if (next_ != end) {
            // The second byte of a run of white space: the first is given.
            const unsigned char* runEnd = next_;
            while (runEnd != end && isWhiteSpace(*runEnd)) {
                ++runEnd;
            }
            // White space in a string belongs to its value, so there next_ stays, and stop_ moves
            // past the run to let it through.
            if (!input.inString(next_)) {
                input.drop(next_, runEnd);
                next_ = runEnd;
            }
            stop_ = runAfter(runEnd, end);
            if (next_ != end) {
                return true;
            }
            continue;  // the run went to the end of the buffer
        }
        if (!input.refill()) {
            return false;
        }
        next_ = input.current_.get();
        // The search starts afresh, so a run across two buffers gives at least one byte from each.
        stop_ = runAfter(next_, next_ + input.currentSize_);
        return true;
    }
}
