"""What an import makes, worked out before the scene changes: the keys the
game shows, read as the game reads them (animation_reader) and in the order
it shows them, each key's lens and frame, the frame range, and what the
user should know. A file the game does not read, or one whose keys Blender
cannot show as the game plays them (a value beyond a 32-bit float, a field
of view the game cannot show or no lens gives, a rotation of no length, a
frame past Blender's last, two keys on one frame position), is refused with
the key and the reason.
"""

import math
import types

import bpy

from ..io.animation_reader import (LOADED, MALFORMED, FileRefused, read_animation,
                               read_file, shown_keys)
from ..io.errors import FlycueError
from ..io.framing import DEFAULT_GAME_ASPECT, FIT_WIDTH, game_fov
from ..io.game import FOV_RANGE, float32_bits, float32_from_bits, to_float32
from ..io.wording import shown_text
from .sampling import (CENTRED, START_OF_FRAME, last_moment, sample_moments,
                       scene_fps)

# The sensor the imported camera has, fitted horizontally.
SENSOR_WIDTH = 36.0
# Shorter than this a quaternion gives no orientation; Blender would show
# its own instead of the game's.
_LEAST_ROTATION_LENGTH = 1e-6
_FLOAT32_INFINITY_BITS = 0x7F800000


def _float32_steps(value):
    """The positive float32 value and its neighbours, nearest first."""
    bits = float32_bits(value)
    for step in (0, 1, -1, 2, -2, 3, -3, 4, -4):
        if 0 < bits + step < _FLOAT32_INFINITY_BITS:
            yield float32_from_bits(bits + step)


def lens_for_fov(render, fov):
    """The focal length on the importer's sensor whose horizontal angle the
    exporter reads back as exactly fov (a float32): the nearest lens, then
    its float32 neighbours, since Blender keeps the lens in single
    precision. Infinite when no float32 lens is that long."""
    camera = types.SimpleNamespace(sensor_fit='HORIZONTAL',
                                   sensor_width=SENSOR_WIDTH, lens=None)
    target = to_float32(fov)
    nearest = to_float32(SENSOR_WIDTH / (2.0 * math.tan(fov / 2.0)))
    if math.isinf(nearest) or nearest == 0.0:
        return nearest
    for lens in _float32_steps(nearest):
        camera.lens = lens
        if to_float32(game_fov(camera, render, DEFAULT_GAME_ASPECT,
                               FIT_WIDTH)) == target:
            return lens
    return nearest


def _number_text(value):
    return "%.9g" % value


class _KeyChecks:
    """Whether Blender can show a key as the game plays it, and the key's
    lens; the lens of each field of view worked out once."""

    def __init__(self, render):
        self.render = render
        limits = bpy.types.Camera.bl_rna.properties["lens"]
        self.lens_range = (limits.hard_min, limits.hard_max)
        self.lenses = {}

    def lens(self, label, key):
        """The key's lens; FlycueError naming the key and the reason when
        Blender cannot show it."""
        values = (key.time,) + key.location + key.rotation + (key.fov,)
        if not all(map(math.isfinite, values)):
            names = (["time"] + ["location[%d]" % i for i in range(3)]
                     + ["rotation[%d]" % i for i in range(4)] + ["fov"])
            name, value = next((n, v) for n, v in zip(names, values)
                               if not math.isfinite(v))
            raise FlycueError(
                '%s: "%s" is beyond the range of a 32-bit float, the game '
                "reads it as %s; Blender cannot show it" % (label, name, value))
        length = math.sqrt(sum(part * part for part in key.rotation))
        if length < _LEAST_ROTATION_LENGTH:
            raise FlycueError(
                '%s: "rotation" [%s] has length %.3g: it gives no orientation'
                % (label, ", ".join(_number_text(v) for v in key.rotation),
                   length))
        lens = self.lenses.get(key.fov)
        if lens is None:
            lens = self.lenses[key.fov] = self._lens(label, key.fov)
        return lens

    def _lens(self, label, fov):
        low, high = FOV_RANGE
        if not low < fov < high:
            raise FlycueError(
                '%s: "fov" %s rad is not a field of view the game can show: '
                "it must lie between %g and %.9g rad (180 degrees), both "
                "excluded" % (label, _number_text(fov), low, high))
        lens = lens_for_fov(self.render, fov)
        least, most = self.lens_range
        if not least <= lens <= most:
            raise FlycueError(
                '%s: "fov" %s rad (%.6g degrees) needs a %s mm lens on a %g '
                "mm sensor, outside the %g to %.3g mm Blender's camera has"
                % (label, _number_text(fov), math.degrees(fov),
                   _number_text(lens), SENSOR_WIDTH, least, most))
        return lens


def _grid_positions(scene, times, start, end, timing):
    """The frame positions the exporter samples for these times in this
    scene, when the times lie on its grid (one key per frame, or the rate
    of their spacing); else None."""
    if len(times) < 2:
        return None
    fps = scene_fps(scene)
    rate = float("%.6g" % (1.0 / (times[1] - times[0])))
    per_frame = abs(rate - fps) < 1e-4 * fps
    # A grid of another size than the keys is not theirs; it is not made.
    count = (end - start + 1) if per_frame else (end - start) / fps * rate + 2
    if not count <= len(times) + 1:
        return None
    # The scene as the export would see it with the keys' range, so that the
    # user's scene is not touched.
    shape = types.SimpleNamespace(name=scene.name, frame_start=start,
                                  frame_end=end, frame_step=1,
                                  render=scene.render)
    try:
        moments = sample_moments(shape, rate=None if per_frame else rate,
                                 game_fps=fps, timing=timing)
    except FlycueError:
        return None
    if len(moments) == len(times) and all(
            abs(m.time - t) <= 1e-6 * max(1.0, abs(t))
            for m, t in zip(moments, times)):
        return [(m.frame, m.subframe) for m in moments]
    return None


