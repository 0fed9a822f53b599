/*
 * Splits a streamed JSON text into tokens and, where the text breaks, words an error with line and
 * column. next() skips white space, notes where the token starts and picks a scanner by its first
 * byte. The scanners look at bytes through peek(), which refills the buffer when next_ reaches
 * last_, and move next_ past what they accept. A helper that fails sets token_ to invalid before
 * it returns; unexpected() turns that state, or a token the caller did not want, into a
 * SyntaxError.
 */
#include "JsonLexer.h"

#include <algorithm>
#include <utility>

#include "JsonNumber.h"

namespace {

// The bytes a string holds as they are: printable ASCII and DEL, but for
// the quote and the backslash.
bool isPlain(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

int hexValue(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Lower case for a byte (0xff), upper case for a code point (U+000A, \u000A).
std::string hexDigits(unsigned value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    // Goes from the highest digit down, so leading zeros stay: 10 with 4 digits gives 000A.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        text += hex[(value >> shift) & 0xF];
    }
    return text;
}

// A byte as a message shows it: printable ASCII in quotes, any other by its value.
std::string byteText(int byte) {
    if (byte < 0) {
        return "the end of the text";
    }
    if (byte > 0x20 && byte < 0x7F) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    static constexpr char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[(byte >> 4) & 0xF] + hex[byte & 0xF];
}

std::string positionText(std::uint64_t line, std::uint64_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string syntaxErrorText(const SyntaxError& error) {
    return positionText(error.line, error.column) + ": " + error.what;
}

JsonLexer::JsonLexer(TextSource& source) : buffer_(source) {
    next_ = last_ = buffer_.begin();
}

// Both pointers are taken again whether or not more came, since they point into the buffer. A
// pointer kept from before the call is stale after it.
bool JsonLexer::refill() {
    bool more = buffer_.refill();
    next_ = buffer_.begin();
    last_ = buffer_.end();
    return more;
}

// Looks at the next byte without passing it. The bytes are unsigned, so -1 can stand for the end
// of the text without clashing with 0xFF.
int JsonLexer::peek() {
    if (next_ == last_ && !refill()) {
        return -1;
    }
    return *next_;
}

std::uint64_t JsonLexer::bytesRead() const {
    return buffer_.offset() + static_cast<std::uint64_t>(next_ - buffer_.begin());
}

// Continuation bytes of UTF-8 characters are taken off, as they share their lead's column. With
// lineStart_ 10, next_ at offset 15 and one two-byte character between, that is 15 - 10 - 1 + 1 =
// 5.
std::uint64_t JsonLexer::column() const {
    return bytesRead() - lineStart_ - lineUncounted_ + 1;
}

// Returns the first byte that is not white space, without passing it, or -1 at the end. Lines are
// counted here alone, which is enough because scanString() refuses raw control characters, so no
// token spans two lines.
int JsonLexer::skipWhiteSpace() {
    for (;;) {
        if (next_ == last_ && !refill()) {
            return -1;
        }
        unsigned char c = *next_;
        if (c == ' ' || c == '\t') {
            afterCarriageReturn_ = false;
        } else if (c == '\n' || c == '\r') {
            // CR LF ends one line, as either alone does.
            if (c == '\r' || !afterCarriageReturn_) {
                ++line_;
            }
            // In CR LF the CR has counted the line and the LF just moves lineStart_ on. In CR,
            // space, LF the space clears the flag, so both count.
            afterCarriageReturn_ = c == '\r';
            lineStart_ = bytesRead() + 1;
            lineUncounted_ = 0;
        } else {
            afterCarriageReturn_ = false;
            return c;
        }
        ++next_;
    }
}

// Reports the place next_ stands on, so callers must leave it at the offending byte. The bool
// helpers ignore the returned token and give false; their caller then returns token_.
JsonToken JsonLexer::malformed(std::string what) {
    malformed_ = SyntaxError{line_, column(), std::move(what)};
    return token_ = JsonToken::invalid;
}

bool JsonLexer::skipByteOrderMark() {
    if (peek() != 0xEF) {
        return true;
    }
    ++next_;
    // The comma steps past BB before the third byte is looked at, so a whole mark leaves next_ on
    // BF.
    bool whole = peek() == 0xBB && (++next_, peek() == 0xBF);
    if (!whole) {
        malformed_ = SyntaxError{
            1, 1, "the text starts with an incomplete byte-order mark: expected EF BB BF"};
        token_ = JsonToken::invalid;
        return false;
    }
    ++next_;
    lineStart_ = bytesRead();  // the mark takes no column
    return true;
}

JsonToken JsonLexer::next(std::size_t keep) {
    if (!started_) {
        started_ = true;
        if (!skipByteOrderMark()) {
            return token_;
        }
    }
    int c = skipWhiteSpace();
    tokenLine_ = line_;
    tokenColumn_ = column();
    tokenByte_ = c;
    switch (c) {
        case -1:
        // The NUL byte is not passed, so a further call returns end again. tokenByte_, 0 or -1,
        // lets found() tell the two ends apart.
        case '\0':
            return token_ = JsonToken::end;
        case '[':
            return punctuation(JsonToken::beginArray);
        case ']':
            return punctuation(JsonToken::endArray);
        case '{':
            return punctuation(JsonToken::beginObject);
        case '}':
            return punctuation(JsonToken::endObject);
        case ':':
            return punctuation(JsonToken::nameSeparator);
        case ',':
            return punctuation(JsonToken::valueSeparator);
        case 't':
            return literal("true", JsonToken::trueLiteral);
        case 'f':
            return literal("false", JsonToken::falseLiteral);
        case 'n':
            return literal("null", JsonToken::nullLiteral);
        case '"':
            ++next_;
            return scanString(keep);
        default:
            if (c == '-' || isDigit(c)) {
                return scanNumber();
            }
            // A byte that starts no token: the place it is in says what was due.
            return notALiteral("");
    }
}

JsonToken JsonLexer::punctuation(JsonToken token) {
    ++next_;
    return token_ = token;
}

// On a mismatch the letters matched so far are handed on, as next_ is already past them: for trux
// that is "tru", and notALiteral() adds the x. After a full match the following byte is left to
// the next token.
JsonToken JsonLexer::literal(std::string_view word, JsonToken token) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (peek() != static_cast<unsigned char>(word[i])) {
            return notALiteral(word.substr(0, i));
        }
        ++next_;
    }
    return token_ = token;
}

// A word where a token was due: no token, so the place it is in says what
// was expected there. The message shows the word (read on only as far as a
// message shows it: the text is unparsable from here on).
JsonToken JsonLexer::notALiteral(std::string_view matched) {
    constexpr std::size_t shownLength = 32;
    tokenWord_ = matched;
    auto inWord = [](int c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
    };
    // Going through peek() lets a word run on across a refill. At a byte such as '@' the loop
    // takes nothing and tokenWord_ stays empty.
    for (int c = peek(); tokenWord_.size() < shownLength && inWord(c); c = peek()) {
        tokenWord_ += static_cast<char>(c);
        ++next_;
    }
    return token_ = JsonToken::invalid;
}

// Checks the grammar byte by byte and hands the digits straight to JsonNumberDigits. The byte that
// ends the number is not passed: in "12," the comma is the next token.
JsonToken JsonLexer::scanNumber() {
    int c = peek();
    bool negative = c == '-';
    JsonNumberDigits digits(negative);
    if (negative) {
        ++next_;
        c = peek();
        if (!isDigit(c)) {
            return malformed("expected a digit after '-', found " + byteText(c));
        }
    }
    // A leading zero is the whole integer part.
    if (c == '0') {
        digits.integerDigit(0);
        ++next_;
        c = peek();
    } else {
        do {
            digits.integerDigit(c - '0');
            ++next_;
            c = peek();
        } while (isDigit(c));
    }
    if (c == '.') {
        digits.markFloating();
        ++next_;
        c = peek();
        if (!isDigit(c)) {
            return malformed("expected a digit after '.', found " + byteText(c));
        }
        do {
            digits.fractionDigit(c - '0');
            ++next_;
            c = peek();
        } while (isDigit(c));
    }
    if (c == 'e' || c == 'E') {
        digits.markFloating();
        ++next_;
        c = peek();
        if (c == '+' || c == '-') {
            digits.exponentSign(c == '-');
            ++next_;
            c = peek();
            if (!isDigit(c)) {
                return malformed("expected a digit after the exponent's sign, found " +
                                 byteText(c));
            }
        } else if (!isDigit(c)) {
            return malformed("expected a sign or a digit in the exponent, found " + byteText(c));
        }
        do {
            digits.exponentDigit(c - '0');
            ++next_;
            c = peek();
        } while (isDigit(c));
    }
    std::optional<float> value = digits.value();
    if (!value) {
        // Reported at the start of the number, not through malformed(): next_ is past the last
        // digit and no single byte is at fault.
        malformed_ =
            SyntaxError{tokenLine_, tokenColumn_, "the number is beyond the range of a double"};
        return token_ = JsonToken::invalid;
    }
    number_ = *value;
    switch (digits.kind()) {
        case JsonNumberDigits::Kind::signedInteger:
            return token_ = JsonToken::signedInteger;
        case JsonNumberDigits::Kind::unsignedInteger:
            return token_ = JsonToken::unsignedInteger;
        case JsonNumberDigits::Kind::floating:
            break;
    }
    return token_ = JsonToken::floatingNumber;
}

// Appends what still fits in `keep` bytes in total. With keep 5, 3 bytes held and 4 offered, room
// is 2: two are appended and textWhole_ turns false. The cut counts bytes, so it can fall inside a
// UTF-8 character.
void JsonLexer::keepBytes(const unsigned char* bytes, std::size_t count, std::size_t keep) {
    std::size_t room = keep - std::min(keep, text_.size());
    if (count > room) {
        textWhole_ = false;
        count = room;
    }
    text_.append(reinterpret_cast<const char*>(bytes), count);
}

// Starts just past the opening quote. text_ is emptied here, so a caller must take one string's
// text before reading the next string.
JsonToken JsonLexer::scanString(std::size_t keep) {
    text_.clear();
    textWhole_ = true;
    for (;;) {
        const unsigned char* run = next_;
        while (next_ != last_ && isPlain(*next_)) {
            ++next_;
        }
        // Copied before the refill() below, because `run` points into the buffer that call
        // replaces; the next round starts a new run.
        if (next_ != run) {
            keepBytes(run, static_cast<std::size_t>(next_ - run), keep);
        }
        if (next_ == last_) {
            if (!refill()) {
                return malformed("the string that starts at " +
                                 positionText(tokenLine_, tokenColumn_) + " has no closing quote");
            }
            continue;
        }
        unsigned char c = *next_;
        if (c == '"') {
            ++next_;
            return token_ = JsonToken::string;
        }
        if (c == '\\') {
            ++next_;
            if (!escape(keep)) {
                return token_;
            }
        } else if (c < 0x20) {
            std::string code = "\\u" + hexDigits(c, 4);
            return malformed("control character U+" + hexDigits(c, 4) +
                             " in a string: write it as " + code);
        } else if (!character(c, keep)) {
            return token_;
        }
    }
}

// Reads four digits, highest first: 00e9 makes value 0, 0, 14, then 233. A bad byte is not passed,
// so the error gets its column.
bool JsonLexer::hexQuad(int& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        int c = peek();
        int digit = hexValue(c);
        if (digit < 0) {
            malformed("expected 4 hex digits after \\u, found " + byteText(c));
            return false;
        }
        value = value * 16 + digit;
        ++next_;
    }
    return true;
}

