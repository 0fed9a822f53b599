"""What importing a capture makes, worked out before the scene changes: one
object per track with a key at every sample, on the export's axes and
scale, the replay's time on the scene's frames at the scene's rate.

The first sample goes on the scene's first frame; a sample t seconds of
replay time later goes t * fps frames later. The scene records the replay
time of that first frame, so that an export can say which flycue_start_time
plays its shot on that moment of the replay. A capture Blender cannot hold
(a sample past its last frame, a location beyond a 32-bit float at the
import's scale, two samples on one frame position) is refused with the
place. A capture's keys are worked out in bulk with numpy, and one by one
without it: the same numbers either way. Plain Python.
"""

import dataclasses
import math

from .capture_file import row_place
from .errors import FlycueError
from .game import (BALL_RADIUS, CAR_HITBOX_OFFSET, CAR_HITBOX_SIZE, ROTATOR_TURN,
                   float32_bits, float32_from_bits, to_float32)
from .game_axes import actor_quaternion, game_to_blender
from .numbers import console_float
from .wording import shown_text

# The scene's record of the import: the replay time shown on a frame, and
# the frame rate, the last frame and the scale of the import.
REPLAY_TIME_PROPERTY = "flycue_replay_time"
REPLAY_FRAME_PROPERTY = "flycue_replay_frame"
REPLAY_FPS_PROPERTY = "flycue_replay_fps"
REPLAY_END_PROPERTY = "flycue_replay_end_frame"
REPLAY_SCALE_PROPERTY = "flycue_replay_scale"

# Blender's colours of the two teams and of the ball (linear RGB).
TEAM_COLOURS = {0: (0.02, 0.2, 1.0, 1.0), 1: (1.0, 0.25, 0.0, 1.0)}
OTHER_TEAM_COLOUR = (0.5, 0.5, 0.5, 1.0)
BALL_COLOUR = (0.9, 0.9, 0.9, 1.0)


def _as_list(column):
    return column.tolist() if hasattr(column, "tolist") else list(column)


@dataclasses.dataclass
class ObjectPlan:
    name: str          # the object's: "ball", or the player's name as a name shows it
    actor: str
    team: int
    player: str        # as the file gives it; "" for the ball
    frame_column: object     # the frame of each key
    location_columns: list   # x, y, z in Blender metres
    rotation_columns: list   # quaternion w, x, y, z, each key on the side of the one before
    holds: list        # indices of keys held until the next (the last of a segment)
    visibility: list   # (frame, hidden) keys; empty when always on the field

    @property
    def frames(self):
        return _as_list(self.frame_column)

    @property
    def locations(self):
        return list(zip(*map(_as_list, self.location_columns)))

    @property
    def rotations(self):
        return list(zip(*map(_as_list, self.rotation_columns)))

    @staticmethod
    def first_key(columns):
        return tuple(float(column[0]) for column in columns)

    def key_count(self):
        return 7 * len(self.frame_column) + 2 * len(self.visibility)


@dataclasses.dataclass
class CapturePlan:
    objects: list
    first_time: float  # the replay time on the first frame
    last_time: float   # the replay time of the last sample
    frame_start: int
    frame_end: int     # the first whole frame at or after the last sample


def frame_of(time, first_time, frame_start, fps):
    """The scene frame that shows a replay time."""
    return frame_start + (time - first_time) * fps


def replay_time_at(frame, recorded_frame, recorded_time, fps):
    """The replay time a scene frame shows, from the import's record."""
    return recorded_time + (frame - recorded_frame) / fps


def _numpy():
    """numpy, for the keys in bulk; None without it."""
    try:
        import numpy
    except ImportError:
        return None
    return numpy


def _float32_step(value):
    """The gap between a 32-bit float and the next one away from zero."""
    magnitude = abs(to_float32(value))
    if math.isinf(magnitude):
        return math.inf
    return float32_from_bits(float32_bits(magnitude) + 1) - magnitude


def _keys_one_by_one(track, first_time, frame_start, fps, scale):
    frames, locations, rotations = [], [[], [], []], [[], [], [], []]
    columns = [_as_list(column) for column in track.columns]
    previous = None
    for row in range(track.row_count()):
        frames.append(frame_of(columns[0][row], first_time, frame_start, fps))
        point = game_to_blender([columns[c][row] for c in (1, 2, 3)], scale)
        for column, value in zip(locations, point):
            column.append(value)
        q = actor_quaternion(*[columns[c][row] for c in (4, 5, 6)])
        # The nearer of q and -q: keys interpolate the short way round.
        if previous is not None and sum(a * b for a, b in zip(q, previous)) < 0.0:
            q = tuple(-c for c in q)
        for column, value in zip(rotations, q):
            column.append(value)
        previous = q
    return frames, locations, rotations


