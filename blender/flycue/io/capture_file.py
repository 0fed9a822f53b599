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
checked before anything is made of it, and a file that does not hold that
gets one error naming where it is wrong. Plain Python.
"""

import dataclasses
import json
import math

from .animation_reader import FileRefused, quoted, read_file
from .errors import FlycueError

FORMAT = "flycue capture"
VERSION = 1
COLUMNS = ["time", "x", "y", "z", "pitch", "yaw", "roll"]
ACTORS = ("ball", "car")
# The game's record rate, for a file that does not give one.
DEFAULT_RECORD_FPS = 30.0
ROTATOR_LIMIT = 2 ** 31


@dataclasses.dataclass
class Row:
    time: float
    location: tuple
    rotation: tuple


@dataclasses.dataclass
class Track:
    actor: str        # "ball" or "car"
    player: str       # the car's player; "" for the ball
    team: int         # 0 blue, 1 orange; -1 for the ball
    segments: list    # lists of Row, in replay-time order


@dataclasses.dataclass
class Capture:
    replay_id: str
    replay_name: str
    map_name: str
    record_fps: float
    tracks: list

    def time_range(self):
        rows = [row for track in self.tracks for segment in track.segments
                for row in segment]
        return (min(row.time for row in rows), max(row.time for row in rows))

    def sample_count(self):
        """The samples of the capture: its distinct replay times."""
        return len({row.time for track in self.tracks for segment in track.segments
                    for row in segment})

    def tick(self):
        """Seconds between two of the replay's ticks."""
        fps = self.record_fps
        return 1.0 / (fps if math.isfinite(fps) and fps > 0 else DEFAULT_RECORD_FPS)


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _where(track_index, track, segment=None, row=None):
    text = "track %d" % track_index
    if isinstance(track, dict) and track.get("actor") == "car" and isinstance(
            track.get("player"), str):
        text += " (the car of %s)" % quoted(track["player"])
    elif isinstance(track, dict) and track.get("actor") == "ball":
        text += " (the ball)"
    if segment is not None:
        text += ", segment %d" % segment
    if row is not None:
        text += ", row %d" % row
    return text


def _row(value, where):
    if not isinstance(value, list) or len(value) != len(COLUMNS):
        raise FlycueError("%s is not a row of %d numbers (%s)"
                          % (where, len(COLUMNS), ", ".join(COLUMNS)))
    for name, item in zip(COLUMNS, value):
        if not _number(item) or not math.isfinite(item):
            raise FlycueError("%s: %s is not a finite number" % (where, name))
    for name, item in zip(COLUMNS[4:], value[4:]):
        if not isinstance(item, int) or not -ROTATOR_LIMIT <= item < ROTATOR_LIMIT:
            raise FlycueError("%s: %s is not a whole number of rotator units"
                              % (where, name))
    return Row(float(value[0]), tuple(float(v) for v in value[1:4]),
               tuple(value[4:]))


def _track(index, value):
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
        team = value.get("team")
        if not isinstance(team, int) or isinstance(team, bool) or not 0 <= team <= 255:
            raise FlycueError("%s: its team is not a number from 0 to 255"
                              % _where(index, value))
    segments = value.get("segments")
    if not isinstance(segments, list):
        raise FlycueError("%s has no list of segments" % _where(index, value))
    rows = []
    previous = None
    for s, segment in enumerate(segments):
        if not isinstance(segment, list) or not segment:
            raise FlycueError("%s is not a list of rows" % _where(index, value, s))
        rows.append([])
        for r, item in enumerate(segment):
            where = _where(index, value, s, r)
            row = _row(item, where)
            if previous is not None and not row.time > previous:
                raise FlycueError("%s: its time %g does not follow %g; a track's "
                                  "rows go forward in replay time"
                                  % (where, row.time, previous))
            previous = row.time
            rows[-1].append(row)
    return Track(actor, player, team, rows)


def parse_capture(data, name):
    """The capture in the bytes of a file called name; FlycueError when it
    is not one."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise FlycueError("'%s' is not UTF-8 text (byte %d)"
                          % (name, error.start)) from None
    try:
        document = json.loads(text)
    except ValueError as error:
        raise FlycueError("'%s' is not JSON: %s" % (name, error)) from None
    except RecursionError:
        raise FlycueError("'%s' nests too deep to be a capture" % name) from None
    if not isinstance(document, dict) or document.get("format") != FORMAT:
        raise FlycueError("'%s' is not a flycue capture (flycue_capture_stop "
                          "writes one); a camera animation is imported with "
                          "File > Import > flycue camera animation" % name)
    version = document.get("version")
    if version != VERSION or isinstance(version, bool):
        raise FlycueError("'%s' is a capture of version %s; this add-on reads "
                          "version %d" % (name, json.dumps(version), VERSION))
    try:
        replay = document.get("replay", {})
        if not isinstance(replay, dict):
            raise FlycueError("its replay is not an object")
        texts = []
        for key in ("id", "name", "map"):
            item = replay.get(key, "")
            if not isinstance(item, str):
                raise FlycueError("the replay's %s is not a text" % key)
            texts.append(item)
        fps = replay.get("record_fps", DEFAULT_RECORD_FPS)
        if not _number(fps) or not math.isfinite(fps):
            raise FlycueError("the replay's record_fps is not a number")
        if document.get("columns", COLUMNS) != COLUMNS:
            raise FlycueError("its columns are not %s" % ", ".join(COLUMNS))
        tracks = document.get("tracks")
        if not isinstance(tracks, list):
            raise FlycueError("it has no list of tracks")
        read = [_track(index, track) for index, track in enumerate(tracks)]
    except FlycueError as error:
        raise FlycueError("'%s': %s" % (name, error)) from None
    if sum(1 for track in read if track.actor == "ball") > 1:
        raise FlycueError("'%s' has more than one track of the ball" % name)
    if not any(track.segments for track in read):
        raise FlycueError("'%s' holds no samples: nothing to import" % name)
    return Capture(texts[0], texts[1], texts[2], float(fps), read)


def read_capture(path):
    """The capture in the file at path, read as the plug-in reads a file (a
    device or a pipe is refused before it is opened); FlycueError when it
    cannot be read or is not a capture."""
    try:
        data = read_file(path)
    except FileRefused as error:
        raise FlycueError(str(error)) from None
    except MemoryError:
        raise FlycueError("not enough memory to read '%s'" % path) from None
    return parse_capture(data, path)
