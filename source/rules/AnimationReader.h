#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CameraFrame.h"
#include "TextSource.h"

// Where a text stops being one JSON value, and the JSON library's reason:
// the byte it stopped at, and that byte's line and column (TextPosition.h).
struct SyntaxError {
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    std::string what;  // "syntax error while parsing array - unexpected '}'; expected ']'"
};

// What reading the text of an animation file gave.
struct AnimationReadResult {
    enum class Outcome {
        loaded,        // every key was read
        unparsable,    // the text is not one valid JSON value; syntax says where and why
        malformedKey,  // a key could not be read; key and message say which and why
    };
    Outcome outcome = Outcome::loaded;
    std::string key;  // the malformed key's array index, or its member name in a top-level object
    std::string message;  // the JSON library's message for the malformed key
    SyntaxError syntax;   // unparsable: where the library stopped, and why
};

// Reads the keys of an animation file's text into frames, replacing what
// frames held. The JSON library parses the text as it streams in (its SAX
// events: no document is built): one JSON value, no comments, nothing after
// it, a UTF-8 byte-order mark skipped and a NUL byte taken for the end, as
// the library has it. The keys are the elements of a top-level array, the
// member values of a top-level object in ascending byte-wise order of their
// names (a repeated name keeps its last value), none for null, or any other
// value, which is itself one (malformed) key. A key is an object with the
// numbers "time", "location" [0..2], "rotation" [0..3] (W, X, Y, Z) and
// "fov"; true and false read as 1 and 0, every number is rounded to float
// once, from the library's 64-bit integer or double. A missing member or
// element reads as null, a null key as an object without members, a null
// "location" or "rotation" as an empty array, as the library's filling
// access makes them up. A syntax error anywhere wins over a malformed key
// before it; after a malformed key, frames holds the keys before it, after
// a syntax error none. Memory is the frames, two buffers, the names of a
// top-level object's members, and what the library holds: the string or
// number it is reading, the bytes since the last one (a run of white space
// outside strings counts one byte) and a bit for each level of nesting. The
// text ends where the source gives no more. Throws only std::bad_alloc.
AnimationReadResult readAnimation(TextSource& source, std::vector<CameraFrame>& frames);
