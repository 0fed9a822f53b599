#include "AnimationReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonLexer.h"

namespace {

using nlohmann::json;
using Type = json::value_t;

// How the document walk reaches a value, which decides the library's type
// error when the value does not fit.
enum class Access {
    asNumber,  // converted to float: 302
    byName,    // a member looked up in it: 305, string argument
    byIndex,   // an element looked up in it: 305, numeric argument
};

// Why a key is malformed: the first access that failed, and the type of the
// value it met.
struct Fault {
    Access access;
    Type type;
};

// The library's own message for that failure: the failing access is made on
// a value of the same type, so the wording is the library's by construction.
std::string libraryMessage(Fault fault) {
    json value(fault.type);
    try {
        switch (fault.access) {
            case Access::asNumber:
                static_cast<void>(value.get<float>());
                break;
            case Access::byName:
                static_cast<void>(value["time"]);
                break;
            case Access::byIndex:
                static_cast<void>(value[0]);
                break;
        }
    } catch (const json::type_error& error) {
        return error.what();
    }
    // Every fault the reader records is one the library refuses.
    return "type error";
}

bool isNumber(Type type) {
    return type == Type::boolean || type == Type::number_integer || type == Type::number_unsigned ||
           type == Type::number_float;
}

// A value as the walk would meet it: its type, and its float when it has
// one. Missing reads as null.
struct Reading {
    Type type = Type::null;
    float number = 0.0f;
};

std::optional<Fault> readNumber(const Reading& value, float& out) {
    if (!isNumber(value.type)) {
        return Fault{Access::asNumber, value.type};
    }
    out = value.number;
    return std::nullopt;
}

// "location" or "rotation": a missing or null member reads as an empty
// array, so its first element as null.
template <std::size_t N>
struct ElementsReading {
    Type type = Type::null;
    Reading elements[N];
    std::size_t seen = 0;

    void start(Type memberType) {
        *this = ElementsReading{};
        type = memberType;
    }
    void add(const Reading& element) {
        if (seen < N) {
            elements[seen++] = element;
        }
    }
    std::optional<Fault> read(float (&out)[N]) const {
        if (type != Type::null && type != Type::array) {
            return Fault{Access::byIndex, type};
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (auto fault = readNumber(elements[i], out[i])) {
                return fault;
            }
        }
        return std::nullopt;
    }
};

enum class Member { time, location, rotation, fov, other };

// The longest of the names above: a longer member name is none of them.
constexpr std::size_t longestMemberName = 8;

Member memberNamed(const std::string& name) {
    if (name == "time") {
        return Member::time;
    }
    if (name == "location") {
        return Member::location;
    }
    if (name == "rotation") {
        return Member::rotation;
    }
    if (name == "fov") {
        return Member::fov;
    }
    return Member::other;
}

// One key's members as they stand when the key closes: a repeated member
// keeps its last value, as in the document.
struct KeyReading {
    Type type = Type::null;
    Reading time;
    ElementsReading<3> location;
    ElementsReading<4> rotation;
    Reading fov;

    // Read in the walk's order: "time", "location" 0 to 2, "rotation" 0 to 3,
    // "fov"; the first that fails decides.
    std::optional<Fault> read(CameraFrame& frame) const {
        if (type == Type::null) {
            // Made up as an object without members: "time" is missing.
            return Fault{Access::asNumber, Type::null};
        }
        if (type != Type::object) {
            return Fault{Access::byName, type};
        }
        if (auto fault = readNumber(time, frame.time)) {
            return fault;
        }
        if (auto fault = location.read(frame.location)) {
            return fault;
        }
        if (auto fault = rotation.read(frame.rotation)) {
            return fault;
        }
        return readNumber(fov, frame.fov);
    }
};

// A key of a top-level object, kept until the text has ended, when the
// member names decide the order.
struct NamedKey {
    std::string name;
    std::size_t order;  // its place in the file
    CameraFrame frame;
    std::optional<Fault> fault;
};

// The capacity to grow a full list of `held` entries to, `read` bytes into
// a text of `size`: room for as many more as the rest holds at the rate seen
// so far, and a sixteenth to spare, so that a file of evenly written keys
// is moved once its size has been judged; never more than double, as the
// rest may be white space, and at least an eighth more, so that a list is
// moved a bounded number of times.
template <typename T>
std::size_t grownCapacity(const std::vector<T>& list, std::uint64_t read,
                          std::optional<std::uint64_t> size) {
    const std::size_t held = list.size();
    const double least = static_cast<double>(held + held / 8 + 16);
    const double most = static_cast<double>(held + std::max<std::size_t>(held, 16));
    double wanted = most;
    if (size) {
        std::uint64_t rest = *size > read ? *size - read : 0;
        double expected = static_cast<double>(held) * static_cast<double>(rest) /
                          static_cast<double>(std::max<std::uint64_t>(read, 1));
        wanted =
            std::clamp(static_cast<double>(held) + expected * (17.0 / 16.0) + 16.0, least, most);
    }
    return std::min(static_cast<std::size_t>(wanted), list.max_size());
}

// The values, containers and member names of the text, turned into frames
// as they come. Depth is the number of containers open: the top-level value
// is met at depth 0, the keys at 1, their members at 2 and the elements of
// "location" and "rotation" at 3; anything deeper only moves the depth.
class FrameFiller {
public:
    FrameFiller(std::vector<CameraFrame>& frames, const JsonLexer& lexer)
        : frames_(frames), lexer_(lexer) {}

