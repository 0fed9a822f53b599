#include "ConsoleFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Utf8.h"

namespace {

char* copy(char* out, std::string_view text) {
    for (char c : text) {
        *out++ = c;
    }
    return out;
}

// The layout from the float's own shortest round-trip digits, never those of
// the value widened to double, and its decimal exponent: fixed notation from
// exponent -4 to 15, else "d.ddde±XX".
char* layOut(char* out, const char* digits, std::size_t count, int exponent) {
    if (exponent < -4 || exponent > 15) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = copy(out, std::string_view(digits + 1, count - 1));
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 10) {
            *out++ = static_cast<char>('0' + magnitude / 10);
        } else {
            *out++ = '0';
        }
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int zero = 0; zero < -exponent - 1; ++zero) {
            *out++ = '0';
        }
        return copy(out, std::string_view(digits, count));
    }
    std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (count <= integerDigits) {
        out = copy(out, std::string_view(digits, count));
        for (std::size_t zero = count; zero < integerDigits; ++zero) {
            *out++ = '0';
        }
        return copy(out, ".0");
    }
    out = copy(out, std::string_view(digits, integerDigits));
    *out++ = '.';
    return copy(out, std::string_view(digits + integerDigits, count - integerDigits));
}

}  // namespace

// Outside 0.0001 to 2^24: zeros, infinities, NaN and the values of other
// exponents.
char* writeRareConsoleFloat(char* out, float value) {
    // The others from the shortest text, which for a zero, an infinity and
    // NaN is the presentation's too (with the sign where the sign bit is
    // set; a zero adds ".0").
    char* end = std::to_chars(out, out + consoleFloatMaxBytes - 2, value).ptr;
    if (value == 0.0f) {
        *end++ = '.';
        *end++ = '0';
        return end;
    }
    if (std::isnan(value) || std::isinf(value)) {
        return end;
    }
    if (std::signbit(value)) {
        ++out;
        value = -value;
    }
    // Otherwise from the scientific form, "d.ddde±XX".
    char scientific[consoleFloatMaxBytes];
    const char* scientificEnd = std::to_chars(scientific, scientific + sizeof scientific, value,
                                              std::chars_format::scientific)
                                    .ptr;
    const char* e = std::find(static_cast<const char*>(scientific), scientificEnd, 'e');
    char digits[consoleFloatMaxBytes];
    std::size_t count = 0;
    digits[count++] = scientific[0];
    for (const char* c = scientific + 2; c < e; ++c) {
        digits[count++] = *c;
    }
    int exponent = 0;
    for (const char* c = e + 2; c < scientificEnd; ++c) {
        exponent = exponent * 10 + (*c - '0');
    }
    if (e[1] == '-') {
        exponent = -exponent;
    }
    return layOut(out, digits, count, exponent);
}

void appendConsoleFloat(std::string& out, float value) {
    char text[consoleFloatMaxBytes];
    out.append(text, writeConsoleFloat(text, value));
}

std::string consoleFloat(float value) {
    char text[consoleFloatMaxBytes];
    return std::string(text, writeConsoleFloat(text, value));
}

namespace {

// Quoted text takes at most this much of a line: the first part of the text,
// a mark, and the last part, which for a path is its file's name.
constexpr std::size_t quotedHeadLength = 300;
constexpr std::size_t quotedTailLength = 100;

struct Shown {
    std::size_t bytes;   // of the text
    std::size_t length;  // in the line
};

// One character of quoted text, at text[at], appended to out when there is
// one: the control characters of ASCII and of Latin-1 (U+0080 to U+009F,
// which terminals take for commands as they do ESC) and the Unicode line and
// paragraph separators are escaped, and so is each byte that is no UTF-8
// (\xNN: a lone 0x9B is the 8-bit form of the terminals' command start);
// everything else shows as it is, backslashes included.
Shown showCharacter(std::string_view text, std::size_t at, std::string* out) {
    static constexpr char hex[] = "0123456789abcdef";
    auto escaped = [&](const char* mark, std::uint32_t code, int digits) {
        if (out != nullptr) {
            *out += mark;
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
                *out += hex[(code >> shift) & 0xF];
            }
        }
    };
    unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        const char* named = byte == '\n'   ? "\\n"
                            : byte == '\r' ? "\\r"
                            : byte == '\t' ? "\\t"
                            : byte == '\b' ? "\\b"
                            : byte == '\f' ? "\\f"
                                           : nullptr;
        if (named != nullptr) {
            if (out != nullptr) {
                *out += named;
            }
            return {1, 2};
        }
        escaped("\\u", byte, 4);
        return {1, 6};
    }
    if (byte < 0x80) {
        if (out != nullptr) {
            *out += static_cast<char>(byte);
        }
        return {1, 1};
    }
    Utf8Character character = utf8CharacterAt(text, at);
    if (character.length == 0) {
        escaped("\\x", byte, 2);
        return {1, 4};
    }
    if (character.code <= 0x9F || character.code == 0x2028 || character.code == 0x2029) {
        escaped("\\u", character.code, 4);
        return {character.length, 6};
    }
    if (out != nullptr) {
        out->append(text.substr(at, character.length));
    }
    return {character.length, character.length};
}

// Appends text[from, to) as it shows; returns its length in the line.
std::size_t showText(std::string_view text, std::size_t from, std::size_t to, std::string* out) {
    std::size_t length = 0;
    for (std::size_t at = from; at < to;) {
        Shown shown = showCharacter(text, at, out);
        at += shown.bytes;
        length += shown.length;
    }
    return length;
}

// The first character boundary at or after `at`: past the character that
// `at` falls inside, if any.
std::size_t characterBoundary(std::string_view text, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        std::size_t length = utf8CharacterAt(text, at - back).length;
        if (length > back) {
            return at - back + length;
        }
    }
    return at;
}

}  // namespace

void appendQuotedText(std::string& out, std::string_view text) {
    if (showText(text, 0, text.size(), nullptr) <= quotedHeadLength + quotedTailLength) {
        showText(text, 0, text.size(), &out);
        return;
    }
    // Too long for one short line: its first and last characters, and how
    // many bytes between them are left out.
    std::size_t headEnd = 0;
    for (std::size_t length = 0; headEnd < text.size();) {
        Shown shown = showCharacter(text, headEnd, nullptr);
        if (length + shown.length > quotedHeadLength) {
            break;
        }
        showCharacter(text, headEnd, &out);
        headEnd += shown.bytes;
        length += shown.length;
    }
    std::size_t tailStart =
        characterBoundary(text, std::max(headEnd, text.size() - quotedTailLength));
    std::size_t tailLength = showText(text, tailStart, text.size(), nullptr);
    while (tailLength > quotedTailLength) {
        Shown shown = showCharacter(text, tailStart, nullptr);
        tailStart += shown.bytes;
        tailLength -= shown.length;
    }
    out += "... (";
    out += std::to_string(tailStart - headEnd);
    out += " bytes left out) ...";
    showText(text, tailStart, text.size(), &out);
}
