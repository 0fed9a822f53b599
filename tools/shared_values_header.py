"""Write source/SharedValues.h, the C++ side of the values the plug-in, the
host program, the checker and the Blender add-on share, from the file the
add-on reads them from (blender/flycue/io/shared_values.json).

    python3 tools/shared_values_header.py           # writes the header
    python3 tools/shared_values_header.py --check   # fails when it differs

The header is kept in the repository, so that the module builds from its
sources alone (the README's single compiler command line); the
SharedValuesHeader test runs --check.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VALUES_FILE = os.path.join(ROOT, "blender", "flycue", "io", "shared_values.json")
HEADER = os.path.join(ROOT, "source", "SharedValues.h")

# Each value of the file the C++ code takes: where it is in the file, its
# C++ type and name, and what it is.
VALUES = (
    (("plugin", "scale"), "float", "animationScale",
     "The animation's scale until flycue_scale sets one: game units per file unit (a Blender "
     "metre)."),
    (("game", "render_fps"), "double", "renderFps",
     "The frames the game renders per second unless told otherwise: the checker holds key "
     "spacing to it, the host program renders at it and the add-on exports keys at it."),
    (("game", "record_fps"), "double", "recordFps",
     "The replay's ticks per second unless it says otherwise: the steps in which the replay "
     "time moves."),
    (("game", "aspect", 0), "double", "aspectWidth",
     "The game window's width to height unless told otherwise."),
    (("game", "aspect", 1), "double", "aspectHeight", None),
    (("game", "ball_radius"), "float", "ballRadius", "The ball's radius, game units."),
    (("game", "car_hitbox_size"), "float[3]", "carHitboxSize",
     "A car's hitbox (an Octane's): its length, width and height, and where its centre lies "
     "from the car's origin along the car's own axes (forward, right, up); game units."),
    (("game", "car_hitbox_offset"), "float[3]", "carHitboxOffset", None),
    (("capture", "format"), "string", "captureFormat",
     "The capture file's \"format\" and \"version\", and its \"columns\": the numbers of one "
     "row."),
    (("capture", "version"), "int", "captureVersion", None),
    (("capture", "columns"), "string[]", "captureColumns", None),
)

NAMES = {"float": "number", "double": "number", "int": "whole number",
         "string": "text", "float[3]": "list of 3 numbers",
         "string[]": "list of texts"}


class ValuesError(Exception):
    """The values file does not hold what the header needs; says where."""


def _is_number(value):
    return (isinstance(value, (int, float)) and not isinstance(value, bool)
            and math.isfinite(value))


def _fits(kind, value):
    if kind in ("float", "double"):
        return _is_number(value)
    if kind == "int":
        return isinstance(value, int) and not isinstance(value, bool)
    if kind == "string":
        return isinstance(value, str)
    if kind == "float[3]":
        return isinstance(value, list) and len(value) == 3 and all(map(_is_number, value))
    return (isinstance(value, list) and value
            and all(isinstance(item, str) for item in value))


def _float(value):
    # repr gives the shortest text that reads back as the same double.
    return repr(float(value)) + "f"


def _string(value):
    return json.dumps(value, ensure_ascii=True)


def _wrap(text, width=97):
    """A comment's text as lines of at most width characters."""
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    return ["// " + line for line in lines + [line]]


def _definition(kind, name, value):
    if kind == "float":
        return "inline constexpr float %s = %s;" % (name, _float(value))
    if kind == "double":
        return "inline constexpr double %s = %r;" % (name, float(value))
    if kind == "int":
        return "inline constexpr int %s = %d;" % (name, value)
    if kind == "string":
        return "inline constexpr std::string_view %s = %s;" % (name, _string(value))
    if kind == "float[3]":
        return _array("float %s[3]" % name, map(_float, value))
    return _array("std::string_view %s[]" % name, map(_string, value))


def _array(declared, items):
    items = ", ".join(items)
    line = "inline constexpr %s = {%s};" % (declared, items)
    if len(line) <= 100:
        return line
    # Too long for a line: the items on one of their own, as clang-format
    # lays out a list with a trailing comma.
    return "inline constexpr %s = {\n    %s,\n};" % (declared, items)


def _value(values, path):
    value = values
    for step in path:
        present = (isinstance(value, dict) and step in value if isinstance(step, str)
                   else isinstance(value, list) and step < len(value))
        if not present:
            raise ValuesError("it has no %s" % _dotted(path))
        value = value[step]
    return value


def _dotted(path):
    return "".join(("[%d]" % step) if isinstance(step, int) else ("." + step)
                   for step in path).lstrip(".")


def _refuse_constant(name):
    raise ValuesError("%s is not a JSON number" % name)


def header_text(text):
    """The header for the values file's text; ValuesError when the file
    lacks a value or holds one of another kind."""
    try:
        values = json.loads(text, parse_constant=_refuse_constant)
    except ValueError as error:
        raise ValuesError("it is not JSON: %s" % error) from None
    lines = [
        "#pragma once",
        "",
        "// Generated from blender/flycue/io/shared_values.json by tools/shared_values_header.py:",
        "// change the values there and run it. The values the plug-in, the host program, the",
        "// checker and the Blender add-on share; the add-on reads the same file.",
        "",
        "#include <string_view>",
        "",
        "namespace sharedvalues {",
    ]
    for path, kind, name, about in VALUES:
        value = _value(values, path)
        if not _fits(kind, value):
            raise ValuesError("%s is not a %s" % (_dotted(path), NAMES[kind]))
        if about:
            lines += [""] + _wrap(about)
        lines.append(_definition(kind, name, value))
    lines += ["", "}  // namespace sharedvalues", ""]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the header with the values instead of writing it")
    parser.add_argument("--values", default=VALUES_FILE, help=argparse.SUPPRESS)
    parser.add_argument("--header", default=HEADER, help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    try:
        with open(args.values, encoding="utf-8") as stream:
            text = header_text(stream.read())
    except (OSError, UnicodeDecodeError) as error:
        print("shared_values_header: cannot read %s: %s" % (args.values, error), file=sys.stderr)
        return 1
    except ValuesError as error:
        print("shared_values_header: %s: %s" % (args.values, error), file=sys.stderr)
        return 1
    if args.check:
        try:
            with open(args.header, encoding="utf-8", newline="") as stream:
                committed = stream.read()
        except (OSError, UnicodeDecodeError) as error:
            committed = None
            print("shared_values_header: cannot read %s: %s" % (args.header, error),
                  file=sys.stderr)
        if committed != text:
            print("shared_values_header: %s does not hold the values of %s; run "
                  "python3 tools/shared_values_header.py" % (args.header, args.values),
                  file=sys.stderr)
            return 1
        return 0
    try:
        with open(args.header, "w", encoding="utf-8", newline="\n") as stream:
            stream.write(text)
    except OSError as error:
        print("shared_values_header: cannot write %s: %s" % (args.header, error),
              file=sys.stderr)
        return 1
    print(args.header)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
