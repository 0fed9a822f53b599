"""The capture imported into a scene, read back from its objects: the ball's
and the cars' keys as paths in the game's units and replay seconds, and the
scene's record of which frame shows which replay time.

The shot templates work from this rather than from the file, so that they
follow the scene as it is (a file moved away, a car's keys edited).
"""

import dataclasses
import math
import statistics

from ..io.capture_plan import replay_time_at
from ..io.capture_route import capture_record
from ..io.play_events import Path
from . import rig_keys
from .capture_import import ACTOR_TAG
from .sampling import scene_fps


@dataclasses.dataclass
class SceneCapture:
    collection: object
    ball: object            # the ball's object
    cars: dict              # player name: the car's object
    scale: float            # game units per Blender metre, as imported
    fps: float              # the scene's frames a second
    record_frame: float     # the frame that shows record_time
    record_time: float
    paths: list             # play_events.Path of the ball, then each car
    tick: float             # seconds between two samples

    def time_of(self, frame):
        return replay_time_at(frame, self.record_frame, self.record_time, self.fps)

    def frame_of(self, time):
        return self.record_frame + (time - self.record_time) * self.fps

    def time_range(self):
        times = [t for path in self.paths for segment in path.segments for t, _ in segment]
        return min(times), max(times)

    def path_of(self, player):
        return next((path for path in self.paths if path.actor == "car"
                     and path.player == player), None)


def _actor(obj):
    """"ball" or "car" for an object a capture's import made, else None: the
    import tags them (ACTOR_TAG); an older import's are told by their
    custom properties."""
    if obj.get("flycue_scale") is None or obj.animation_data is None \
            or obj.animation_data.action is None:
        return None
    actor = obj.get(ACTOR_TAG)
    if actor in ("ball", "car"):
        return actor
    return "car" if obj.get("flycue_player") is not None else "ball"


def _is_ball(obj):
    return _actor(obj) == "ball"


def find_capture(scene):
    """The capture collection the scene's record belongs to: the last one
    imported that holds a ball. None without one."""
    if capture_record(scene) is None:
        return None
    found = None
    for collection in _collections(scene.collection):
        if any(_is_ball(obj) for obj in collection.objects):
            found = collection
    return found


def _collections(parent):
    for child in parent.children:
        yield child
        yield from _collections(child)


def _path(obj, actor, scale, time_of):
    keys = rig_keys.keys_of(obj, "location")
    if not all(i in keys for i in range(3)):
        return None
    frames = [frame for frame, _ in keys[0]]
    hidden = sorted(rig_keys.keys_of(obj, "hide_render").get(0, []))
    segments = []
    for index, frame in enumerate(frames):
        place = tuple(keys[axis][index][1] for axis in range(3))
        game = (-place[0] * scale, place[1] * scale, place[2] * scale)
        # A new run where the actor was hidden since the key before.
        gone = index > 0 and any(frames[index - 1] < f <= frame and value >= 0.5
                                 for f, value in hidden)
        if not segments or gone:
            segments.append([])
        segments[-1].append((time_of(frame), game))
    player = obj.get("flycue_player", "")
    team = obj.get("flycue_team", -1)
    return Path(actor, str(player), int(team), segments)


def read_scene_capture(scene):
    """The scene's imported capture, or None when it has none."""
    collection = find_capture(scene)
    if collection is None:
        return None
    ball = next(obj for obj in collection.objects if _is_ball(obj))
    record = capture_record(scene)
    scale = record.scale or float(ball["flycue_scale"])
    # The play keeps the frames the import gave it, whatever the scene's rate.
    fps = record.fps or scene_fps(scene)
    record_frame, record_time = float(record.frame), record.time

    def time_of(frame):
        return replay_time_at(frame, record_frame, record_time, fps)
    paths = [_path(ball, "ball", scale, time_of)]
    cars = {}
    for obj in collection.objects:
        if _actor(obj) == "car" and rig_keys.keys_of(obj, "location"):
            path = _path(obj, "car", scale, time_of)
            if path is not None:
                paths.append(path)
                cars[path.player] = obj
    steps = [b[0] - a[0] for segment in paths[0].segments
             for a, b in zip(segment, segment[1:])]
    tick = statistics.median(steps) if steps else 1.0 / 30.0
    if not (math.isfinite(tick) and tick > 0.0):
        tick = 1.0 / 30.0
    return SceneCapture(collection, ball, cars, scale, fps, record_frame, record_time,
                        paths, tick)
