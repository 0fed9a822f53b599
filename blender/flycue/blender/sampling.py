"""Which moments of the scene become keys, and moving the scene there."""

import collections
import math

import bpy

from ..io.errors import FlycueError
from ..io.game import GAME_FPS

# One sampled moment: seconds since the first moment, and the frame/subframe
# pair that Scene.frame_set() needs to put the scene there.
Moment = collections.namedtuple("Moment", "time frame subframe")

# Frame positions this close to a whole frame are treated as that frame, so
# that 1/rate * fps arithmetic does not turn frame 30 into 29 + 0.99999999.
_FRAME_SNAP = 1e-6


# The game's frame rate that the keys are made for unless told otherwise.
DEFAULT_GAME_FPS = GAME_FPS

# Key timing: each key's time either half a key interval before its moment,
# so that the key the plug-in holds (the latest at or before the present) is
# at every moment the one nearest in time; or at its moment, as a render's
# frame starts.
CENTRED = 'CENTRED'
START_OF_FRAME = 'START'
TIMINGS = (CENTRED, START_OF_FRAME)


def scene_fps(scene):
    """Frames per second as Blender plays them (fps_base makes 29.97 etc.)."""
    return scene.render.fps / scene.render.fps_base


def key_rate(scene, rate=None, game_fps=DEFAULT_GAME_FPS):
    """Keys per second to sample at, or None for one key per frame.

    One key per frame is what Blender renders, so it stays when the scene
    runs at least as fast as the game; a slower scene is sampled between its
    frames at the game's rate, since the plug-in holds each key until the
    next and fewer keys than frames would show as steps (3:2 judder at 24
    fps). An explicit rate always wins.
    """
    if rate is not None:
        if not (rate > 0 and math.isfinite(rate)):
            raise FlycueError(
                "key rate must be a positive number, got %r" % rate)
        return float(rate)
    if not (game_fps > 0 and math.isfinite(game_fps)):
        raise FlycueError(
            "game frame rate must be a positive number, got %r" % game_fps)
    fps = scene_fps(scene)
    return None if fps >= game_fps else float(game_fps)


def frame_range(scene, frame_start=None, frame_end=None):
    """The range to export, both ends included, checked."""
    start = scene.frame_start if frame_start is None else int(frame_start)
    end = scene.frame_end if frame_end is None else int(frame_end)
    if end < start:
        raise FlycueError(
            "frame range ends (%d) before it starts (%d)" % (end, start))
    if scene.frame_step != 1:
        # A render with a step skips frames and plays the rest faster; the
        # game plays every moment at its own pace, so neither can be kept.
        raise FlycueError(
            "scene '%s' has Frame Step %d; the game plays every moment of the "
            "shot, so set Frame Step to 1 (a lower key rate thins the keys "
            "out instead)" % (scene.name, scene.frame_step))
    return start, end


def sample_moments(scene, frame_start=None, frame_end=None, rate=None,
                   game_fps=DEFAULT_GAME_FPS, timing=CENTRED):
    """List the moments to sample, as Moment(time, frame, subframe).

    With one key per frame nothing finer than Blender's own frames is lost.
    With a rate (given, or the game's for a slower scene, see key_rate) the
    keys are evenly spaced in time instead, sampled between frames where
    needed. The end of the range is always sampled, even when it does not
    fall on the rate's grid, so the animation never stops short of the last
    frame the user set. Centred timing moves every time half a key interval
    earlier, the first key's too, to before 0: the plug-in shows nothing
    before 0 and at 0 already the first key. An end off the rate's grid is
    closer to the moment before it than a whole interval, so its key comes
    half that shorter interval early: halfway between the two moments, the
    key on screen is still the one nearest in time.
    """
    start, end = frame_range(scene, frame_start, frame_end)
    fps = scene_fps(scene)
    if not fps > 0:
        raise FlycueError("scene '%s' has no valid frame rate" % scene.name)
    if timing not in TIMINGS:
        raise FlycueError("key timing must be one of %s, got %r"
                          % (", ".join(TIMINGS), timing))
    rate = key_rate(scene, rate, game_fps)
    early = 0.0
    if timing == CENTRED:
        early = 0.5 / (fps if rate is None else rate)

    if rate is None:
        return [Moment((frame - start) / fps - early, frame, 0.0)
                for frame in range(start, end + 1)]

    duration = (end - start) / fps
    count = int(math.floor(duration * rate + 1e-9))
    times = [index / rate for index in range(count + 1)]
    if duration - times[-1] > 1e-9:
        times.append(duration)

    moments = []
    for index, time in enumerate(times):
        position = start + time * fps
        nearest = round(position)
        if abs(position - nearest) < _FRAME_SNAP:
            position = nearest
        frame = int(math.floor(position))
        shift = early
        if index == count + 1:  # the end, off the grid
            shift = min(early, (time - times[index - 1]) / 2.0)
        moments.append(Moment(time - shift, frame, position - frame))
    return moments


def last_moment(times, early):
    """The moment of a centred file's last key, in seconds from its first
    moment, from the key times and the early shift of the first key: the
    inverse of sample_moments' timing, also for an end off the grid."""
    last = times[-1] + early
    if len(times) > 1:
        last -= max(0.0, 2.0 * early - (times[-1] - times[-2]))
    return last


def scene_depsgraph(scene, view_layer=None):
    """The evaluated depsgraph that Scene.frame_set() keeps up to date."""
    if view_layer is None:
        if bpy.context.scene == scene:
            view_layer = bpy.context.view_layer
        else:
            view_layer = scene.view_layers[0]
    if view_layer.depsgraph is None:
        # A scene no window shows has no depsgraph until it is evaluated.
        view_layer.update()
    return view_layer.depsgraph
