#include "AnimationReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonTextInput.h"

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

Member memberNamed(std::string_view name) {
    using namespace std::string_view_literals;
    if (name == "time"sv) {
        return Member::time;
    }
    if (name == "location"sv) {
        return Member::location;
    }
    if (name == "rotation"sv) {
        return Member::rotation;
    }
    if (name == "fov"sv) {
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
    FrameFiller(std::vector<CameraFrame>& frames, const JsonTextInput& input)
        : frames_(frames), input_(input) {}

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

    // A member name: all of a top-level object's is kept, to order the
    // keys by; of a key's own only which member it names.
    void name(const std::string& text) {
        if (depth_ == 1) {
            name_ = text;
        } else if (depth_ == 2 && key_.type == Type::object) {
            member_ = memberNamed(text);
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
            list.reserve(grownCapacity(list, input_.bytesRead(), input_.knownSize()));
        }
    }

    std::vector<CameraFrame>& frames_;
    const JsonTextInput& input_;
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

// The library's events for one JSON value, handed to the filler; the
// input is told where each value ends. Every number becomes a float once,
// from the library's 64-bit integer or double, as its get<float> does.
class Events {
public:
    Events(FrameFiller& filler, JsonTextInput& input) : filler_(filler), input_(input) {}

    bool null() { return scalar(Type::null, 0.0f); }
    bool boolean(bool value) { return scalar(Type::boolean, value ? 1.0f : 0.0f); }
    bool number_integer(json::number_integer_t value) {
        return number(Type::number_integer, static_cast<float>(value));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return number(Type::number_unsigned, static_cast<float>(value));
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return number(Type::number_float, static_cast<float>(value));
    }
    bool string(json::string_t&) { return scalar(Type::string, 0.0f); }
    bool binary(json::binary_t&) { return true; }  // no JSON text holds one
    bool start_object(std::size_t) {
        input_.valueEnded();
        filler_.open(Type::object);
        return true;
    }
    bool start_array(std::size_t) {
        input_.valueEnded();
        filler_.open(Type::array);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& name) {
        input_.valueEnded();
        filler_.name(name);
        return true;
    }

    // Where the library stopped, in the text's lines and characters, and its
    // reason without its own position (bytes, and lines ended by LF only).
    bool parse_error(std::size_t position, const std::string&, const json::exception& error) {
        syntax_.offset = input_.textOffset(position);
        TextPosition where = input_.positionOf(syntax_.offset);
        syntax_.line = where.line;
        syntax_.column = where.column;
        syntax_.what = libraryReason(error.what());
        return false;
    }

    SyntaxError& syntax() { return syntax_; }

private:
    // "[json.exception.parse_error.101] parse error at line 1, column 4: the
    // reason" or "[json.exception.out_of_range.406] the reason".
    static std::string libraryReason(std::string_view what) {
        std::size_t named = what.find("] ");
        if (what.starts_with("[json.exception.") && named != std::string_view::npos) {
            what.remove_prefix(named + 2);
        }
        std::size_t placed = what.find(": ");
        if (what.starts_with("parse error") && placed != std::string_view::npos) {
            what.remove_prefix(placed + 2);
        }
        return std::string(what);
    }

    bool scalar(Type type, float number) {
        input_.valueEnded();
        filler_.scalar(type, number);
        return true;
    }
    bool number(Type type, float number) {
        input_.numberEnded();
        filler_.scalar(type, number);
        return true;
    }
    bool close() {
        input_.valueEnded();
        filler_.close();
        return true;
    }

    FrameFiller& filler_;
    JsonTextInput& input_;
    SyntaxError syntax_;
};

}  // namespace

AnimationReadResult readAnimation(TextSource& source, std::vector<CameraFrame>& frames) {
    frames.clear();
    JsonTextInput input(source);
    FrameFiller filler(frames, input);
    Events events(filler, input);
    bool parsed = json::sax_parse(input.begin(), JsonTextInput::end(), &events,
                                  json::input_format_t::json, /*strict=*/true,
                                  /*ignore_comments=*/false);
    if (!parsed) {
        frames.clear();
        AnimationReadResult result;
        result.outcome = AnimationReadResult::Outcome::unparsable;
        result.syntax = std::move(events.syntax());
        return result;
    }
    return filler.finish();
}
