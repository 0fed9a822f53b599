"""Reading an animation file as the plug-in reads it.

The game plays what the plug-in's reader makes of a file, so this reader
follows it rule for rule (tests/corpus/animation holds the files both are
held to): the text is one JSON value as json_text reads it; an array of
keys, an object whose member values are the keys in byte-wise order of
their names, null for none, or any other value, which is itself one
malformed key. A key is an object with the numbers "time", "location"
(three), "rotation" (four: w, x, y, z) and "fov"; further elements and
members are ignored, true and false read as 1 and 0, and every number is
rounded to a 32-bit float once, so a number beyond a float's range reads as
infinite. The first malformed key ends the reading, with the keys before it.
"""

import array
import collections
import os
import re
import stat

from .game import int_to_float32
from .json_text import INTEGER_RANGE, JsonTextError, decode
from .wording import shown_text

LOADED = "loaded"
UNPARSABLE = "unparsable"
MALFORMED = "malformed key"

# One key, its numbers as the plug-in keeps them (32-bit floats).
Key = collections.namedtuple("Key", "time location rotation fov")


class AnimationReading(collections.namedtuple(
        "AnimationReading", "outcome keys labels key problem")):
    """What reading gave: the outcome; the keys read (those before a
    malformed key) and how a message names each ('key 3', 'key "a"'); the
    malformed key's name (its index in an array, its member name in an
    object) and what is wrong with it, or why the text is not JSON."""

    @property
    def key_label(self):
        """How a message names the malformed key."""
        return self.labels[len(self.keys)] if self.key is not None else None


class FileRefused(Exception):
    """The file cannot be read, as the plug-in cannot read it; says why."""


# Quoted text from the file is cut at this many characters.
QUOTE_LIMIT = 40

# Characters that would break a message's line or look like markup.
_ESCAPED = re.compile('["\\\\\x00-\x1f\x7f-\x9f\u2028\u2029\ud800-\udfff]')

def read_animation(data):
    """The AnimationReading of a file's bytes."""
    try:
        document = decode(data)
    except JsonTextError as error:
        return AnimationReading(UNPARSABLE, [], [], None, str(error))
    if document is None:
        return AnimationReading(LOADED, [], [], None, None)
    if isinstance(document, list):
        named = ((str(index), "key %d" % index, item)
                 for index, item in enumerate(document))
    elif isinstance(document, dict):
        named = ((name, "key " + quoted(name), document[name])
                 for name in sorted(document,
                                    key=lambda name: name.encode("utf-8")))
    else:
        return AnimationReading(MALFORMED, [], ["key 0"], "0",
                                "it is %s, not an object" % describe(document))
    numbers = []
    labels = []
    for name, label, item in named:
        problem = _read_numbers(item, numbers)
        labels.append(label)
        if problem:
            return AnimationReading(MALFORMED, _keys(numbers), labels, name,
                                    problem)
    return AnimationReading(LOADED, _keys(numbers), labels, None, None)


def _keys(numbers):
    # Each number to a float at once; a value beyond a float's range is
    # infinite, as the plug-in's conversion gives.
    floats = array.array("f", numbers).tolist()
    return [Key(floats[i], tuple(floats[i + 1:i + 4]),
                tuple(floats[i + 4:i + 8]), floats[i + 8])
            for i in range(0, len(floats), 9)]


# The integers a double holds exactly.
_EXACT = (-2 ** 53, 2 ** 53)


def _double(value):
    """A number of the file as a double whose rounding to a float is the
    plug-in's: an integer is rounded once, beyond 64 bits it is a double."""
    if isinstance(value, float):
        return value
    if _EXACT[0] <= value <= _EXACT[1]:
        return float(value)
    if INTEGER_RANGE[0] <= value <= INTEGER_RANGE[1]:
        return int_to_float32(value)
    return float(value)


def read_key(item):
    """(Key, None) for a key the plug-in reads, else (None, what is wrong),
    the first problem in the plug-in's order: time, location, rotation, fov."""
    numbers = []
    problem = _read_numbers(item, numbers)
    return (None, problem) if problem else (_keys(numbers)[0], None)


