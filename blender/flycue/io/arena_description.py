"""The arena description (arena.json beside this file), read as the host
program reads it: the same description draws the host's camera view and
builds the arena guide, so both refuse the same files with the same reason
(tests/corpus/arena holds the files both are held to).

    {"vertices": [[x, y, z], ...],
     "lines": [{"part": "floor outline", "style": "field", "loop": true,
                "vertices": [0, 1, 2, 3]}, ...]}

Coordinates are game units; a line joins its vertices in order, and the
last to the first when it loops.
"""

import collections
import os

from .json_text import INTEGER_RANGE, JsonTextError, decode

ARENA_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "arena.json")

STYLES = ("field", "wall", "ceiling", "marking", "blue goal", "orange goal")

# Far beyond any arena; keeps every later sum finite.
COORDINATE_LIMIT = 1e9
COUNT_LIMIT = 100000

Line = collections.namedtuple("Line", "part style vertices loop")


class ArenaError(Exception):
    """The arena description does not read."""


class _Unsigned(int):
    """An integer written without a sign: the only kind the host takes as a
    vertex's number."""


def _integer(text):
    # Longer texts are beyond the library's integers, and int() refuses the
    # longest ones; the library reads them as doubles.
    if len(text) <= 21:
        value = int(text)
        if INTEGER_RANGE[0] <= value <= INTEGER_RANGE[1]:
            return value if text.startswith("-") else _Unsigned(value)
    return float(text)


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def parse_arena(data):
    """(vertices, lines) of the description's bytes: vertices as (x, y, z)
    floats, lines as Line tuples. Raises ArenaError with the host's reason."""
    try:
        document = decode(data, _integer)
    except JsonTextError:
        raise ArenaError("it is not JSON") from None
    if not (isinstance(document, dict)
            and isinstance(document.get("vertices"), list)
            and isinstance(document.get("lines"), list)):
        raise ArenaError('it needs a "vertices" array and a "lines" array')
    vertices = document["vertices"]
    lines = document["lines"]
    if len(vertices) > COUNT_LIMIT or len(lines) > COUNT_LIMIT:
        raise ArenaError("more than %d vertices or lines" % COUNT_LIMIT)
    points = []
    for index, vertex in enumerate(vertices):
        if not (isinstance(vertex, list) and len(vertex) == 3
                and all(_is_number(c) and abs(float(c)) <= COORDINATE_LIMIT
                        for c in vertex)):
            raise ArenaError("vertex %d is not three finite numbers" % index)
        points.append(tuple(float(c) for c in vertex))
    read_lines = []
    for index, line in enumerate(lines):
        if not (isinstance(line, dict)
                and isinstance(line.get("part"), str)
                and isinstance(line.get("style"), str)
                and isinstance(line.get("loop"), bool)
                and isinstance(line.get("vertices"), list)):
            raise ArenaError('line %d needs "part", "style", "loop" and '
                             '"vertices"' % index)
        if line["style"] not in STYLES:
            raise ArenaError('line %d has the unknown style "%s"'
                             % (index, line["style"]))
        ring = line["vertices"]
        if len(ring) < 2 or len(ring) > COUNT_LIMIT:
            raise ArenaError("line %d needs at least two vertices" % index)
        if not all(isinstance(i, _Unsigned) and i < len(points)
                   for i in ring):
            raise ArenaError("line %d names a vertex that does not exist"
                             % index)
        read_lines.append(Line(line["part"], line["style"],
                               [int(i) for i in ring], line["loop"]))
    return points, read_lines


def edges(lines):
    """The vertex pairs the lines draw, in order."""
    pairs = []
    for line in lines:
        ring = line.vertices
        pairs.extend(zip(ring, ring[1:]))
        if line.loop:
            pairs.append((ring[-1], ring[0]))
    return pairs


def read_arena_lines(path=ARENA_FILE):
    """The arena's vertices (game units) and its lines. Raises ArenaError,
    naming the file."""
    try:
        with open(path, "rb") as stream:
            data = stream.read()
        return parse_arena(data)
    except OSError as error:
        raise ArenaError("%s does not read: %s"
                         % (path, error.strerror or error)) from None
    except ArenaError as error:
        raise ArenaError("%s does not read: %s" % (path, error)) from None


def read_arena(path=ARENA_FILE):
    """The arena's vertices (game units) and its edges as vertex pairs.
    Raises ArenaError, naming the file."""
    vertices, lines = read_arena_lines(path)
    return vertices, edges(lines)
