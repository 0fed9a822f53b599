/*
 * Feeds the same JSON text to a streaming reader and to a reader that works on the whole document,
 * and demands equal results. The texts come from hand-written cases, the loader's tables,
 * single-byte edits of those and a seeded random grammar, and they all pass through agree, which
 * reads the stream once for each chunk size and describes the first difference. byDocument and
 * byStream start from the same leftover frames, so neither gets an easier start. The last test has
 * no document to compare with, since its source never ends, and checks the outcome and the number
 * of bytes consumed instead.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationReader.h"
#include "JsonTextInput.h"
#include "support/DocumentReader.h"
#include "support/FrameFixtures.h"
#include "support/LoaderCases.h"
#include "support/TextInMemory.h"

// The streaming reader against the document reader kept as its oracle: for
// every input both give the same outcome, key, message and frames, bit for
// bit, wherever the buffer's boundaries fall, and an unparsable text stops
// the stream where it stops the library.
namespace {

// A chunk size no text reaches, for reading in one piece. agree also knows it by value and prints
// it as "all".
constexpr std::size_t whole = std::numeric_limits<std::size_t>::max();

struct Reading {
    AnimationReadResult result;
    std::vector<CameraFrame> frames;
};

const char* outcomeName(AnimationReadResult::Outcome outcome) {
    switch (outcome) {
        case AnimationReadResult::Outcome::loaded:
            return "loaded";
        case AnimationReadResult::Outcome::unparsable:
            return "unparsable";
        case AnimationReadResult::Outcome::malformedKey:
            return "malformed key";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that warn about unhandled enumerators can point here when an outcome is added.
    return "?";
}

std::string describe(const Reading& reading) {
    std::string text = outcomeName(reading.result.outcome);
    // The key and message are added for a malformed key only. The position of a syntax error is
    // not part of this text; agree prints it separately.
    if (reading.result.outcome == AnimationReadResult::Outcome::malformedKey) {
        text += " " + reading.result.key + ": " + reading.result.message;
    }
    return text + ", " + std::to_string(reading.frames.size()) + " frames";
}

// Frames left in the list by an earlier read: each reader must replace them.
const std::vector<CameraFrame> stale = {{9.0f, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}, 9.0f}};

Reading byDocument(std::string_view text) {
    Reading reading{{}, stale};
    reading.result = readAnimationDocument(text, reading.frames);
    return reading;
}

Reading byStream(std::string_view text, std::size_t chunk) {
    Reading reading{{}, stale};
    TextInMemory source(text, chunk);
    reading.result = readAnimation(source, reading.frames);
    return reading;
}

// Whether the two readers agree on the text, read in chunks of each size;
// for an unparsable text, whether the stream stops where the library does
// and places it on the same line and column wherever the chunks end.
testing::AssertionResult agree(std::string_view text, std::initializer_list<std::size_t> chunks = {
                                                          1, 2, 3, 7, 64, whole}) {
    Reading expected = byDocument(text);
    // The place of the error is worked out only for unparsable texts; for the others these stay at
    // their initial values and are not compared.
    std::uint64_t stop = 0;
    SyntaxError inOnePiece;
    if (expected.result.outcome == AnimationReadResult::Outcome::unparsable) {
        stop = libraryStopOffset(text);
        // The library's stop is known as a byte offset only, so there is no outside reference for
        // line and column. The stream's own reading in one piece serves instead: the offset is
        // checked against the library, line and column against this reading.
        inOnePiece = byStream(text, whole).result.syntax;
    }
    for (std::size_t chunk : chunks) {
        Reading actual = byStream(text, chunk);
        const SyntaxError& syntax = actual.result.syntax;
        // True without a look at the position unless the text is unparsable. An unparsable one
        // must match in all three: offset, line and column.
        bool sameStop = expected.result.outcome != AnimationReadResult::Outcome::unparsable ||
                        (syntax.offset == stop && syntax.line == inOnePiece.line &&
                         syntax.column == inOnePiece.column);
        if (actual.result.outcome != expected.result.outcome ||
            actual.result.key != expected.result.key ||
            actual.result.message != expected.result.message ||
            !sameFrames(actual.frames, expected.frames) || !sameStop) {
            return testing::AssertionFailure()
                   << "in chunks of "
                   << (chunk == whole ? std::string("all") : std::to_string(chunk))
                   << " bytes the stream gives " << describe(actual) << " (stopping at byte "
                   << syntax.offset << ", line " << syntax.line << ", column " << syntax.column
                   << "), the document " << describe(expected) << " (the library stops at byte "
                   << stop << ", line " << inOnePiece.line << ", column " << inOnePiece.column
                   << " in one piece), for the text\n"
                   << testing::PrintToString(std::string(text));
        }
    }
    return testing::AssertionSuccess();
}

// Every file of the loader's tables.
std::vector<std::string> loaderTableFiles() {
    std::vector<std::string> files;
    for (const ValidFileCase& c : validFileCases()) {
        files.push_back(c.bytes);
    }
    for (const FailingFileCase& c : unparsableFileCases()) {
        files.push_back(c.bytes);
    }
    for (const FailingFileCase& c : malformedKeyCases()) {
        files.push_back(c.bytes);
    }
    // These cases hold only a number, so each is put into a complete file as the time of a key.
    for (const NumberCase& c : numberCases()) {
        files.push_back(fileWithTime(c.text));
    }
    return files;
}

TEST(ReaderDifferentialTest, AgreesOnTheLoadersWholeTable) {
    for (const std::string& file : loaderTableFiles()) {
        EXPECT_TRUE(agree(file));
    }
}

TEST(ReaderDifferentialTest, AgreesWhereTheStreamMustHoldBack) {
    // A well-formed key used as filler around the faulty parts, so that the fault under test is
    // the only one in the text.
    const std::string good = animationKey("1", "1");
    struct Case {
        const char* guards;
        std::string text;
    };
    // In these texts an early finding may be overturned by what follows. In
    // {"a":5,"b":key,"a":key} the 5 is malformed when it is met, but the later "a" replaces it and
    // the file loads. In an array, a malformed second element still gives way to a syntax error at
    // the end. The stream may therefore report a malformed key only once the text is complete. For
    // object keys the first by name counts, not the first in the file.
    const Case cases[] = {
        {"a malformed key, then a syntax error: unparsable", "[" + good + R"(,"x",)" + good + "x]"},
        {"a malformed key, then more keys and a clean end: the first malformed key",
         "[" + good + R"(,{"time":null},"x",)" + good + "]"},
        {"object keys: a malformed one late in the file but first by name",
         R"({"b":)" + good + R"(,"c":)" + good + R"(,"a":5})"},
        {"object keys: a malformed one replaced by a later one of the same name",
         R"({"a":5,"b":)" + good + R"(,"a":)" + good + "}"},
        {"object keys: a good one replaced by a later malformed one",
         R"({"a":)" + good + R"(,"a":[]})"},
        {"object keys: names that differ only after a NUL, and an empty name",
         R"({"a\u0000b":)" + good + R"(,"a":)" + good + R"(,"":)" + good + "}"},
        {"object keys: bytes above 0x7F sort after ASCII",
         "{\"\xC3\xA9\":" + good + R"(,"z":)" + good + "}"},
        {"members named by escapes", R"([{"ti\u006de":1,"location":[1,2,3],)"
                                     R"("rot\u0061tion":[1,0,0,0],"fov":1}])"},
        {"members whose names only begin like the real ones",
         R"([{"times":1,"locations":[1,2,3],"time":2,"location":[4,5,6],"rotation":[1,0,0,0],)"
         R"("fov":1,"fovs":"x"}])"},
        {"a location replaced by a nested array, then by null",
         R"([{"time":0,"location":[[1],2,3],"location":null,"rotation":[1,0,0,0],"fov":1}])"},
        {"elements that are containers", R"([{"time":0,"location":[{"a":[1]},2,3]}])"},
        {"deep nesting inside an ignored member",
         R"([{"x":[[[[[[{"time":"no"}]]]]]],"time":0,"location":[1,2,3],"rotation":[1,0,0,0],)"
         R"("fov":1}])"},
        {"a key nested in an array is no key", R"([[{"time":0}]])"},
        {"top-level true", "true"},
        {"top-level string", "\"keys\""},
        {"top-level unsigned integer", "18446744073709551615"},
        {"a number split across the buffer", fileWithTime("123456789.123456789e-3")},
        {"a byte-order mark and white space only", "\xEF\xBB\xBF \n"},
        {"a byte-order mark inside the text", "[\xEF\xBB\xBF]"},
        {"content after a NUL does not count", std::string("null\0garbage", 12)},
        {"escaped NUL in a string is a character, not the end",
         R"([{"time":0,"location":[1,2,3],"rotation":[1,0,0,0],"fov":1,"n":"a\u0000b"}])"},
        {"a surrogate pair and a lone surrogate", R"(["\ud83d\ude00", "\ud83d"])"},
        // Runs of white space reach the library whole inside strings only.
        {"member names that differ only in their runs of spaces",
         R"({"a  b":)" + animationKey("1", "1") + R"(,"a b":)" + animationKey("1", "2") +
             R"(,"a   b" :  )" + animationKey("1", "3") + "}"},
        {"runs after an escaped quote are still in the string",
         R"({"a\"  b":)" + animationKey("1", "1") + R"(,"a\" b":)" + animationKey("1", "2") + "}"},
        {"runs after an escaped backslash and the closing quote are not",
         R"({"a\\"   :)" + animationKey("1", "1") + R"(,   "a\\ ":)" + animationKey("1", "2") +
             "}"},
        {"runs after numbers, literals, strings and containers",
         "[  {\"time\"  :  1  ,  \"location\"  :  [  1  ,  2  ,  3  ]  ,  \"rotation\"  : "
         "[ 1 , true  , false  , 0  ]  , \"fov\" :  1e0   , \"x\"  :  null  }  ]  "},
        {"a run of spaces in a string, then a control character", "[\"a     \t\"]"},
        {"a run of spaces and a tab after a string", "[\"a\"     \t  ]"},
        {"a number's end read across a run", "[1      2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        // Uses the default chunk sizes. With chunks of one byte, a boundary falls inside each
        // escape, number, literal and multi-byte character of the text.
        EXPECT_TRUE(agree(c.text));
    }
}

// Numbers at the edges of rounding and of the double range, long ones and
// long exponents: each must come out as the library's double, rounded to
// float once, whatever the buffers cut them into.
TEST(ReaderDifferentialTest, AgreesOnLongAndExtremeNumbers) {
    // 1 + 2^-24 + 2^-53: halfway between two doubles, the lower of which is
    // halfway between two floats. Just above it the double rounds up and the
    // float with it; exactly on it, both ties go down.
    const std::string halfway = "1.00000005960464488641292746251565404236316680908203125";
    // Enough zeros to push a last digit far beyond the precision of a double. That digit still
    // decides: after the halfway value a 1 in place 901 breaks the tie upwards, while zeros alone
    // leave it a tie. Digits past some limit may be dropped only if it is remembered whether one
    // of them was not zero.
    const std::string zeros(900, '0');
    // Size and value are kept apart here. A 1 with 1000 zeros and e-1000 is exactly 1, and so is
    // 0. with 1000 zeros, a 1 and e1001, although digits or exponent alone would leave the double
    // range. The fast-path cases rest on exact doubles: an integer of up to 15 digits and powers
    // of ten up to 10^22 are exact, so one multiplication or division rounds just once. 10^23 is
    // not exact.
    const struct {
        const char* guards;
        std::string number;
    } cases[] = {
        {"exactly halfway: ties to even twice", halfway},
        {"a one 900 digits after halfway rounds both up", halfway + zeros + "1"},
        {"zeros after halfway change nothing", halfway + zeros},
        {"halfway with its last digit lowered and many nines after it",
         halfway.substr(0, halfway.size() - 1) + "4" + std::string(900, '9')},
        {"an integer of 1000 digits beyond the double range", "1" + std::string(1000, '0')},
        {"an integer of 300 digits: a double, infinite as a float", "1" + std::string(300, '0')},
        {"a long integer with a negative exponent", "1" + std::string(1000, '0') + "e-1000"},
        {"a long fraction of leading zeros and a positive exponent",
         "0." + std::string(1000, '0') + "1e1001"},
        {"2^64: no longer an unsigned integer", "18446744073709551616"},
        {"-2^63 - 1: no longer a signed integer", "-9223372036854775809"},
        {"-2^63 still is", "-9223372036854775808"},
        {"a denormal double, zero as a float", "4e-320"},
        {"below every double", "1e-400"},
        {"below every double, negative", "-1e-400"},
        {"the top of the double range", "1.7976931348623157e308"},
        {"just past it", "1.7976931348623159e308"},
        {"an exponent of 21 digits", "1e999999999999999999999"},
        {"a negative exponent of 21 digits", "1e-999999999999999999999"},
        {"zero with an exponent of 21 digits", "0e999999999999999999999"},
        {"minus zero with an exponent", "-0e5"},
        {"leading zeros in the exponent", "15e-000000000000000000000000001"},
        {"the fast path's edge: 15 digits and 10^22", "123456789012345e22"},
        {"just past it: 16 digits", "1234567890123456e22"},
        {"just past it: 10^23", "1e23"},
        {"a tiny fraction through the fast path", "0.0000000000000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guards);
        // The number is tried in two places: as the time of a key, where its value reaches the
        // frames, and as an array element of its own, where only its syntax and range matter.
        EXPECT_TRUE(agree(fileWithTime(c.number), {1, 7, whole}));
        EXPECT_TRUE(agree("[" + c.number + "]", {3, whole}))
            << "a key that is a number: a type error, or a syntax error beyond the range";
    }
}

// Runs far longer than a buffer, whatever their content: white space, a
// string with escapes and characters of every length, a long member name.
TEST(ReaderDifferentialTest, AgreesOnRunsLongerThanTheBuffer) {
    // Tied to the reader's buffer size, so the runs stay longer than two buffers if that size
    // changes. With a buffer of 4096 bytes this would be 8209.
    const std::size_t longer = JsonTextInput::bufferSize * 2 + 17;
    std::string mixed;
    while (mixed.size() < longer) {
        // Whole groups are appended, so the text never ends within an escape or a character,
        // though it may exceed the wanted length. A group has JSON escapes, among them a surrogate
        // pair, then raw characters of two, three and four bytes and an escaped quote. Because
        // that quote is escaped, the text stays inside its string, and the case cut off by the end
        // really has no closing quote.
        mixed += "ab\\n\\u00e9\\ud83d\\ude00\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\\\"";
    }
    const std::string good = animationKey("1", "1");
    // Several cases open up the good key to add a member: dropping its last character removes the
    // closing brace, dropping its first removes the opening one. The missing brace is put back by
    // the text around it.
    const struct {
        const char* guards;
        std::string text;
    } cases[] = {
        {"white space", std::string(longer, ' ') + "[" + good + "]" + std::string(longer, '\n')},
        {"CR LF and tabs",
         [&] {
             std::string text;
             while (text.size() < longer) {
                 text += "\r\n\t";
             }
             return text + "[" + good + "]";
         }()},
        {"an ignored string of every kind of character",
         "[" + good.substr(0, good.size() - 1) + ",\"x\":\"" + mixed + "\"}]"},
        {"a long top-level member name", "{\"" + mixed + "\":" + good + "}"},
        {"a long ignored member name",
         "[" + good.substr(0, good.size() - 1) + ",\"" + mixed + "\":1}]"},
        {"a long name that begins like a real one",
         "[{\"location" + std::string(longer, 'x') + "\":5," + good.substr(1) + "]"},
        {"a string cut off by the end", "[\"" + mixed},
        {"a bad byte far into a string", "[\"" + mixed + "\xFF\"]"},
        // Unparsable after runs the library is not given: it must stop on the
        // same byte of the text.
        {"a word after a run", "[1," + std::string(longer, ' ') + "x]"},
        {"the end of the text after a run", "[1" + std::string(longer, '\n')},
        {"a number that cannot follow, after runs on both sides",
         "{\"a\"" + std::string(longer, ' ') + "12" + std::string(longer, '\t') + "}"},
        {"runs both sides of a comma, then a bracket",
         "[1" + std::string(300, ' ') + "," + std::string(300, '\r') + "]"},
        {"a second value after a run", "[]" + std::string(longer, ' ') + "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_TRUE(agree(c.text, {1, 4093, whole}));
    }
}

// Random files from a grammar of keys: most are well-formed, many have a
// wrong member, a repeated member, a value of the wrong type or a break in
// the syntax.
class FileGenerator {
public:
    // The seed determines the whole series of draws, so running the same build again produces the
    // same files, and the number of a failing file is enough to find it again.
    explicit FileGenerator(std::uint32_t seed) : random_(seed) {}

    std::string file() {
        std::string text;
        // Of the 20 values, 0 to 14 give an array of keys, 15 to 18 an object of keys and 19 a
        // lone scalar. Arrays and objects get between zero and five keys, so empty ones occur as
        // well.
        std::uint32_t form = pick(20);
        if (form < 15) {
            text = "[";
            for (std::uint32_t i = 0, n = pick(6); i < n; ++i) {
                text += (i == 0 ? "" : ",") + key();
            }
            text += "]";
        } else if (form < 19) {
            text = "{";
            for (std::uint32_t i = 0, n = pick(6); i < n; ++i) {
                // A letter from a to d, with or without a 1, makes eight possible names. With up
                // to five keys repeats are common, and they come in no sorted order, which
                // exercises both replacement and the order by name.
                text += (i == 0 ? "\"" : ",\"") + std::string(1, static_cast<char>('a' + pick(4))) +
                        (pick(2) == 0 ? "1" : "") + "\":" + key();
            }
            text += "}";
        } else {
            text = scalar();
        }
        // One file in eight is damaged. The text must not be empty here, as pick would then take a
        // remainder by zero.
        if (pick(8) == 0 && !text.empty()) {
            // One byte dropped, anywhere: mostly a syntax error.
            text.erase(pick(static_cast<std::uint32_t>(text.size())), 1);
        }
        return text;
    }

private:
    // A value from 0 to n - 1; n must not be 0. Each call uses up one draw, so adding or removing
    // a call anywhere changes the files generated after it.
    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

    std::string scalar() {
        // Besides ordinary numbers these hold values at the edges of a type: 1e39 fits a double
        // but not a float, -1e-50 vanishes in a float, 16777217 is 2^24 + 1 and lies between two
        // floats, and the long integers are at or beyond the limits of 64 bits. Literals and a
        // string supply wrong types.
        static const char* const values[] = {"0",
                                             "1",
                                             "-2",
                                             "0.5",
                                             "-0.0",
                                             "1e39",
                                             "-1e-50",
                                             "18446744073709551615",
                                             "16777217",
                                             "true",
                                             "false",
                                             "null",
                                             "\"s\"",
                                             "1.000000059604644776",
                                             "-9223372036854775809",
                                             "36893488147419103232"};
        return values[pick(sizeof values / sizeof values[0])];
    }

    std::string value(int depth) {
        // Depth ends the recursion: from 2 on, kind is below 10 and the result is a scalar. Above
        // that, 10 and 11 give an array and 12 and 13 an object. value(0) can thus yield [[1]] but
        // never [[[1]]].
        std::uint32_t kind = pick(depth > 1 ? 10 : 14);
        if (kind < 10) {
            return scalar();
        }
        std::string text;
        if (kind < 12) {
            text = "[";
            for (std::uint32_t i = 0, n = pick(4); i < n; ++i) {
                text += (i == 0 ? "" : ",") + value(depth + 1);
            }
            return text + "]";
        }
        text = "{";
        for (std::uint32_t i = 0, n = pick(3); i < n; ++i) {
            // Each member is called "time", so an object of two repeats its name, and a nested
            // object holds a name that counts in a real key but must not count here.
            text += std::string(i == 0 ? "" : ",") + "\"time\":" + value(depth + 1);
        }
        return text + "}";
    }

    std::string numbers(std::uint32_t count) {
        std::string text = "[";
        for (std::uint32_t i = 0; i < count; ++i) {
            // The number of elements is exactly count, but they need not be numbers: scalar also
            // gives literals and a string, and one element in ten comes from value and may be a
            // container.
            text += (i == 0 ? "" : ",") + (pick(10) == 0 ? value(1) : scalar());
        }
        return text + "]";
    }

    std::string key() {
        // One key in 15 is some other value altogether, which makes it malformed unless an object
        // happens to stand in for a key.
        if (pick(15) == 0) {
            return value(0);
        }
        static const char* const names[] = {"time", "location", "rotation", "fov", "Time", "x"};
        std::string text = "{";
        // Three to seven members with names drawn independently, so members may be missing,
        // repeated or in any order. With three, at least one of the four real members is absent.
        for (std::uint32_t i = 0, n = 3 + pick(5); i < n; ++i) {
            std::uint32_t name = pick(6);
            std::string member;
            if (name == 1 || name == 2) {
                // name is an index into names, so 1 is location and 2 is rotation. A location gets
                // two to four elements and a rotation three to five, which puts the right lengths,
                // 3 and 4, in the middle with one too short and one too long on either side.
                member = pick(6) == 0 ? value(1) : numbers(name == 1 ? 2 + pick(3) : 3 + pick(3));
            } else {
                member = pick(6) == 0 ? value(1) : scalar();
            }
            text += std::string(i == 0 ? "\"" : ",\"") + names[name] + "\":" + member;
        }
        return text + "}";
    }

    std::mt19937 random_;
};

TEST(ReaderDifferentialTest, AgreesOnGeneratedFiles) {
    FileGenerator generator(20261230);
    for (int i = 0; i < 3000; ++i) {
        std::string file = generator.file();
        // ASSERT ends the test at the first disagreement, so a single fault does not print
        // thousands of files.
        ASSERT_TRUE(agree(file, {1, 5, whole})) << "generated file " << i;
    }
}

// Every file of the loader's tables with one byte deleted, replaced or
// inserted, at every position.
TEST(ReaderDifferentialTest, AgreesOnEverySingleByteEdit) {
    // Brackets, quotes and separators change the structure, the digit, sign, exponent and point
    // change numbers, and the NUL may end the text early.
    const char edits[] = {'"', ',', ':', '[', ']', '{', '}', '0', '-', 'e', '.', 'x', ' ', '\0'};
    std::size_t compared = 0;
    for (const std::string& file : loaderTableFiles()) {
        // A file of n bytes yields 18n + 3 texts: 15 for each byte, by one deletion and 14
        // replacements, and 3 insertions at each of n + 1 places. At 200 bytes that is 3603 texts,
        // each parsed several times, so the work grows with the square of the length.
        if (file.size() > 200) {
            continue;
        }
        // Runs one past the last byte, because an insertion may also go at the end. Deletion and
        // replacement need an existing byte and are skipped there.
        for (std::size_t at = 0; at <= file.size(); ++at) {
            std::vector<std::string> edited;
            if (at < file.size()) {
                // The edit is made on a temporary copy; file must stay unchanged for the positions
                // that follow.
                edited.push_back(std::string(file).erase(at, 1));
                for (char byte : edits) {
                    std::string replaced = file;
                    replaced[at] = byte;
                    edited.push_back(replaced);
                }
            }
            for (char byte : {',', '"', '\0'}) {
                edited.push_back(std::string(file).insert(at, 1, byte));
            }
            for (const std::string& text : edited) {
                ASSERT_TRUE(agree(text, {1, whole})) << "byte " << at << " of " << file;
                ++compared;
            }
        }
    }
    // Guards against a loop that passes by doing next to nothing, for example if the tables came
    // back empty or nearly every file were over the length limit.
    EXPECT_GT(compared, 10000u);
}

// A source that never ends: a prefix, then the filler byte forever.
class EndlessSource final : public TextSource {
public:
    EndlessSource(std::string prefix, char filler) : prefix_(std::move(prefix)), filler_(filler) {}

    std::size_t read(char* buffer, std::size_t size) override {
        // The inner minimum keeps the subtraction from wrapping once the prefix has been used up.
        // With a prefix of 2 bytes and reads of 8, the first read takes 2 bytes from it and 6
        // fillers; by the second, given_ is 8, the difference is 0 and the buffer is all filler.
        std::size_t fromPrefix = std::min(size, prefix_.size() - std::min(given_, prefix_.size()));
        std::memcpy(buffer, prefix_.data() + given_, fromPrefix);
        std::memset(buffer + fromPrefix, filler_, size - fromPrefix);
        given_ += size;
        // Always a full read, so the reader is never told that the text has ended and has to stop
        // by its own decision.
        return size;
    }
    // Counts the bytes handed out, fillers included, which shows how far the reader went.
    std::size_t given() const { return given_; }

private:
    std::string prefix_;
    char filler_;
    std::size_t given_ = 0;
};

TEST(ReaderDifferentialTest, AnEndlessTextEndsAtItsFirstDecidingByte) {
    std::string keys = "[";
    for (int i = 0; i < 2000; ++i) {
        // Each key is followed by a comma and the array is never closed, so the prefix alone is
        // valid as far as it goes and the next byte decides.
        keys += animationKey(std::to_string(i), "1") + ",";
    }
    struct Case {
        const char* guards;
        std::string prefix;
        char filler;
        AnimationReadResult::Outcome outcome;
        // Zero in each case, also after 2000 good keys: a text that proves unparsable must not
        // leave the frames read before the error in the list.
        std::size_t frames;
    };
    const Case cases[] = {
        {"NUL bytes only, as from /dev/zero: the library takes the first for the end", "", '\0',
         AnimationReadResult::Outcome::unparsable, 0},
        {"a value, then NUL bytes: the end of the text after the value", "[]", '\0',
         AnimationReadResult::Outcome::loaded, 0},
        {"keys, then a syntax error, then more forever", keys + "x", ',',
         AnimationReadResult::Outcome::unparsable, 0},
        {"keys, then NUL bytes inside the open array", keys, '\0',
         AnimationReadResult::Outcome::unparsable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EndlessSource source(c.prefix, c.filler);
        std::vector<CameraFrame> frames;
        // That this call returns at all is part of the test; a reader that first looked for the
        // end of its source would run forever.
        AnimationReadResult result = readAnimation(source, frames);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(frames.size(), c.frames);
        // Read up to the deciding byte and no further than its buffer.
        EXPECT_LE(source.given(), c.prefix.size() + 1 + JsonTextInput::bufferSize);
    }
}

}  // namespace