def _sin_cos(numpy, angles):
    """The sine and cosine of half of each angle (rotator units), by the
    standard library's functions, each distinct angle once."""
    half = math.pi / ROTATOR_TURN
    least = angles.min()
    span = angles.max() - least
    if span < 4 * len(angles) + 65536:
        # Whole numbers over a short span (as the game's angles are): the
        # distinct ones by a table of the span, without sorting.
        offsets = (angles - least).astype(numpy.intp)
        present = numpy.zeros(int(span) + 1, dtype=bool)
        present[offsets] = True
        distinct = numpy.flatnonzero(present) + least
        where = (numpy.cumsum(present) - 1)[offsets]
    else:
        distinct, where = numpy.unique(angles, return_inverse=True)
    halves = (distinct * half).tolist()
    sines = numpy.fromiter(map(math.sin, halves), numpy.float64, len(halves))
    cosines = numpy.fromiter(map(math.cos, halves), numpy.float64, len(halves))
    return sines[where], cosines[where]


def _rotation_trig(numpy, tracks):
    """For each track, the sines and cosines of half its pitch, yaw and roll:
    every distinct angle of the capture once."""
    columns = [numpy.asarray(track.columns[c], dtype=numpy.float64)
               for track in tracks for c in (4, 5, 6)]
    sines, cosines = _sin_cos(numpy, numpy.concatenate(columns))
    bounds = numpy.cumsum([0] + [len(column) for column in columns]).tolist()
    pairs = [(sines[a:b], cosines[a:b]) for a, b in zip(bounds, bounds[1:])]
    return [pairs[i:i + 3] for i in range(0, len(pairs), 3)]


def _keys_in_bulk(numpy, track, first_time, frame_start, fps, scale, trig):
    """_keys_one_by_one's numbers, worked out in bulk with the same
    operations in the same order, so the same to the last bit; trig holds
    the sines and cosines of half the track's pitch, yaw and roll."""
    times, x, y, z = (numpy.asarray(column, dtype=numpy.float64)
                      for column in track.columns[:4])
    frames = frame_start + (times - first_time) * fps
    locations = [-x / scale, y / scale, z / scale]
    (sp, cp), (sy, cy), (sr, cr) = trig
    # game_axes.rotator_quaternion, then actor_quaternion's (z, -y, -x, w).
    w = cr * cp * cy + sr * sp * sy
    qx = cr * sp * sy - sr * cp * cy
    qy = -cr * sp * cy - sr * cp * sy
    qz = cr * cp * sy - sr * sp * cy
    q = [qz, -qy, -qx, w]
    count = len(times)
    if count > 1:
        # Key i is negated when its product with key i-1 as made (already
        # negated or not) is below zero: the sign of key i is that of key
        # i-1 times the sign of the product of the two as computed, and +1
        # where that product is zero, from which the count starts again.
        dot = (q[0][1:] * q[0][:-1] + q[1][1:] * q[1][:-1] + q[2][1:] * q[2][:-1]
               + q[3][1:] * q[3][:-1])
        restart = numpy.concatenate(([True], dot == 0))
        negative = numpy.concatenate(([0], numpy.cumsum(dot < 0)))
        last_restart = numpy.maximum.accumulate(
            numpy.where(restart, numpy.arange(count), 0))
        signs = 1.0 - 2.0 * ((negative - negative[last_restart]) % 2)
        q = [component * signs for component in q]
    return frames, locations, q


def _check_keys(index, track, frames, locations, scale, fps, numpy):
    """FlycueError for a location a 32-bit float does not hold at this
    scale, or two rows on one frame position as Blender keeps it."""
    if numpy is not None:
        with numpy.errstate(over="ignore"):
            held = numpy.isfinite(numpy.stack(locations).astype(numpy.float32)).all(axis=0)
        wide = numpy.flatnonzero(~held)
        wide = int(wide[0]) if len(wide) else None
        single = numpy.asarray(frames).astype(numpy.float32)
        same = numpy.flatnonzero(single[1:] <= single[:-1]) if len(single) > 1 else []
        same = int(same[0]) + 1 if len(same) else None
    else:
        wide = next((row for row in range(len(frames))
                     if any(math.isinf(to_float32(column[row])) for column in locations)),
                    None)
        single = [to_float32(frame) for frame in frames]
        same = next((row for row in range(1, len(single)) if not single[row] > single[row - 1]),
                    None)
    if wide is not None:
        place = row_place(index, track.actor, track.player, *track.segment_of(wide))
        raise FlycueError("%s: its location (%s) is beyond the range of a 32-bit float "
                          "at the import's scale of %s" % (
                              place, ", ".join("%g" % track.columns[c][wide] for c in (1, 2, 3)),
                              console_float(scale)))
    if same is not None:
        before = row_place(index, track.actor, track.player, *track.segment_of(same - 1))
        times = track.columns[0]
        raise FlycueError("%s and the row after it (replay time %s s and %s s) fall "
                          "on one frame position, %.9g, at this scene's %g frames per "
                          "second: Blender cannot show both"
                          % (before, float(times[same - 1]), float(times[same]),
                             single[same], fps))


def off_field_from(end, following, tick):
    """When an actor whose run of samples ends at end is off the field: a
    tick later, or half-way to its next sample (or the capture's last) when
    that comes sooner."""
    return end + min(tick, (following - end) / 2.0)


