"""How long a long capture takes to import, against what Blender itself
needs for the same keys.

    blender -b --factory-startup --python blender/tests/bench_capture_import.py -- \
        [--samples N] [--cars N] [--runs N]

Writes a capture as flycue_capture_stop writes one: twenty minutes of a
replay at 30 ticks a second (36,000 samples by default), the ball and 8
cars always on the field, every number in the plug-in's shortest digits.
Then, in a 60 fps scene, the import (File > Import > flycue capture's
operator) against the floor: json.load of the same file, then for every
F-curve the import made, keyframe_points.add(n) and foreach_set of the
same keys' frames and values from a buffer of 32-bit floats and their
interpolations from a signed byte, an unsigned one or a list, whichever
Blender takes fastest; and that floor with each curve's handles worked
out as the import does it (compat.keys_filled: update(), or from 4.x its
handles_recalc(), which any script that fills keys must call). Each figure is the
fastest of --runs. The import's keys are also held to the keys worked out
one sample at a time without numpy: the same to the bit. Figures, not a
test: the machine decides them.
"""

import argparse
import json
import math
import os
import shutil
import sys
import tempfile
import time

import bpy
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir))
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
from flycue.blender import compat  # noqa: E402
from flycue.io import capture_file, capture_plan  # noqa: E402
from flycue.io.numbers import console_float  # noqa: E402


def write_capture(path, samples, cars):
    """A capture of the ball and cars driving round the field."""
    times = [12.0 + index / 30.0 for index in range(samples)]
    tracks = []
    for actor in range(cars + 1):
        rows = []
        for index, time_ in enumerate(times):
            turn = 0.004 * index + 0.7 * actor
            rows.append("[%s, %s, %s, %s, %d, %d, %d]" % (
                console_float(time_), console_float(round(3500.0 * math.sin(turn), 2)),
                console_float(round(4600.0 * math.cos(1.3 * turn), 2)),
                console_float(round(17.0 + 300.0 * abs(math.sin(3.0 * turn)), 2)),
                round(2000.0 * math.sin(turn)), round(32767.0 * math.sin(0.5 * turn)),
                round(900.0 * math.cos(turn)) if actor else (index * 97) % 65536 - 32768))
        head = ('{"actor": "ball", ' if actor == 0 else
                '{"actor": "car", "player": "Player %d", "team": %d, ' % (actor, actor % 2))
        tracks.append(head + '"segments": [\n  [' + ",\n   ".join(rows) + "]]}")
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"format": "flycue capture", "version": 1,\n'
                  ' "replay": {"id": "BENCH", "name": "Long match", "map": "Stadium_P", '
                  '"record_fps": 30.0},\n "samples": %d, "time_range": [%s, %s],\n'
                  ' "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],\n'
                  ' "tracks": [\n %s]}\n' % (samples, console_float(times[0]),
                                            console_float(times[-1]), ",\n ".join(tracks)))


def fresh_scene():
    if hasattr(bpy.types, "IMPORT_SCENE_OT_flycue_capture"):
        flycue.unregister()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    flycue.register()
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 60, 1
    return scene


def imported_curves():
    """(data path, index, frames and values, interpolations) of every curve
    the import made."""
    curves = []
    for action in bpy.data.actions:
        for curve in compat.action_fcurves(action):
            count = len(curve.keyframe_points)
            points = numpy.empty(2 * count, dtype=numpy.float32)
            kinds = numpy.empty(count, dtype=numpy.int8)
            curve.keyframe_points.foreach_get("co", points)
            curve.keyframe_points.foreach_get("interpolation", kinds)
            curves.append((action.name, curve.data_path, curve.array_index, points, kinds))
    return curves


def time_import(path):
    fresh_scene()
    began = time.perf_counter()
    result = bpy.ops.import_scene.flycue_capture(filepath=path)
    seconds = time.perf_counter() - began
    if result != {'FINISHED'}:
        raise RuntimeError("the import gave %r" % (result,))
    return seconds