bool JsonLexer::escape(std::size_t keep) {
    int c = peek();
    unsigned char decoded = 0;
    switch (c) {
        case '"':
        case '\\':
        case '/':
            decoded = static_cast<unsigned char>(c);
            break;
        case 'b':
            decoded = '\b';
            break;
        case 'f':
            decoded = '\f';
            break;
        case 'n':
            decoded = '\n';
            break;
        case 'r':
            decoded = '\r';
            break;
        case 't':
            decoded = '\t';
            break;
        case 'u': {
            ++next_;
            int first = 0;
            if (!hexQuad(first)) {
                return false;
            }
            std::uint32_t code = static_cast<std::uint32_t>(first);
            if (first >= 0xD800 && first <= 0xDBFF) {
                auto unpaired = [&] {
                    malformed("the high surrogate \\u" +
                              hexDigits(static_cast<unsigned>(first), 4) +
                              " must be followed by a low one, \\uDC00 to \\uDFFF");
                    return false;
                };
                if (peek() != '\\') {
                    return unpaired();
                }
                ++next_;
                if (peek() != 'u') {
                    return unpaired();
                }
                ++next_;
                int second = 0;
                if (!hexQuad(second)) {
                    return false;
                }
                if (second < 0xDC00 || second > 0xDFFF) {
                    return unpaired();
                }
                code = 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) +
                       (static_cast<std::uint32_t>(second) - 0xDC00);
            } else if (first >= 0xDC00 && first <= 0xDFFF) {
                malformed("the low surrogate \\u" + hexDigits(static_cast<unsigned>(first), 4) +
                          " must follow a high one, \\uD800 to \\uDBFF");
                return false;
            }
            // As UTF-8, as the library stores it.
            unsigned char bytes[4];
            // The lead byte's top bits tell the length, and the bytes after it carry six bits
            // each: U+00E9 gives C3 A9, U+1F600 gives F0 9F 98 80.
            std::size_t count = 0;
            if (code < 0x80) {
                bytes[count++] = static_cast<unsigned char>(code);
            } else if (code < 0x800) {
                bytes[count++] = static_cast<unsigned char>(0xC0 | (code >> 6));
                bytes[count++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                bytes[count++] = static_cast<unsigned char>(0xE0 | (code >> 12));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            } else {
                bytes[count++] = static_cast<unsigned char>(0xF0 | (code >> 18));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
            }
            keepBytes(bytes, count, keep);
            return true;
        }
        default:
            malformed("expected an escape after the backslash (\" \\ / b f n r t u), found " +
                      byteText(c));
            return false;
    }
    ++next_;
    keepBytes(&decoded, 1, keep);
    return true;
}

