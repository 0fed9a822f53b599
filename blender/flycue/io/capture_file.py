"""Reading a capture file: the replay's ball and cars as the plug-in's
flycue_capture_stop writes them.

    {"format": "flycue capture", "version": 1,
     "replay": {"id": ..., "name": ..., "map": ..., "record_fps": 30.0},
     "samples": 240, "time_range": [t0, t1],
     "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],
     "tracks": [{"actor": "ball", "segments": [[row, ...], ...]},
                {"actor": "car", "player": "...", "team": 0,
                 "segments": [...]}]}

A row is the replay time (seconds), the location (game units) and the
rotation (rotator units) of one actor at one sample; a segment a run of
rows with the actor on the field and no gap in the replay. Everything is
checked before anything is made of it: every number a 32-bit float holds
(the game's numbers), every rotation a whole number of rotator units, every
text whole UTF-8, at most the ball and the 64 players the plug-in records,
at most the samples one capture holds, each track's rows forward in replay
time. A file that does not hold that gets one error naming where it is
wrong. A file as the plug-in writes it is checked in bulk (with numpy); one
that the bulk check does not pass, or any file without numpy, is read row
by row, which names the first place at fault. Plain Python.
"""

import collections.abc
import dataclasses
import itertools
import json
import math
import re

from .animation_reader import FileRefused, quoted, read_file
from .errors import FlycueError
from .game import RECORD_FPS, to_float32
from .json_text import BYTE_ORDER_MARK
from .shared_values import VALUES
from .wording import shown_text

# The file's "format", "version" and "columns" as the plug-in writes them.
FORMAT = VALUES["capture"]["format"]
VERSION = VALUES["capture"]["version"]
COLUMNS = list(VALUES["capture"]["columns"])
ACTORS = ("ball", "car")
# The game's record rate, for a file that does not give one.
DEFAULT_RECORD_FPS = RECORD_FPS
ROTATOR_LIMIT = 2 ** 31
# What one capture holds (the plug-in's CaptureRecording): the cars of this
# many players, and twenty minutes of the replay at its record rate, taken
# as 30 ticks a second when it is not from 1 to 120, and as 120 above.
MAX_PLAYERS = 64
CAPTURE_MINUTES = 20

_SURROGATE = re.compile("[\ud800-\udfff]")


def sample_limit(record_fps):
    """The most samples the plug-in takes of a replay recorded at that rate."""
    rate = to_float32(record_fps)
    if not 1.0 <= rate <= 120.0:
        rate = 120.0 if rate > 120.0 else DEFAULT_RECORD_FPS
    return int(math.ceil(CAPTURE_MINUTES * 60.0 * rate))


@dataclasses.dataclass
class Row:
    time: float
    location: tuple
    rotation: tuple


class Track:
    """One actor's rows: the ball's, or one player's car. The numbers are
    held by column (COLUMNS), the segments' rows one after another; starts
    holds the index of each segment's first row. Made from the columns, or
    from segments of Row (for a few)."""

    def __init__(self, actor, player, team, segments=(), columns=None, starts=None):
        self.actor = actor    # "ball" or "car"
        self.player = player  # the car's player; "" for the ball
        self.team = team      # 0 blue, 1 orange; -1 for the ball
        if columns is None:
            rows = [row for segment in segments for row in segment]
            columns = ([[float(row.time) for row in rows]]
                       + [[float(row.location[i]) for row in rows] for i in range(3)]
                       + [[row.rotation[i] for row in rows] for i in range(3)])
            starts = list(itertools.accumulate(
                [0] + [len(segment) for segment in segments[:-1]])) if segments else []
        self.columns = columns
        self.starts = starts

    def row_count(self):
        return len(self.columns[0])

    def segment_of(self, index):
        """(segment, row in it) of the track's row at index."""
        segment = max(s for s, start in enumerate(self.starts) if start <= index)
        return segment, index - self.starts[segment]

    @property
    def segments(self):
        """The rows as Row objects, segment by segment."""
        columns = [_as_list(column) for column in self.columns]
        bounds = list(self.starts) + [self.row_count()]
        return [[Row(columns[0][i], (columns[1][i], columns[2][i], columns[3][i]),
                     tuple(int(columns[c][i]) for c in (4, 5, 6)))
                 for i in range(first, end)]
                for first, end in zip(bounds, bounds[1:])]


    @property
    def points(self):
        """The rows' (time, location), segment by segment, as Run views."""
        bounds = list(self.starts) + [self.row_count()]
        return [Run(self.columns[:4], first, end) for first, end in zip(bounds, bounds[1:])]


