"""What importing a capture makes, worked out before the scene changes: one
object per track with a key at every sample, on the export's axes and
scale, the replay's time on the scene's frames at the scene's rate.

The first sample goes on the scene's first frame; a sample t seconds of
replay time later goes t * fps frames later. The scene records the replay
time of that first frame, so that an export can say which flycue_start_time
plays its shot on that moment of the replay. Plain Python.
"""

import dataclasses
import math

from .game import BALL_RADIUS, CAR_HITBOX_OFFSET, CAR_HITBOX_SIZE
from .game_axes import actor_quaternion, game_to_blender

# The scene's record of the import: the replay time shown on a frame.
REPLAY_TIME_PROPERTY = "flycue_replay_time"
REPLAY_FRAME_PROPERTY = "flycue_replay_frame"

# Blender's colours of the two teams and of the ball (linear RGB).
TEAM_COLOURS = {0: (0.02, 0.2, 1.0, 1.0), 1: (1.0, 0.25, 0.0, 1.0)}
OTHER_TEAM_COLOUR = (0.5, 0.5, 0.5, 1.0)
BALL_COLOUR = (0.9, 0.9, 0.9, 1.0)


@dataclasses.dataclass
class ObjectPlan:
    name: str
    actor: str
    team: int
    frames: list       # a key at each sample's frame
    locations: list    # Blender metres
    rotations: list    # quaternions (w, x, y, z), each on the side of the one before
    holds: list        # indices of keys held until the next (the last of a segment)
    visibility: list   # (frame, hidden) keys; empty when always on the field


@dataclasses.dataclass
class CapturePlan:
    objects: list
    first_time: float  # the replay time on the first frame
    frame_start: int
    frame_end: int


def frame_of(time, first_time, frame_start, fps):
    """The scene frame that shows a replay time."""
    return frame_start + (time - first_time) * fps


def replay_time_at(frame, recorded_frame, recorded_time, fps):
    """The replay time a scene frame shows, from the import's record."""
    return recorded_time + (frame - recorded_frame) / fps


def _object_plan(track, capture, first_time, frame_start, fps, scale):
    name = "ball" if track.actor == "ball" else (track.player or "car")
    plan = ObjectPlan(name, track.actor, track.team, [], [], [], [], [])
    previous = None
    tick = capture.tick()
    last_time = capture.time_range()[1]
    for index, segment in enumerate(track.segments):
        start = frame_of(segment[0].time, first_time, frame_start, fps)
        if index == 0 and segment[0].time > first_time:
            plan.visibility.append((frame_start, True))
        if plan.visibility or index > 0:
            plan.visibility.append((start, False))
        for row in segment:
            plan.frames.append(frame_of(row.time, first_time, frame_start, fps))
            plan.locations.append(game_to_blender(row.location, scale))
            q = actor_quaternion(*row.rotation)
            # The nearer of q and -q: keys interpolate the short way round.
            if previous is not None and sum(a * b for a, b in zip(q, previous)) < 0.0:
                q = tuple(-c for c in q)
            plan.rotations.append(q)
            previous = q
        plan.holds.append(len(plan.frames) - 1)
        # Off the field from one tick after its last sample (or half-way to
        # its next one, when that comes sooner).
        end = segment[-1].time
        following = (track.segments[index + 1][0].time
                     if index + 1 < len(track.segments) else last_time)
        if following > end:
            gone = end + min(tick, (following - end) / 2.0)
            if not plan.visibility:
                plan.visibility.append((frame_start, False))
            plan.visibility.append((frame_of(gone, first_time, frame_start, fps), True))
    return plan


def plan_capture(capture, scale, fps, frame_start):
    """The objects of the capture for a scene at fps frames a second whose
    first frame is frame_start, at scale game units per Blender metre."""
    first_time, last_time = capture.time_range()
    objects = [_object_plan(track, capture, first_time, frame_start, fps, scale)
               for track in capture.tracks if track.segments]
    frame_end = frame_start + int(math.ceil((last_time - first_time) * fps - 1e-6))
    return CapturePlan(objects, first_time, frame_start, max(frame_end, frame_start))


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