def key_frames(scene, labelled_keys):
    """The frame position of each key in this scene, as (frame, subframe)
    pairs the exporter would sample, and the frame range to set;
    FlycueError for a key Blender cannot place.

    A first key before 0 marks centred timing (each key half an interval
    before its moment). When the keys lie on the exporter's grid for this
    scene the grid's own positions are used, so that an export samples
    exactly the keys' frames; otherwise each key goes where its time falls.
    """
    times = [key.time for _, key in labelled_keys]
    fps = scene_fps(scene)
    if not (fps > 0 and math.isfinite(fps)):
        raise FlycueError("scene '%s' has no valid frame rate" % shown_text(scene.name))
    start = scene.frame_start
    last = bpy.types.Scene.bl_rna.properties["frame_end"].hard_max
    timing = CENTRED if times[0] < 0 else START_OF_FRAME
    early = -times[0] if timing == CENTRED else 0.0
    positions = []
    for (label, key), time in zip(labelled_keys, times):
        position = start + (time + early) * fps
        if not position <= last:
            raise FlycueError(
                "%s at %s s falls on frame %.9g at this scene's %g frames per "
                "second, past frame %d, the last Blender has"
                % (label, _number_text(time), position, fps, last))
        frame = math.floor(position)
        positions.append((frame, position - frame))
    end = max(start, math.ceil(positions[-1][0] + positions[-1][1]))
    grid = _grid_positions(scene, times, start,
                           start + max(0, round(last_moment(times, early) * fps)),
                           timing)
    if grid is not None:
        positions = grid
        end = max(start, grid[-1][0] + math.ceil(grid[-1][1]))
    return positions, (start, end)


def _evaluated_frames(labelled_keys, positions, fps):
    """Each key's frame as Blender evaluates it, in single precision: frame,
    then subframe; FlycueError when two keys share one."""
    frames = [to_float32(to_float32(frame) + to_float32(subframe))
              for frame, subframe in positions]
    for index in range(1, len(frames)):
        if not frames[index] > frames[index - 1]:
            (first, a), (second, b) = labelled_keys[index - 1:index + 1]
            raise FlycueError(
                "%s and %s (%s s and %s s) fall on one frame position, %.9g, "
                "at this scene's %g frames per second: Blender cannot show "
                "both" % (first, second, _number_text(a.time),
                          _number_text(b.time), frames[index], fps))
    return frames


def read_keys(filepath):
    """The keys of the file as the game reads them, each with its label;
    FlycueError when the game does not read the file."""
    try:
        reading = read_animation(read_file(filepath))
    except FileRefused as error:
        raise FlycueError(str(error)) from None
    if reading.outcome == MALFORMED:
        raise FlycueError("'%s', %s: %s; the game does not load the file"
                          % (shown_text(filepath), reading.key_label, reading.problem))
    if reading.outcome != LOADED:
        raise FlycueError("'%s' is not JSON the game reads: %s"
                          % (shown_text(filepath), reading.problem))
    return list(zip(reading.labels, reading.keys))


def plan_import(scene, filepath):
    """Everything the import makes, worked out before the scene changes:
    (keys in the order the game shows them with their labels, their lenses,
    frames, the frame range, notes). FlycueError for a file Blender cannot
    show as the game plays it."""
    labelled = read_keys(filepath)
    if not labelled:
        raise FlycueError("'%s' holds no keys: nothing to import" % shown_text(filepath))
    try:
        return _plan(scene, labelled)
    except FlycueError as error:
        raise FlycueError("'%s', %s" % (shown_text(filepath), error)) from None


def _plan(scene, labelled):
    shown, hidden = shown_keys([key for _, key in labelled])
    # In the file's order, so that the first key at fault is named.
    checks = _KeyChecks(scene.render)
    lenses = {}
    for index in sorted(index for index, _ in shown):
        label, key = labelled[index]
        lenses[index] = checks.lens(label, key)
    notes = []
    if hidden:
        notes.append("the game never shows %s: %s the time of an earlier key"
                     % (_listed([labelled[i][0] for i in hidden]),
                        "it has" if len(hidden) == 1 else "each has"))
    if [index for index, _ in shown] != sorted(index for index, _ in shown):
        notes.append("the keys are not in time order; they are imported in "
                     "the order the game shows them")
    ordered = [labelled[index] for index, _ in shown]
    positions, frame_range = key_frames(scene, ordered)
    frames = _evaluated_frames(ordered, positions, scene_fps(scene))
    return types.SimpleNamespace(
        keys=[key for _, key in ordered],
        lenses=[lenses[index] for index, _ in shown],
        frames=frames, frame_range=frame_range, notes=notes)


def _listed(labels, most=5):
    if len(labels) > most:
        return "%s and %d more" % (", ".join(labels[:most]),
                                   len(labels) - most)
    return ", ".join(labels)