class Run(collections.abc.Sequence):
    """(time, (x, y, z)) of a segment's rows, read from the track's columns
    when asked for: the play's events look up a few of a car's samples, and
    a tuple for each would take longer than the rest of them."""

    __slots__ = ("_columns", "_first", "_end")

    def __init__(self, columns, first, end):
        self._columns, self._first, self._end = columns, first, end

    def __len__(self):
        return self._end - self._first

    def __getitem__(self, index):
        if isinstance(index, slice):
            first, end, step = index.indices(len(self))
            if step != 1:
                return [self[i] for i in range(first, end, step)]
            return Run(self._columns, self._first + first, self._first + max(first, end))
        if index < 0:
            index += len(self)
        if not 0 <= index < len(self):
            raise IndexError("segment row index out of range")
        row = self._first + index
        time, x, y, z = (float(column[row]) for column in self._columns)
        return time, (x, y, z)

    def __iter__(self):
        times, xs, ys, zs = (_as_list(column[self._first:self._end])
                             for column in self._columns)
        return zip(times, zip(xs, ys, zs))

    def __eq__(self, other):
        if not isinstance(other, collections.abc.Sequence):
            return NotImplemented
        return len(other) == len(self) and all(a == b for a, b in zip(self, other))

    __hash__ = None


def _as_list(column):
    return column.tolist() if hasattr(column, "tolist") else list(column)


@dataclasses.dataclass
class Capture:
    replay_id: str
    replay_name: str
    map_name: str
    record_fps: float
    tracks: list
    # The samples the file says it holds (the plug-in's count, the one its
    # "Captured N samples" line gives), and its time_range; None when it
    # gives none.
    samples: int = None
    declared_range: tuple = None

    def time_range(self):
        """The replay times of the first and the last sample."""
        if self.declared_range is not None:
            return self.declared_range
        timed = [track.columns[0] for track in self.tracks if track.row_count()]
        return (float(min(times[0] for times in timed)),
                float(max(times[-1] for times in timed)))

    def sample_count(self):
        """The samples of the capture: the file's count, else the distinct
        replay times of its rows."""
        if self.samples is not None:
            return self.samples
        return len(set(itertools.chain.from_iterable(
            _as_list(track.columns[0]) for track in self.tracks)))

    def tick(self):
        """Seconds between two of the replay's ticks."""
        fps = self.record_fps
        return 1.0 / (fps if math.isfinite(fps) and fps > 0 else DEFAULT_RECORD_FPS)


def _numpy():
    """numpy, for the checks in bulk; None without it."""
    try:
        import numpy
    except ImportError:
        return None
    return numpy


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _float32_value(value):
    """The number as a float when a 32-bit float holds it (rounded), else
    None: a 400-digit integer, 1e308 and infinity do not fit."""
    if not _number(value):
        return None
    try:
        number = float(value)
    except OverflowError:
        return None
    if not math.isfinite(number) or math.isinf(to_float32(number)):
        return None
    return number


def _number_text(value):
    text = repr(value)
    return text if len(text) <= 24 else "a %d-digit number" % len(text.lstrip("-"))


def _text(value, what):
    if not isinstance(value, str):
        raise FlycueError("%s is not a text" % what)
    found = _SURROGATE.search(value)
    if found:
        raise FlycueError("%s holds \\u%04x, half of a surrogate pair without its "
                          "other half" % (what, ord(found.group())))
    return value


def track_place(index, actor, player):
    """How a message names a track: 'track 2 (the car of "Ridge")'."""
    text = "track %d" % index
    if actor == "car" and isinstance(player, str):
        text += " (the car of %s)" % quoted(player)
    elif actor == "ball":
        text += " (the ball)"
    return text


def row_place(index, actor, player, segment, row):
    return "%s, segment %d, row %d" % (track_place(index, actor, player), segment, row)


def _row(value, where):
    """The row's numbers, checked; where() names it in an error."""
    if not isinstance(value, list) or len(value) != len(COLUMNS):
        raise FlycueError("%s is not a row of %d numbers (%s)"
                          % (where(), len(COLUMNS), ", ".join(COLUMNS)))
    numbers = []
    for name, item in zip(COLUMNS, value):
        if not _number(item) or (isinstance(item, float) and not math.isfinite(item)):
            raise FlycueError("%s: %s is not a finite number" % (where(), name))
        number = _float32_value(item)
        if number is None:
            raise FlycueError("%s: %s %s is beyond the range of a 32-bit float"
                              % (where(), name, _number_text(item)))
        numbers.append(number)
    for name, item, number in zip(COLUMNS[4:], value[4:], numbers[4:]):
        if (not number.is_integer() or not -ROTATOR_LIMIT <= item < ROTATOR_LIMIT):
            raise FlycueError("%s: %s is not a whole number of rotator units"
                              % (where(), name))
    return numbers


