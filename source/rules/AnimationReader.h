#pragma once

#include <string>
#include <vector>

#include "BufferedText.h"
#include "CameraFrame.h"
#include "JsonLexer.h"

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
    SyntaxError syntax;   // unparsable: the first place where the text stops being JSON
};

// Reads the keys of an animation file's text into frames, replacing what
// frames held, as the text streams in: no document is built, so memory is
// the frames, one buffer, the names of a top-level object's members and a
// bit for each level of nesting; white space, numbers, strings and member
// names that no key needs take none, however long. The frame list is sized
// from the source's size as the keys come in. The text is one JSON value,
// by the JSON library's rules (a UTF-8 byte-order mark may precede it;
// comments and anything after the value make it unparsable, and a NUL byte
// ends it, as the library has it): an array of keys, an object whose member
// values are the keys in ascending byte-wise order of their names (a
// repeated name keeps its last value), null for none, or any other value,
// which is itself one (malformed) key. A key is an object with the numbers
// "time", "location" [0..2], "rotation" [0..3] (W, X, Y, Z) and "fov"; true
// and false read as 1 and 0, every number is rounded to float once, from
// the library's 64-bit integer or double. A missing member or element reads
// as null, a null key as an object without members, a null "location" or
// "rotation" as an empty array, as the library's filling access makes them
// up. A syntax error anywhere wins over a malformed key before it; after a
// malformed key, frames holds the keys before it, after a syntax error none.
// The text ends where the source gives no more. Throws only std::bad_alloc.
AnimationReadResult readAnimation(TextSource& source, std::vector<CameraFrame>& frames);