    void scalar(Type type, float number) {
        value(type, number);
        if (depth_ == 1) {
            endKey();
        }
    }
    void open(Type type) {
        value(type, 0.0f);
        ++depth_;
    }
    void close() {
        if (--depth_ == 1) {
            endKey();
        }
    }

    // How much of the next member name is needed: all of a top-level
    // object's, which order the keys; enough of a key's own to tell which it
    // is; none of any other.
    std::size_t nameKeep() const {
        if (depth_ == 1) {
            return std::numeric_limits<std::size_t>::max();
        }
        if (depth_ == 2 && key_.type == Type::object) {
            return longestMemberName;
        }
        return 0;
    }
    void name(JsonLexer& lexer) {
        if (depth_ == 1) {
            name_ = std::move(lexer.text());
        } else if (depth_ == 2 && key_.type == Type::object) {
            member_ = lexer.textWhole() ? memberNamed(lexer.text()) : Member::other;
        }
    }

    // After the whole text has been read as one value.
    AnimationReadResult finish();

private:
    void value(Type type, float number);
    void endKey();
    AnimationReadResult malformed(std::string key, Fault fault);

    template <typename T>
    void makeRoom(std::vector<T>& list) {
        if (list.size() == list.capacity()) {
            list.reserve(grownCapacity(list, lexer_.bytesRead(), lexer_.knownSize()));
        }
    }