def _rows_one_by_one(index, actor, player, segments):
    """The track's columns and segment starts, each row checked in turn."""
    columns = [[] for _ in COLUMNS]
    starts = []
    previous = None
    for s, segment in enumerate(segments):
        starts.append(len(columns[0]))
        for r, item in enumerate(segment):
            def where(s=s, r=r):
                return row_place(index, actor, player, s, r)
            numbers = _row(item, where)
            time = numbers[0]
            if previous is not None and not time > previous:
                raise FlycueError("%s: its time %g does not follow %g; a track's "
                                  "rows go forward in replay time"
                                  % (where(), time, previous))
            previous = time
            for column, number in zip(columns, numbers):
                column.append(number)
    for c in (4, 5, 6):
        columns[c] = [int(number) for number in columns[c]]
    return columns, starts


def _rows_in_bulk(numpy, segments):
    """The track's columns and segment starts when every row passes the
    checks, worked out in bulk; None when any might not (the rows are then
    read one by one, which names the first at fault)."""
    rows = list(itertools.chain.from_iterable(segments))
    if not rows:
        return [[] for _ in COLUMNS], []
    try:
        # A row that is no list is a number, which has no length and no
        # items, or text or an object, whose items are text.
        if (set(map(len, rows)) != {len(COLUMNS)}
                or not set(map(type, itertools.chain.from_iterable(rows))) <= {int, float}):
            return None
    except TypeError:
        return None
    try:
        table = numpy.fromiter(itertools.chain.from_iterable(rows), dtype=numpy.float64,
                               count=len(COLUMNS) * len(rows)).reshape(-1, len(COLUMNS))
    except OverflowError:
        return None
    with numpy.errstate(over="ignore", invalid="ignore"):
        if not numpy.isfinite(table.astype(numpy.float32)).all():
            return None
        rotations = table[:, 4:]
        if not ((rotations == numpy.floor(rotations)).all()
                and (rotations >= -ROTATOR_LIMIT).all() and (rotations < ROTATOR_LIMIT).all()):
            return None
        if len(rows) > 1 and not (numpy.diff(table[:, 0]) > 0).all():
            return None
    starts = list(itertools.accumulate([0] + [len(segment) for segment in segments[:-1]]))
    return [table[:, c] for c in range(len(COLUMNS))], starts


def _track_header(index, value, limit):
    """(actor, player, team, segments) of a track, checked up to its rows."""
    if not isinstance(value, dict):
        raise FlycueError("track %d is not an object" % index)
    actor = value.get("actor")
    if actor not in ACTORS:
        raise FlycueError("track %d: its actor is %s, not \"ball\" or \"car\""
                          % (index, quoted(actor) if isinstance(actor, str)
                             else "missing"))
    player, team = "", -1
    if actor == "car":
        player = value.get("player")
        if not isinstance(player, str):
            raise FlycueError("track %d: a car's track names its player" % index)
        _text(player, "track %d: its player's name" % index)
        team = value.get("team")
        if not isinstance(team, int) or isinstance(team, bool) or not 0 <= team <= 255:
            raise FlycueError("%s: its team is not a number from 0 to 255"
                              % track_place(index, actor, player))
    segments = value.get("segments")
    if not isinstance(segments, list):
        raise FlycueError("%s has no list of segments" % track_place(index, actor, player))
    for s, segment in enumerate(segments):
        if not isinstance(segment, list) or not segment:
            raise FlycueError("%s, segment %d is not a list of rows"
                              % (track_place(index, actor, player), s))
    rows = sum(map(len, segments))
    if rows > limit:
        raise FlycueError("%s holds %d rows, more than the %d samples one capture "
                          "holds (%d minutes of the replay)"
                          % (track_place(index, actor, player), rows, limit,
                             CAPTURE_MINUTES))
    return actor, player, team, segments


def _declared(document, limit):
    """The file's samples and time_range, checked; None for each it lacks."""
    samples = document.get("samples")
    if samples is not None and (not isinstance(samples, int) or isinstance(samples, bool)
                                or not 0 <= samples <= limit):
        raise FlycueError("its \"samples\" is %s, not a count from 0 to %d, the most one "
                          "capture holds" % (_value_text(samples), limit))
    declared = document.get("time_range")
    if declared is not None:
        ends = ([_float32_value(end) for end in declared]
                if isinstance(declared, list) and len(declared) == 2 else [None])
        if None in ends or not ends[0] <= ends[1]:
            raise FlycueError("its time_range is not two numbers of a 32-bit float, "
                              "the first no later than the second")
        declared = tuple(ends)
    return samples, declared


