#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BufferedText.h"

// Where a JSON text stops being valid, and what it needed there, as someone
// editing it looks for it: lines from 1 (a line ends at LF, CR LF or a lone
// CR), columns from 1 in characters (the bytes of one UTF-8 character make
// one column, a byte-order mark none).
struct SyntaxError {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    std::string what;  // "expected ',' or ']', found '}'"
};

// "line 3, column 7: expected ',' or ']', found '}'".
std::string syntaxErrorText(const SyntaxError& error);

enum class JsonToken {
    beginArray,
    endArray,
    beginObject,
    endObject,
    nameSeparator,
    valueSeparator,
    trueLiteral,
    falseLiteral,
    nullLiteral,
    string,
    signedInteger,
    unsignedInteger,
    floatingNumber,
    end,      // the end of the text, or a NUL byte where a token starts
    invalid,  // no token: unparsable from here on
};

// The tokens of a JSON text as it streams in, by the JSON library's rules
// (RFC 8259: no comments; a UTF-8 byte-order mark may open the text; strings
// of well-formed UTF-8 with the library's escapes; a NUL byte where a token
// would start ends the text). Memory is one buffer and what the reader asks
// to keep of a string: white space, numbers and the strings it skips take
// none, however long they are. Throws only std::bad_alloc.
class JsonLexer {
public:
    explicit JsonLexer(TextSource& source);

    // The next token. Of a string, its first `keep` bytes (decoded, as
    // UTF-8) are kept in text(); the rest is only checked.
    JsonToken next(std::size_t keep = 0);

    // The last number token's value, rounded to float once from the
    // library's integer or double.
    float number() const { return number_; }
    // The kept bytes of the last string, and whether they are all of it.
    std::string& text() { return text_; }
    bool textWhole() const { return textWhole_; }

    // The bytes read so far, and the source's size when it knows it.
    std::uint64_t bytesRead() const;
    std::optional<std::uint64_t> knownSize() const { return buffer_.knownSize(); }

    // Why the text is unparsable at the last token: what the token itself
    // broke, or, for a token in the wrong place (or a byte that starts
    // none), that `expected` was due there.
    SyntaxError unexpected(std::string_view expected) const;

private:
    bool refill();
    int peek();
    int skipWhiteSpace();
    std::uint64_t column() const;
    std::string found() const;
    JsonToken malformed(std::string what);
    JsonToken punctuation(JsonToken token);
    JsonToken literal(std::string_view word, JsonToken token);
    JsonToken notALiteral(std::string_view matched);
    JsonToken scanNumber();
    JsonToken scanString(std::size_t keep);
    bool escape(std::size_t keep);
    bool hexQuad(int& value);
    bool character(unsigned char lead, std::size_t keep);
    void keepBytes(const unsigned char* bytes, std::size_t count, std::size_t keep);
    bool skipByteOrderMark();

    BufferedText buffer_;
    const unsigned char* next_ = nullptr;
    const unsigned char* last_ = nullptr;
    bool started_ = false;

    // The position of next_: its line, where the line began in the text, and
    // the bytes since then that take no column of their own.
    std::uint64_t line_ = 1;
    std::uint64_t lineStart_ = 0;
    std::uint64_t lineUncounted_ = 0;
    bool afterCarriageReturn_ = false;

    JsonToken token_ = JsonToken::end;
    std::uint64_t tokenLine_ = 1;
    std::uint64_t tokenColumn_ = 1;
    int tokenByte_ = -1;     // the first byte of the last token, -1 at the end of the text
    std::string tokenWord_;  // a word that is no literal, as far as a message shows it
    std::optional<SyntaxError> malformed_;

    float number_ = 0.0f;
    std::string text_;
    bool textWhole_ = true;
};