def time_floor(path, curves, update, kind_type):
    """json.load and the curves' keys by Blender's bulk calls, the
    interpolations from buffers of kind_type (a numpy type, or list)."""
    curves = [(name, data_path, index, points,
               kinds.tolist() if kind_type is list else kinds.astype(kind_type))
              for name, data_path, index, points, kinds in curves]
    fresh_scene()
    began = time.perf_counter()
    with open(path, encoding="utf-8") as stream:
        json.load(stream)
    actions = {}
    for name, data_path, index, points, kinds in curves:
        action = actions.get(name)
        if action is None:
            action = actions[name] = bpy.data.actions.new(name)
            compat.prepare_action(action, 'OBJECT', name)
        curve = compat.action_fcurves(action).new(data_path, index=index)
        curve.keyframe_points.add(len(kinds))
        curve.keyframe_points.foreach_set("co", points)
        curve.keyframe_points.foreach_set("interpolation", kinds)
        if update:
            compat.keys_filled(curve)
    return time.perf_counter() - began


def one_by_one_keys(path):
    """The keys of the capture worked out one sample at a time, without
    numpy, as 32-bit floats, by the objects' names."""
    numpy_of_plan, numpy_of_file = capture_plan._numpy, capture_file._numpy
    capture_plan._numpy = capture_file._numpy = lambda: None
    try:
        capture = capture_file.read_capture(path)
        plan = capture_plan.plan_capture(capture, 100.0, 60.0, 1)
    finally:
        capture_plan._numpy, capture_file._numpy = numpy_of_plan, numpy_of_file
    keys = {}
    for obj in plan.objects:
        frames = numpy.asarray(obj.frame_column, dtype=numpy.float32)
        for path_, columns in (("location", obj.location_columns),
                               ("rotation_quaternion", obj.rotation_columns)):
            for index, values in enumerate(columns):
                keys[(obj.name, path_, index)] = (frames, numpy.asarray(values,
                                                                        dtype=numpy.float32))
    return keys


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python bench_capture_import.py --")
    parser.add_argument("--samples", type=int, default=36000)
    parser.add_argument("--cars", type=int, default=8)
    parser.add_argument("--runs", type=int, default=3,
                        help="runs of each, the fastest counts (default: %(default)s)")
    args = parser.parse_args(argv)
    work = tempfile.mkdtemp(prefix="flycue-bench-capture-")
    try:
        path = os.path.join(work, "long.json")
        write_capture(path, args.samples, args.cars)
        size = os.path.getsize(path)
        imported = min(time_import(path) for _ in range(args.runs))
        curves = imported_curves()
        keys = sum(len(kinds) for *_, kinds in curves)
        expected = one_by_one_keys(path)
        compared = 0
        for name, data_path, index, points, kinds in curves:
            want = expected.get((name[:-len(" capture")], data_path, index))
            if want is None:
                continue
            compared += 1
            if not (numpy.array_equal(points[0::2], want[0]) and
                    numpy.array_equal(points[1::2], want[1])):
                print("bench_capture_import: %s %s[%d] differs from the keys worked out "
                      "one by one" % (name, data_path, index), file=sys.stderr)
                return 1
        if compared != len(expected):
            print("bench_capture_import: the import made %d of the %d location and "
                  "rotation curves" % (compared, len(expected)), file=sys.stderr)
            return 1
        # Blender keeps a key's interpolation in a signed byte (3.4) or an
        # unsigned one (4.3 on) and copies a buffer of the other type one key
        # at a time: the floor is the fastest of the two and a list.
        kind_types = (numpy.int8, numpy.uint8, list)
        floor = min(time_floor(path, curves, False, kind_type)
                    for _ in range(args.runs) for kind_type in kind_types)
        updated = min(time_floor(path, curves, True, kind_type)
                      for _ in range(args.runs) for kind_type in kind_types)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("bench_capture_import: %d samples, %d actors, %d keys in %d curves, %.1f MB "
          "(%d bytes)" % (args.samples, args.cars + 1, keys, len(curves), size / 1e6, size))
    print("  import                      %.2f s  (fastest of %d)" % (imported, args.runs))
    print("  floor                       %.2f s  (json.load, keyframe_points.add, "
          "foreach_set): %.2fx" % (floor, imported / floor))
    print("  floor with handles          %.2f s: %.2fx" % (updated, imported / updated))
    print("  the keys are those worked out one by one, to the bit")
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
