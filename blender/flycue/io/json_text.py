"""JSON text as the plug-in's JSON library reads it.

Python's json module and the library differ at the edges, and a file must
read the same on both sides: the library ends the text at a NUL byte, skips
one UTF-8 byte-order mark, refuses text that is not UTF-8, a string holding
half of a surrogate pair, NaN and Infinity, and a number beyond the range of
a double; it reads containers nested to any depth. Numbers with a fraction
or an exponent are Python floats; integers are made by the caller's
function from their text, as the library's integer types differ from
Python's.
"""

import json
import math
import re

BYTE_ORDER_MARK = b"\xef\xbb\xbf"

# Where a string may hold an escaped surrogate: only then are the strings
# searched for one.
_SURROGATE_ESCAPE = re.compile(r"\\u[dD][89a-fA-F]")
# Integers of fewer digits are within a double's range.
_DOUBLE_DIGITS = 309
# The library's integers; one beyond them it reads as a double.
INTEGER_RANGE = (-2 ** 63, 2 ** 64 - 1)
_SURROGATE = re.compile("[\ud800-\udfff]")
_WHITESPACE = re.compile(r"[ \t\n\r]*")
_NUMBER = re.compile(r"-?(?:0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?")
_LITERALS = (("true", True), ("false", False), ("null", None))


class JsonTextError(ValueError):
    """The text is not one JSON value the library reads; says why."""


def decode(data, parse_int=int):
    """The JSON value of the bytes data; parse_int makes an integer from its
    text, a number with a fraction or an exponent is a float. Raises
    JsonTextError."""
    text = _text_of(data)

    def integer(literal):
        if len(literal.lstrip("-")) >= _DOUBLE_DIGITS:
            _double(literal)
        return parse_int(literal)
    decoder = json.JSONDecoder(parse_int=integer, parse_float=_double,
                               parse_constant=_refuse_constant)
    try:
        try:
            document = decoder.decode(text)
        except RecursionError:
            # Nested deeper than Python's stack allows: read without it.
            document = decode_without_recursion(text, integer, _double)
    except json.JSONDecodeError as error:
        raise JsonTextError(str(error)) from None
    if _SURROGATE_ESCAPE.search(text):
        _refuse_surrogates(document)
    return document


def _double(literal):
    value = float(literal)
    if value in (math.inf, -math.inf):
        raise JsonTextError("the number %s%s is beyond the range of a double"
                            % (literal[:20], "..." if len(literal) > 20
                                             else ""))
    return value


def _text_of(data):
    # A Ctrl-Z ends the text, as Windows' text mode ends a file there (the
    # game reads it so, and the module applies the rule on every build); a
    # NUL byte ends it too (outside a string, where the library stops; inside
    # one the rest cannot close it).
    data = data.split(b"\x1a", 1)[0].split(b"\0", 1)[0]
    if data.startswith(BYTE_ORDER_MARK):
        data = data[len(BYTE_ORDER_MARK):]
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise JsonTextError("byte %d is not UTF-8 text" % error.start) from None


def _refuse_constant(name):
    raise JsonTextError("%s is not a JSON number" % name)


def _refuse_surrogates(document):
    """Python's reader keeps an escaped surrogate without its other half
    (the halves of a pair become one character); the library refuses it."""
    pending = [document]
    while pending:
        value = pending.pop()
        if isinstance(value, str):
            texts = (value,)
        elif isinstance(value, list):
            pending.extend(value)
            continue
        elif isinstance(value, dict):
            pending.extend(value.values())
            texts = value.keys()
        else:
            continue
        for text in texts:
            found = _SURROGATE.search(text)
            if found:
                raise JsonTextError(
                    "a string holds \\u%04x, half of a surrogate pair "
                    "without its other half" % ord(found.group()))


def decode_without_recursion(text, parse_int, parse_float):
    """The JSON value of text, read with a stack of its own: the same value
    and the same errors as json's reader, at any depth."""
    stack = []  # the open containers, each [container, its member name]
    position = _WHITESPACE.match(text, 0).end()
    while True:
        # A value starts at position.
        char = text[position:position + 1]
        if char in ("[", "{"):
            position = _WHITESPACE.match(text, position + 1).end()
            closer = "]" if char == "[" else "}"
            if text.startswith(closer, position):
                value = [] if char == "[" else {}
                position += 1
            elif char == "[":
                stack.append([[], None])
                continue
            else:
                name, position = _member_name(text, position)
                stack.append([{}, name])
                continue
        elif char == '"':
            value, position = json.decoder.scanstring(text, position + 1, True)
        else:
            value, position = _scalar(text, position, parse_int, parse_float)
        # The value is complete: into its container, closing those that end.
        while True:
            position = _WHITESPACE.match(text, position).end()
            if not stack:
                if position != len(text):
                    raise json.JSONDecodeError("Extra data", text, position)
                return value
            entry = stack[-1]
            container = entry[0]
            if isinstance(container, list):
                container.append(value)
            else:
                container[entry[1]] = value
            char = text[position:position + 1]
            if char == ",":
                position = _WHITESPACE.match(text, position + 1).end()
                if isinstance(container, dict):
                    entry[1], position = _member_name(text, position)
                break
            if char != ("]" if isinstance(container, list) else "}"):
                raise json.JSONDecodeError("Expecting ',' delimiter", text,
                                           position)
            position += 1
            value = container
            stack.pop()


def _member_name(text, position):
    """A member's name and the position of its value."""
    if not text.startswith('"', position):
        raise json.JSONDecodeError(
            "Expecting property name enclosed in double quotes", text,
            position)
    name, position = json.decoder.scanstring(text, position + 1, True)
    position = _WHITESPACE.match(text, position).end()
    if not text.startswith(":", position):
        raise json.JSONDecodeError("Expecting ':' delimiter", text, position)
    return name, _WHITESPACE.match(text, position + 1).end()


def _scalar(text, position, parse_int, parse_float):
    number = _NUMBER.match(text, position)
    if number:
        literal = number.group()
        if number.group(1) or number.group(2):
            return parse_float(literal), number.end()
        return parse_int(literal), number.end()
    for word, value in _LITERALS:
        if text.startswith(word, position):
            return value, position + len(word)
    raise json.JSONDecodeError("Expecting value", text, position)