def _object_plan(index, track, capture, first_time, frame_start, fps, scale, numpy, trig):
    name = "ball" if track.actor == "ball" else (shown_text(track.player) or "car")
    if numpy is not None:
        frames, locations, rotations = _keys_in_bulk(numpy, track, first_time, frame_start,
                                                     fps, scale, trig)
    else:
        frames, locations, rotations = _keys_one_by_one(track, first_time, frame_start, fps,
                                                        scale)
    _check_keys(index, track, frames, locations, scale, fps, numpy)
    plan = ObjectPlan(name, track.actor, track.team, track.player, frames, locations,
                      rotations, [], [])
    tick = capture.tick()
    last_time = capture.time_range()[1]
    times = track.columns[0]
    ends = list(track.starts[1:]) + [track.row_count()]
    for segment, (start, end) in enumerate(zip(track.starts, ends)):
        first = float(times[start])
        if segment == 0 and first > first_time:
            plan.visibility.append((frame_start, True))
        if plan.visibility or segment > 0:
            plan.visibility.append((frame_of(first, first_time, frame_start, fps), False))
        plan.holds.append(end - 1)
        last = float(times[end - 1])
        following = float(times[end]) if end < track.row_count() else last_time
        if following > last:
            gone = off_field_from(last, following, tick)
            if not plan.visibility:
                plan.visibility.append((frame_start, False))
            plan.visibility.append((frame_of(gone, first_time, frame_start, fps), True))
    return plan


def plan_capture(capture, scale, fps, frame_start, last_frame=None):
    """The objects of the capture for a scene at fps frames a second whose
    first frame is frame_start, at scale game units per Blender metre;
    FlycueError when Blender cannot hold them (a sample past last_frame,
    Blender's last, when given)."""
    if not (fps > 0 and math.isfinite(fps)):
        raise FlycueError("the scene has no valid frame rate (%r)" % fps)
    if not (scale > 0 and math.isfinite(scale)):
        raise FlycueError("the scale %r is not a positive number" % scale)
    first_time, last_time = capture.time_range()
    position = (last_time - first_time) * fps
    if last_frame is not None and not frame_start + position <= last_frame:
        raise FlycueError(
            "its samples run from replay time %s to %s s: at this scene's %g frames per "
            "second the last falls on frame %.9g, past frame %d, the last Blender has"
            % (console_float(first_time), console_float(last_time), fps,
               frame_start + position, last_frame))
    numpy = _numpy()
    keyed = [(index, track) for index, track in enumerate(capture.tracks) if track.row_count()]
    trig = _rotation_trig(numpy, [track for _, track in keyed]) if numpy else [None] * len(keyed)
    objects = [_object_plan(index, track, capture, first_time, frame_start, fps, scale, numpy,
                            angles)
               for (index, track), angles in zip(keyed, trig)]
    # The times are 32-bit floats: a span of whole frames may come out a
    # hair over, which is no frame more.
    slack = fps * (_float32_step(first_time) + _float32_step(last_time))
    frame_end = frame_start + int(math.ceil(position - slack))
    return CapturePlan(objects, first_time, last_time, frame_start,
                       max(frame_end, frame_start))


def colour_of(plan):
    if plan.actor == "ball":
        return BALL_COLOUR
    return TEAM_COLOURS.get(plan.team, OTHER_TEAM_COLOUR)


def sphere_mesh(radius, segments=24, rings=12):
    """The vertices and faces of a UV sphere round the origin."""
    vertices = [(0.0, 0.0, radius)]
    for ring in range(1, rings):
        polar = math.pi * ring / rings
        for segment in range(segments):
            azimuth = 2.0 * math.pi * segment / segments
            vertices.append((radius * math.sin(polar) * math.cos(azimuth),
                             radius * math.sin(polar) * math.sin(azimuth),
                             radius * math.cos(polar)))
    vertices.append((0.0, 0.0, -radius))
    bottom = len(vertices) - 1
    faces = []
    for segment in range(segments):
        after = (segment + 1) % segments
        faces.append((0, 1 + segment, 1 + after))
        base = 1 + (rings - 2) * segments
        faces.append((base + after, base + segment, bottom))
    for ring in range(rings - 2):
        for segment in range(segments):
            after = (segment + 1) % segments
            a = 1 + ring * segments
            b = a + segments
            faces.append((a + segment, b + segment, b + after, a + after))
    return vertices, faces


def box_mesh(size, offset):
    """The vertices and faces of a box of that size whose centre is at offset."""
    half = [s / 2.0 for s in size]
    vertices = [(offset[0] + sx * half[0], offset[1] + sy * half[1], offset[2] + sz * half[2])
                for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4),
             (1, 5, 7, 3)]
    return vertices, faces


def ball_mesh(scale):
    return sphere_mesh(BALL_RADIUS / scale)


def car_mesh(scale):
    """The hitbox in the car object's own axes: +X forward, +Y to its left
    (its right mirrored with the game's X), +Z up."""
    size = [s / scale for s in CAR_HITBOX_SIZE]
    offset = (CAR_HITBOX_OFFSET[0] / scale, -CAR_HITBOX_OFFSET[1] / scale,
              CAR_HITBOX_OFFSET[2] / scale)
    return box_mesh(size, offset)
