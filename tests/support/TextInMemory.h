#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "TextSource.h"

// Text held in memory for the animation reader, handed out at most chunk
// bytes per read, so that a test can put the buffer's boundaries anywhere.
class TextInMemory final : public TextSource {
public:
    explicit TextInMemory(std::string_view text,
                          std::size_t chunk = std::numeric_limits<std::size_t>::max())
        : rest_(text), chunk_(chunk == 0 ? 1 : chunk) {}

    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string_view rest_;
    std::size_t chunk_;
};