// Called with next_ on the lead byte, 0x80 or above, and keeps nothing until the whole character
// has been checked.
bool JsonLexer::character(unsigned char lead, std::size_t keep) {
    // Each lead byte allows its own range for the byte after it, so that
    // every character has one shortest form and no surrogate is encoded.
    int following = 0;
    int low = 0x80;
    int high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        following = 1;
    } else if (lead == 0xE0) {
        following = 2;
        // E0 80 to E0 9F would spell a code point below U+0800, which fits in two bytes.
        low = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        following = 2;
    } else if (lead == 0xED) {
        following = 2;
        // ED A0 and up would encode the surrogates, U+D800 to U+DFFF.
        high = 0x9F;
    } else if (lead == 0xF0) {
        following = 3;
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        following = 3;
    } else if (lead == 0xF4) {
        following = 3;
        // F4 90 and up would go beyond U+10FFFF, the last code point.
        high = 0x8F;
    } else {
        // Left here are 80 to BF, which can only follow a lead, C0 and C1, whose characters fit in
        // one byte, and F5 to FF, beyond the last code point.
        malformed("ill-formed UTF-8 in a string: " + byteText(lead) + " starts no character");
        return false;
    }
    unsigned char bytes[4] = {lead, 0, 0, 0};
    ++next_;
    for (int i = 1; i <= following; ++i) {
        int c = peek();
        // The end of the text is -1, below `low`, so a character cut short there is an error too.
        if (c < low || c > high) {
            // Following bytes already passed take no column. For E2 82 41 with E2 in column 5, the
            // 41 fails at i = 2, one byte is left out, and the error falls in column 6.
            lineUncounted_ += static_cast<std::uint64_t>(i - 1);
            malformed("ill-formed UTF-8 in a string: " + byteText(c) + " cannot follow " +
                      byteText(bytes[i - 1]));
            return false;
        }
        bytes[i] = static_cast<unsigned char>(c);
        ++next_;
        low = 0x80;
        high = 0xBF;
    }
    lineUncounted_ += static_cast<std::uint64_t>(following);
    keepBytes(bytes, static_cast<std::size_t>(following) + 1, keep);
    return true;
}

