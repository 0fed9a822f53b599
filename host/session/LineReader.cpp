#include "LineReader.h"

#include <exception>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>

#include "ConsoleLine.h"
#include "Interrupts.h"

namespace {

constexpr unsigned char byteOrderMark[] = {0xEF, 0xBB, 0xBF};

}  // namespace

LineReader::Result LineReader::next(std::string& text) {
    try {
        return read(text);
    } catch (const std::bad_alloc&) {
        return Result::outOfMemory;
    } catch (const std::exception&) {
        // A stream buffer reports a failed read by throwing (a file that
        // turned out to be a folder, a device error).
        return Result::failed;
    }
}

LineReader::Result LineReader::read(std::string& text) {
    using Traits = std::streambuf::traits_type;
    text.clear();
    std::streambuf* buffer = in_.rdbuf();
    if (buffer == nullptr || !in_.good()) {
        return in_.bad() ? Result::failed : Result::end;
    }
    // The buffer is read directly: the stream tied to the input is flushed
    // here, as the stream's own reads would, before a read may wait.
    if (std::ostream* tied = in_.tie()) {
        tied->flush();
    }
    std::uint64_t length = 0;
    bool any = false;
    std::size_t markMatched = 0;
    bool atStart = !started_;
    started_ = true;
    while (true) {
        Traits::int_type got = buffer->sbumpc();
        if (Traits::eq_int_type(got, Traits::eof())) {
            in_.setstate(std::ios::eofbit);
            if (!any) {
                return Result::end;
            }
            break;
        }
        any = true;
        char c = Traits::to_char_type(got);
        if (atStart && markMatched < sizeof byteOrderMark &&
            static_cast<unsigned char>(c) == byteOrderMark[markMatched]) {
            // Held back until the whole mark is seen; anything else keeps the
            // bytes as the line's own.
            ++markMatched;
            continue;
        }
        if (atStart) {
            atStart = false;
            if (markMatched < sizeof byteOrderMark) {
                text.append(reinterpret_cast<const char*>(byteOrderMark), markMatched);
                length += markMatched;
            }
        }
        if (c == '\n') {
            break;
        }
        if (++length <= maxConsoleLineBytes) {
            text += c;
        } else if (length % (1u << 20) == 0 && interrupts::requested() != 0) {
            // A line without end (a device that never stops) yields to Ctrl-C.
            return Result::end;
        }
    }
    if (atStart && markMatched > 0 && markMatched < sizeof byteOrderMark) {
        // The input ended inside what began like a mark.
        text.append(reinterpret_cast<const char*>(byteOrderMark), markMatched);
        length += markMatched;
    }
    ++lineNumber_;
    length_ = length;
    if (length > maxConsoleLineBytes) {
        text.clear();
        text.shrink_to_fit();
        return Result::tooLong;
    }
    return Result::line;
}