def _read_numbers(item, numbers):
    """Appends the key's nine numbers to numbers; what is wrong with the key,
    the first problem in the plug-in's order, or None."""
    if type(item) is dict:
        # The common key at once: nine plain numbers.
        location = item.get("location")
        rotation = item.get("rotation")
        if (type(location) is list and type(rotation) is list
                and len(location) >= 3 and len(rotation) >= 4):
            found = [item.get("time"), location[0], location[1], location[2],
                     rotation[0], rotation[1], rotation[2], rotation[3],
                     item.get("fov")]
            if all(type(v) is float or (type(v) is int and _EXACT[0] <= v
                                        <= _EXACT[1]) for v in found):
                numbers.extend(found)
                return None
    if item is None:
        # As an object without members.
        return 'it is null, a key without "time"'
    if not isinstance(item, dict):
        return "it is %s, not an object" % describe(item)
    found = []
    for name, count in (("time", 0), ("location", 3), ("rotation", 4),
                        ("fov", 0)):
        value = item.get(name)
        if count == 0:
            if not is_number(value):
                return _not_a_number(name, name in item, value)
            found.append(value)
            continue
        if value is None:
            # As an empty list: its first value is missing.
            return '"%s" is %s' % (name, "null" if name in item else "missing")
        if not isinstance(value, list):
            return '"%s" is %s, not a list of %d numbers' % (
                name, describe(value), count)
        for index in range(count):
            element = value[index] if index < len(value) else None
            if not is_number(element):
                return _not_a_number("%s[%d]" % (name, index),
                                     index < len(value), element)
        found.extend(value[:count])
    numbers.extend(_double(value) for value in found)
    return None


def is_number(value):
    # true and false read as 1 and 0.
    return isinstance(value, (int, float))


def _not_a_number(what, present, value):
    if not present:
        return '"%s" is missing' % what
    return '"%s" is %s, not a number' % (what, describe(value))


def describe(value):
    """A short description of a value from the file, for a message."""
    if value is None:
        return "null"
    if isinstance(value, list):
        if not value:
            return "an empty list"
        return "a list of %d value%s" % (len(value),
                                         "" if len(value) == 1 else "s")
    if isinstance(value, dict):
        return "an object"
    if isinstance(value, str):
        return "the text " + quoted(value)
    if isinstance(value, bool):
        return "true" if value else "false"
    return "a number"


def quoted(text):
    """text in double quotes, with control characters escaped, cut at
    QUOTE_LIMIT characters with a mark that says how many were left out."""
    rest = len(text) - QUOTE_LIMIT
    shown = _ESCAPED.sub(_escape, text[:QUOTE_LIMIT])
    if rest > 0:
        return '"%s" (and %d more characters)' % (shown, rest)
    return '"%s"' % shown


def _escape(found):
    char = found.group()
    return "\\" + char if char in '"\\' else "\\u%04x" % ord(char)


def read_file(path):
    """The bytes of the file at path, read as the plug-in reads a file: a
    regular file only, a device, a pipe or a socket refused before it is
    opened, and opened without waiting should one take the file's place.
    Raises FileRefused, whose message shows the path as a report can."""
    shown = shown_text(path)
    try:
        kind = os.stat(path).st_mode
    except OSError as error:
        raise FileRefused("cannot read '%s': %s"
                          % (shown, error.strerror or error)) from None
    if stat.S_ISDIR(kind):
        raise FileRefused("'%s' is a folder, not a file" % shown)
    if not stat.S_ISREG(kind):
        raise FileRefused("'%s' is a device, a pipe or a socket, not a file; "
                          "the game refuses to open one too" % shown)
    flags = (os.O_RDONLY | getattr(os, "O_NONBLOCK", 0)
             | getattr(os, "O_NOCTTY", 0) | getattr(os, "O_BINARY", 0))
    try:
        descriptor = os.open(path, flags)
    except OSError as error:
        raise FileRefused("cannot open '%s': %s"
                          % (shown, error.strerror or error)) from None
    try:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise FileRefused("'%s' is no longer a file" % shown)
        with os.fdopen(descriptor, "rb") as stream:
            descriptor = None
            return stream.read()
    except OSError as error:
        raise FileRefused("cannot read '%s': %s"
                          % (shown, error.strerror or error)) from None
    finally:
        if descriptor is not None:
            os.close(descriptor)


def shown_keys(keys):
    """The keys in the order the plug-in shows them, with their places in
    the file, and the places of the keys it never shows. At each moment it
    shows the latest key at or before it, and of keys with one time the
    first in the file: so a file out of time order plays as the file sorted
    by time, and a key with the time of an earlier one never shows."""
    order = sorted(range(len(keys)), key=lambda index: keys[index].time)
    shown = []
    hidden = []
    for index in order:
        if shown and keys[shown[-1]].time == keys[index].time:
            hidden.append(index)
        else:
            shown.append(index)
    return [(index, keys[index]) for index in shown], sorted(hidden)
