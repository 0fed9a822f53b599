#pragma once

#include <cstddef>
#include <cstdint>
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
