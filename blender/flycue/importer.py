"""Reading a flycue file back into Blender as an animated camera.

The file's conventions are Blender's own (metres, the camera's world
orientation looking down its -Z with +Y up, the horizontal angle), so the
keys go in as they are: location and quaternion keys, and a focal length on
a horizontally fitted sensor that gives the file's angle. The plug-in holds
each key until the next, so the keys are constant between them, as the game
shows them. Each key goes on the frame the exporter samples for it in this
scene: exporting the imported camera again with the options it was made
with gives the same file.
"""

import math
import struct

import bpy

from .animation_file import read_keys
from .errors import ExportError
from .framing import DEFAULT_GAME_ASPECT, FIT_WIDTH, game_fov
from .sampling import (CENTRED, START_OF_FRAME, last_moment, sample_moments,
                       scene_fps)

_SENSOR_WIDTH = 36.0


def _f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def _f32_steps(value):
    """The float32 neighbours of value, nearest first."""
    bits = struct.unpack("<i", struct.pack("<f", value))[0]
    for step in (0, 1, -1, 2, -2, 3, -3, 4, -4):
        yield struct.unpack("<f", struct.pack("<i", bits + step))[0]


def lens_for_fov(camera, render, fov):
    """The focal length whose horizontal angle the exporter reads back as
    exactly fov (a float32): the nearest lens, then its float32 neighbours,
    since the lens is stored in single precision."""
    target = _f32(fov)
    nearest = _f32(_SENSOR_WIDTH / (2.0 * math.tan(fov / 2.0)))
    for lens in _f32_steps(nearest):
        camera.lens = lens
        if _f32(game_fov(camera, render, DEFAULT_GAME_ASPECT,
                         FIT_WIDTH)) == target:
            return lens
    return nearest


def key_frames(scene, keys):
    """The frame position of each key in this scene, as (frame, subframe)
    pairs the exporter would sample; with the scene's range to set.

    A first key before 0 marks centred timing (each key half an interval
    before its moment). When the keys lie on the exporter's grid for this
    scene (one per frame, or the rate of their spacing) the grid's own
    positions are used, so that an export samples exactly the keys' frames;
    otherwise each key goes where its time falls.
    """
    times = [key["time"] for key in keys]
    for index in range(1, len(times)):
        if not times[index] > times[index - 1]:
            raise ExportError(
                "key %d (time %r) is not later than key %d (time %r); the "
                "importer needs keys in time order"
                % (index, times[index], index - 1, times[index - 1]))
    fps = scene_fps(scene)
    start = scene.frame_start
    timing = CENTRED if times[0] < 0 else START_OF_FRAME
    early = -times[0] if timing == CENTRED else 0.0
    end = start + max(0, round(last_moment(times, early) * fps))
    if len(times) > 1:
        spacing = times[1] - times[0]
        rate = float("%.6g" % (1.0 / spacing))
        per_frame = abs(rate - fps) < 1e-4 * fps
        saved = scene.frame_start, scene.frame_end
        scene.frame_end = max(end, start)
        try:
            moments = sample_moments(scene, rate=None if per_frame else rate,
                                     game_fps=fps, timing=timing)
        except ExportError:
            moments = []
        finally:
            scene.frame_start, scene.frame_end = saved
        if len(moments) == len(times) and all(
                abs(m.time - t) <= 1e-6 * max(1.0, abs(t))
                for m, t in zip(moments, times)):
            return [(m.frame, m.subframe) for m in moments], (start, end)
    positions = []
    for time in times:
        position = start + (time + early) * fps
        frame = math.floor(position)
        positions.append((frame, position - frame))
    return positions, (start, math.ceil(positions[-1][0]
                                        + positions[-1][1]))


def import_camera(scene, filepath, name=None, set_frame_range=True,
                  make_active=True):
    """Make a camera animated by the file's keys; return the object."""
    keys = read_keys(filepath)
    if not keys:
        raise ExportError("'%s' holds no keys" % filepath)
    positions, (start, end) = key_frames(scene, keys)
    name = name or bpy.path.display_name_from_filepath(filepath) or "flycue"
    data = bpy.data.cameras.new(name)
    data.sensor_fit = 'HORIZONTAL'
    data.sensor_width = _SENSOR_WIDTH
    camera = bpy.data.objects.new(name, data)
    scene.collection.objects.link(camera)
    camera.rotation_mode = 'QUATERNION'
    lenses = [lens_for_fov(data, scene.render, key["fov"]) for key in keys]

    action = bpy.data.actions.new(name + "Action")
    camera.animation_data_create().action = action
    lens_action = bpy.data.actions.new(name + "LensAction")
    data.animation_data_create().action = lens_action
    channels = ([(action, "location", i, [k["location"][i] for k in keys])
                 for i in range(3)]
                + [(action, "rotation_quaternion", i,
                    [k["rotation"][i] for k in keys]) for i in range(4)]
                + [(lens_action, "lens", 0, lenses)])
    # Evaluated in single precision as Blender does: frame, then subframe.
    frames = [_f32(_f32(frame) + _f32(subframe))
              for frame, subframe in positions]
    for owner, path, index, values in channels:
        curve = owner.fcurves.new(path, index=index)
        curve.keyframe_points.add(len(values))
        flat = [number for pair in zip(frames, values) for number in pair]
        curve.keyframe_points.foreach_set("co", flat)
        curve.keyframe_points.foreach_set(
            "interpolation",
            [bpy.types.Keyframe.bl_rna.properties["interpolation"]
             .enum_items["CONSTANT"].value] * len(values))
        curve.update()
    if set_frame_range:
        scene.frame_start, scene.frame_end = start, end
    if make_active:
        scene.camera = camera
    return camera