def _capture(document):
    replay = document.get("replay", {})
    if not isinstance(replay, dict):
        raise FlycueError("its replay is not an object")
    texts = [_text(replay.get(key, ""), "the replay's %s" % key)
             for key in ("id", "name", "map")]
    fps = replay.get("record_fps", DEFAULT_RECORD_FPS)
    if not _number(fps) or (isinstance(fps, float) and not math.isfinite(fps)):
        raise FlycueError("the replay's record_fps is not a number")
    if _float32_value(fps) is None:
        raise FlycueError("the replay's record_fps %s is beyond the range of a 32-bit "
                          "float" % _number_text(fps))
    fps = float(fps)
    if document.get("columns", COLUMNS) != COLUMNS:
        raise FlycueError("its columns are not %s" % ", ".join(COLUMNS))
    tracks = document.get("tracks")
    if not isinstance(tracks, list):
        raise FlycueError("it has no list of tracks")
    limit = sample_limit(fps)
    samples, declared = _declared(document, limit)
    headers = []
    players = {}
    for index, value in enumerate(tracks):
        header = _track_header(index, value, limit)
        actor, player, team, _ = header
        if actor == "car":
            if (player, team) in players:
                raise FlycueError("%s is a second track of that player in team %d "
                                  "(track %d is the first)"
                                  % (track_place(index, actor, player), team,
                                     players[(player, team)]))
            players[(player, team)] = index
            if len(players) > MAX_PLAYERS:
                raise FlycueError("it holds the cars of more than %d players, the "
                                  "most one capture records" % MAX_PLAYERS)
        headers.append(header)
    numpy = _numpy()
    read = []
    for index, (actor, player, team, segments) in enumerate(headers):
        found = _rows_in_bulk(numpy, segments) if numpy else None
        columns, starts = found or _rows_one_by_one(index, actor, player, segments)
        read.append(Track(actor, player, team, columns=columns, starts=starts))
    for index, track in enumerate(read):
        rows = track.row_count()
        if samples is not None and rows > samples:
            raise FlycueError("%s holds %d rows, more than the %d samples the file "
                              "says it holds" % (track_place(index, track.actor, track.player),
                                                 rows, samples))
        if declared is not None and rows and not (
                declared[0] <= track.columns[0][0] and track.columns[0][-1] <= declared[1]):
            raise FlycueError("%s has rows from replay time %g to %g, outside its "
                              "time_range %g to %g"
                              % (track_place(index, track.actor, track.player),
                                 track.columns[0][0], track.columns[0][-1], *declared))
    return Capture(texts[0], texts[1], texts[2], fps, read, samples, declared)


def _document(data, place):
    """The JSON value of the file's bytes; one byte-order mark is skipped,
    as the plug-in's reader skips one."""
    skipped = len(BYTE_ORDER_MARK) if data.startswith(BYTE_ORDER_MARK) else 0
    try:
        text = str(memoryview(data)[skipped:], "utf-8")
    except UnicodeDecodeError as error:
        raise FlycueError("%s is not UTF-8 text (byte %d)"
                          % (place, error.start + skipped)) from None
    try:
        return json.loads(text)
    except ValueError as error:
        raise FlycueError("%s is not JSON: %s" % (place, error)) from None
    except RecursionError:
        raise FlycueError("%s nests too deep to be a capture" % place) from None


def parse_capture(data, name):
    """The capture in the bytes of a file called name; FlycueError when it
    is not one."""
    place = "'%s'" % shown_text(name)
    document = _document(data, place)
    if not isinstance(document, dict) or document.get("format") != FORMAT:
        raise FlycueError("%s is not a flycue capture (flycue_capture_stop "
                          "writes one); a camera animation is imported with "
                          "File > Import > flycue camera animation" % place)
    version = document.get("version")
    if version != VERSION or isinstance(version, bool):
        raise FlycueError("%s is a capture of version %s; this add-on reads "
                          "version %d" % (place, _value_text(version), VERSION))
    try:
        capture = _capture(document)
    except FlycueError as error:
        raise FlycueError("%s: %s" % (place, error)) from None
    if sum(1 for track in capture.tracks if track.actor == "ball") > 1:
        raise FlycueError("%s has more than one track of the ball" % place)
    if not any(track.row_count() for track in capture.tracks):
        raise FlycueError("%s holds no samples: nothing to import" % place)
    return capture


def _value_text(value):
    """A value from the file as a message quotes it, cut short."""
    try:
        text = json.dumps(value)
    except (ValueError, TypeError, RecursionError):
        text = "?"
    return shown_text(text if len(text) <= 24 else text[:20] + "...")


def read_capture(path):
    """The capture in the file at path, read as the plug-in reads a file (a
    device or a pipe is refused before it is opened); FlycueError when it
    cannot be read or is not a capture."""
    try:
        data = read_file(path)
    except FileRefused as error:
        raise FlycueError(str(error)) from None
    return parse_capture(data, path)
