/*
 * Hands out a text buffer by buffer, counting the bytes already passed.
 */
#include "BufferedText.h"

#include <algorithm>

BufferedText::BufferedText(TextSource& source, std::size_t capacity)
    : source_(source),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(capacity, 1))),
      capacity_(std::max<std::size_t>(capacity, 1)) {}

bool BufferedText::refill() {
    // Runs at the end too: after one 100-byte buffer, the failing call leaves offset() at 100.
    offset_ += filled_;
    filled_ = 0;
    if (ended_) {
        return false;
    }
    std::size_t count = source_.read(reinterpret_cast<char*>(buffer_.get()), capacity_);
    if (count == 0) {
        ended_ = true;
        return false;
    }
    filled_ = count;
    return true;
}
