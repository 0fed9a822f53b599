#include "support/DocumentReader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Members and elements are reached with the library's filling access: a
// missing member or an element past the end reads as null, a null key as an
// object and a null "location" or "rotation" as an array; anything else that
// is not an object or array is the library's type error. A member that is
// there is looked up first, because the filling access builds a map node
// before it finds out that the member exists.
json& member(json& value, const char* name) {
    if (value.is_object()) {
        json::object_t& object = value.get_ref<json::object_t&>();
        auto found = object.find(name);
        if (found != object.end()) {
            return found->second;
        }
    }
    return value[name];
}

// Integers held as 64-bit integers are rounded to float directly, not by
// way of double, so each value is rounded once.
float number(const json& value) {
    return value.get<float>();
}

CameraFrame readKey(json& key) {
    CameraFrame frame;
    frame.time = number(member(key, "time"));
    json& location = member(key, "location");
    for (std::size_t i = 0; i < 3; ++i) {
        frame.location[i] = number(location[i]);
    }
    json& rotation = member(key, "rotation");
    for (std::size_t i = 0; i < 4; ++i) {
        frame.rotation[i] = number(rotation[i]);
    }
    frame.fov = number(member(key, "fov"));
    return frame;
}

// The library's destructor gathers the children of each container into a
// vector it allocates, and an allocation that fails there ends the process
// from inside a noexcept destructor. Emptied from the leaves up, the document
// leaves it nothing to gather. Nesting deeper than any animation file has is
// left to the library.
constexpr int dismantleDepth = 64;

void dismantle(json& value, int depth) noexcept {
    if (depth == 0) {
        return;
    }
    if (value.is_array()) {
        json::array_t& elements = value.get_ref<json::array_t&>();
        while (!elements.empty()) {
            dismantle(elements.back(), depth - 1);
            elements.pop_back();
        }
    } else if (value.is_object()) {
        json::object_t& members = value.get_ref<json::object_t&>();
        while (!members.empty()) {
            auto last = std::prev(members.end());
            dismantle(last->second, depth - 1);
            members.erase(last);
        }
    }
}

struct DismantledOnExit {
    json& document;
    ~DismantledOnExit() { dismantle(document, dismantleDepth); }
};

}  // namespace

AnimationReadResult readAnimationDocument(std::string_view text, std::vector<CameraFrame>& frames) {
    AnimationReadResult result;
    frames.clear();
    // Parsed from memory: the library reads a stream one character at a time.
    json document = json::parse(text.data(), text.data() + text.size(), nullptr,
                                /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (document.is_discarded()) {
        result.outcome = AnimationReadResult::Outcome::unparsable;
        return result;
    }
    DismantledOnExit dismantled{document};
    std::size_t index = 0;
    const std::string* name = nullptr;
    try {
        if (document.is_array()) {
            json::array_t& keys = document.get_ref<json::array_t&>();
            frames.reserve(keys.size());
            for (; index < keys.size(); ++index) {
                frames.push_back(readKey(keys[index]));
            }
        } else if (document.is_object()) {
            // std::map keeps the members in byte-wise order of their names.
            json::object_t& keys = document.get_ref<json::object_t&>();
            frames.reserve(keys.size());
            for (auto& [memberName, key] : keys) {
                name = &memberName;
                frames.push_back(readKey(key));
            }
        } else if (!document.is_null()) {
            frames.reserve(1);
            frames.push_back(readKey(document));
        }
    } catch (const json::exception& error) {
        result.outcome = AnimationReadResult::Outcome::malformedKey;
        result.key = name != nullptr ? *name : std::to_string(index);
        result.message = error.what();
    }
    return result;
}

std::uint64_t libraryStopOffset(std::string_view text) {
    struct Stop {
        std::size_t position = 0;
        bool null() { return true; }
        bool boolean(bool) { return true; }
        bool number_integer(json::number_integer_t) { return true; }
        bool number_unsigned(json::number_unsigned_t) { return true; }
        bool number_float(json::number_float_t, const json::string_t&) { return true; }
        bool string(json::string_t&) { return true; }
        bool binary(json::binary_t&) { return true; }
        bool start_object(std::size_t) { return true; }
        bool end_object() { return true; }
        bool start_array(std::size_t) { return true; }
        bool end_array() { return true; }
        bool key(json::string_t&) { return true; }
        bool parse_error(std::size_t at, const std::string&, const json::exception&) {
            position = at;
            return false;
        }
    } stop;
    json::sax_parse(text.begin(), text.end(), &stop, json::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/false);
    // The library counts the byte it stopped at, or the end as one byte more.
    return std::min<std::uint64_t>(stop.position > 0 ? stop.position - 1 : 0, text.size());
}