std::string JsonLexer::found() const {
    switch (token_) {
        case JsonToken::end:
            return tokenByte_ == 0 ? "a NUL byte, which ends the text" : "the end of the text";
        case JsonToken::beginArray:
            return "'['";
        case JsonToken::endArray:
            return "']'";
        case JsonToken::beginObject:
            return "'{'";
        case JsonToken::endObject:
            return "'}'";
        case JsonToken::nameSeparator:
            return "':'";
        case JsonToken::valueSeparator:
            return "','";
        case JsonToken::trueLiteral:
            return "true";
        case JsonToken::falseLiteral:
            return "false";
        case JsonToken::nullLiteral:
            return "null";
        case JsonToken::string:
            return "a string";
        case JsonToken::signedInteger:
        case JsonToken::unsignedInteger:
        case JsonToken::floatingNumber:
            return "a number";
        case JsonToken::invalid:
            break;
    }
    // An invalid token described here comes from notALiteral(): the text @ shows as '@', by its
    // byte, and nul as 'nul', by its word.
    return tokenWord_.empty() ? byteText(tokenByte_) : "'" + tokenWord_ + "'";
}

SyntaxError JsonLexer::unexpected(std::string_view expected) const {
    // What a scanner noted itself wins over `expected`, as it tells more exactly what broke.
    // notALiteral() sets no malformed_, so a stray word gets the "expected" message below.
    if (token_ == JsonToken::invalid && malformed_) {
        return *malformed_;
    }
    return {tokenLine_, tokenColumn_, "expected " + std::string(expected) + ", found " + found()};
}