    std::vector<CameraFrame>& frames_;
    const JsonLexer& lexer_;
    std::size_t depth_ = 0;
    Type top_ = Type::discarded;
    KeyReading key_;
    Member member_ = Member::other;
    // A top-level array: the keys so far, and the first malformed one.
    std::size_t keyCount_ = 0;
    std::optional<std::pair<std::size_t, Fault>> firstFault_;
    // A top-level object: the name of the key being read, and every key.
    std::string name_;
    std::vector<NamedKey> named_;
};

void FrameFiller::value(Type type, float number) {
    switch (depth_) {
        case 0:
            top_ = type;
            break;
        case 1:
            key_ = KeyReading{};
            key_.type = type;
            member_ = Member::other;
            break;
        case 2:
            if (key_.type != Type::object) {
                break;
            }
            switch (member_) {
                case Member::time:
                    key_.time = {type, number};
                    break;
                case Member::location:
                    key_.location.start(type);
                    break;
                case Member::rotation:
                    key_.rotation.start(type);
                    break;
                case Member::fov:
                    key_.fov = {type, number};
                    break;
                case Member::other:
                    break;
            }
            break;
        case 3:
            if (key_.type != Type::object) {
                break;
            }
            if (member_ == Member::location && key_.location.type == Type::array) {
                key_.location.add({type, number});
            } else if (member_ == Member::rotation && key_.rotation.type == Type::array) {
                key_.rotation.add({type, number});
            }
            break;
        default:
            break;
    }
}

void FrameFiller::endKey() {
    if (top_ == Type::array) {
        std::size_t index = keyCount_++;
        if (firstFault_) {
            return;  // the keys after a malformed one are not read
        }
        CameraFrame frame;
        if (auto fault = key_.read(frame)) {
            firstFault_.emplace(index, *fault);
        } else {
            makeRoom(frames_);
            frames_.push_back(frame);
        }
    } else if (top_ == Type::object) {
        NamedKey named{std::move(name_), named_.size(), {}, std::nullopt};
        named.fault = key_.read(named.frame);
        makeRoom(named_);
        named_.push_back(std::move(named));
    }
}

AnimationReadResult FrameFiller::malformed(std::string key, Fault fault) {
    AnimationReadResult result;
    result.outcome = AnimationReadResult::Outcome::malformedKey;
    result.key = std::move(key);
    result.message = libraryMessage(fault);
    return result;
}

AnimationReadResult FrameFiller::finish() {
    switch (top_) {
        case Type::null:
            return {};
        case Type::array:
            if (firstFault_) {
                return malformed(std::to_string(firstFault_->first), firstFault_->second);
            }
            return {};
        case Type::object: {
            // Byte-wise order of the names; of a repeated name the last in
            // the file counts, as the document keeps it. std::sort, unlike a
            // stable sort, needs no memory of its own.
            std::sort(named_.begin(), named_.end(), [](const NamedKey& a, const NamedKey& b) {
                int byName = a.name.compare(b.name);
                return byName != 0 ? byName < 0 : a.order < b.order;
            });
            frames_.reserve(named_.size());
            for (std::size_t i = 0; i < named_.size(); ++i) {
                if (i + 1 < named_.size() && named_[i + 1].name == named_[i].name) {
                    continue;
                }
                if (named_[i].fault) {
                    return malformed(std::move(named_[i].name), *named_[i].fault);
                }
                frames_.push_back(named_[i].frame);
            }
            return {};
        }
        default:
            // A top-level scalar is one key, and it is no object.
            return malformed("0", Fault{Access::byName, top_});
    }
}

// Which containers are open, the innermost last, a bit each: the text can
// nest them as deep as it is long.
class OpenContainers {
public:
    bool empty() const { return depth_ == 0; }
    bool innermostIsArray() const {
        std::size_t at = depth_ - 1;
        return (words_[at / 64] >> (at % 64) & 1) != 0;
    }
    void push(bool array) {
        if (depth_ / 64 == words_.size()) {
            words_.push_back(0);
        }
        std::uint64_t bit = std::uint64_t{1} << (depth_ % 64);
        words_[depth_ / 64] = array ? words_[depth_ / 64] | bit : words_[depth_ / 64] & ~bit;
        ++depth_;
    }
    void pop() { --depth_; }

private:
    std::vector<std::uint64_t> words_;
    std::size_t depth_ = 0;
};

// One JSON value and the end of the text after it, as the library's event
// parser reads them, with the filler told of each value, container and
// member name in the library's order. False, with the error, at the first
// token that does not fit.
bool parse(JsonLexer& lexer, FrameFiller& filler, SyntaxError& error) {
    auto fail = [&](std::string_view expected) {
        error = lexer.unexpected(expected);
        return false;
    };
    // A member name, just read, and the ':' after it.
    auto nameAndSeparator = [&](JsonToken token) {
        if (token != JsonToken::string) {
            return fail("a member name in double quotes");
        }
        filler.name(lexer);
        if (lexer.next() != JsonToken::nameSeparator) {
            return fail("':'");
        }
        return true;
    };
    OpenContainers open;
    JsonToken token = lexer.next();
    for (;;) {
        // A value is due, and token is its first.
        switch (token) {
            case JsonToken::beginObject:
                filler.open(Type::object);
                token = lexer.next(filler.nameKeep());
                if (token == JsonToken::endObject) {
                    filler.close();
                    break;
                }
                if (!nameAndSeparator(token)) {
                    return false;
                }
                open.push(false);
                token = lexer.next();
                continue;
            case JsonToken::beginArray:
                filler.open(Type::array);
                token = lexer.next();
                if (token == JsonToken::endArray) {
                    filler.close();
                    break;
                }
                open.push(true);
                continue;
            case JsonToken::trueLiteral:
                filler.scalar(Type::boolean, 1.0f);
                break;
            case JsonToken::falseLiteral:
                filler.scalar(Type::boolean, 0.0f);
                break;
            case JsonToken::nullLiteral:
                filler.scalar(Type::null, 0.0f);
                break;
            case JsonToken::string:
                filler.scalar(Type::string, 0.0f);
                break;
            case JsonToken::signedInteger:
                filler.scalar(Type::number_integer, lexer.number());
                break;
            case JsonToken::unsignedInteger:
                filler.scalar(Type::number_unsigned, lexer.number());
                break;
            case JsonToken::floatingNumber:
                filler.scalar(Type::number_float, lexer.number());
                break;
            default:
                return fail("a value");
        }
        // After a value: the containers it ends, then the next value of the
        // one around it.
        for (;;) {
            if (open.empty()) {
                if (lexer.next() != JsonToken::end) {
                    return fail("the end of the text");
                }
                return true;
            }
            token = lexer.next();
            if (open.innermostIsArray()) {
                if (token == JsonToken::valueSeparator) {
                    token = lexer.next();
                    break;
                }
                if (token != JsonToken::endArray) {
                    return fail("',' or ']'");
                }
            } else {
                if (token == JsonToken::valueSeparator) {
                    if (!nameAndSeparator(lexer.next(filler.nameKeep()))) {
                        return false;
                    }
                    token = lexer.next();
                    break;
                }
                if (token != JsonToken::endObject) {
                    return fail("',' or '}'");
                }
            }
            filler.close();
            open.pop();
        }
    }
}

}  // namespace

AnimationReadResult readAnimation(TextSource& source, std::vector<CameraFrame>& frames) {
    frames.clear();
    JsonLexer lexer(source);
    FrameFiller filler(frames, lexer);
    SyntaxError error;
    if (!parse(lexer, filler, error)) {
        frames.clear();
        AnimationReadResult result;
        result.outcome = AnimationReadResult::Outcome::unparsable;
        result.syntax = std::move(error);
        return result;
    }
    return filler.finish();
}
