"""Checks of the exporter that need a live Blender session.

Run inside Blender, after make_scenes.py has written the scenes:

    blender -b --factory-startup --python blender/tests/check_in_blender.py -- \
        --scenes DIR --work DIR

Covers what the command-line comparison cannot see: that the user's current
frame survives an export (also one that fails half way), that the operator's
options reach the export, that File > Export gets its entry and loses it
again, and that numbers are written as the shortest text of their float32.
Prints one line per failed check and exits 1 if there was any.
"""

import argparse
import json
import math
import os
import random
import struct
import sys

import bpy
import mathutils

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_import  # noqa: E402
import flycue.blender.command_line  # noqa: E402
import flycue.blender.importer  # noqa: E402
from flycue.blender.compat import animating_fcurves  # noqa: E402
from flycue.io.game import to_float32 as _f32  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("check_in_blender: FAIL: %s" % message)


def open_scene(directory, name):
    bpy.ops.wm.open_mainfile(filepath=os.path.join(directory, name))
    return bpy.context.scene


def read(path):
    with open(path, encoding="utf-8") as stream:
        return stream.read()


def check_frame_restored(scenes, work):
    scene = open_scene(scenes, "portrait.blend")
    scene.frame_set(17, subframe=0.25)
    before = scene.camera.matrix_world.copy()
    path = os.path.join(work, "restore.json")
    flycue.blender.bake.export(scene, path, rate=50.0)
    check(scene.frame_current == 17 and
          abs(scene.frame_subframe - 0.25) < 1e-6,
          "frame after export is %d + %g, expected 17 + 0.25"
          % (scene.frame_current, scene.frame_subframe))
    check(scene.camera.matrix_world == before,
          "camera is not back where it was at frame 17.25")


def check_frame_restored_on_error(scenes, work):
    scene = open_scene(scenes, "roll.blend")
    camera = scene.camera
    # The camera collapses to zero scale for one frame in the middle, which
    # leaves it without an orientation: the export must stop there.
    for frame, size in ((29, 2.0), (30, 0.0), (31, 2.0)):
        camera.scale = (size, size, size)
        camera.keyframe_insert("scale", frame=frame)
    for curve in animating_fcurves(camera):
        if curve.data_path == "scale":
            for point in curve.keyframe_points:
                point.interpolation = 'CONSTANT'
    scene.frame_set(10)
    path = os.path.join(work, "collapsed.json")
    if os.path.exists(path):
        os.remove(path)
    try:
        flycue.blender.bake.export(scene, path)
    except flycue.io.errors.FlycueError as error:
        message = str(error)
        check("Camera" in message and "30" in message,
              "error does not name the camera and frame: %r" % message)
    else:
        check(False, "export of a camera with zero scale did not fail")
    check(scene.frame_current == 10 and scene.frame_subframe == 0.0,
          "frame after failed export is %d + %g, expected 10"
          % (scene.frame_current, scene.frame_subframe))
    check(not os.path.exists(path), "failed export left a file behind")


def check_operator(scenes, work):
    scene = open_scene(scenes, "portrait.blend")
    flycue.register()
    try:
        menu = bpy.types.TOPBAR_MT_file_export
        check(flycue.blender.export_operator._menu_export in getattr(menu.draw, "_draw_funcs",
                                                    []),
              "File > Export has no flycue entry after register()")

        by_operator = os.path.join(work, "operator.json")
        by_function = os.path.join(work, "function.json")
        result = bpy.ops.export_anim.flycue(
            filepath=by_operator, camera="CamHorizontal",
            use_scene_range=False, frame_start=11, frame_end=40,
            use_rate=True, rate=10.0)
        check(result == {'FINISHED'}, "operator returned %r" % (result,))
        flycue.blender.bake.export(scene, by_function, camera_name="CamHorizontal",
                             frame_start=11, frame_end=40, rate=10.0)
        check(read(by_operator) == read(by_function),
              "operator and export() with the same options wrote "
              "different files")
        # 29 frames at 60 fps, 10 keys a second, plus the range's end.
        lines = read(by_operator).splitlines()
        check(len(lines) == 2 + 6,
              "operator wrote %d keys, expected 6" % (len(lines) - 2))

        for camera, words in (("Cube", ("Cube", "MESH", "not a camera")),
                              ("CamOrtho", ("CamOrtho", "orthographic")),
                              ("Nobody", ("Nobody", "no object"))):
            path = os.path.join(work, "bad-%s.json" % camera)
            try:
                result = bpy.ops.export_anim.flycue(filepath=path,
                                                    camera=camera)
            except RuntimeError as error:
                # bpy.ops turns an ERROR report into an exception.
                message = str(error)
                check(all(w in message for w in words),
                      "operator error for %s lacks %s: %r"
                      % (camera, words, message))
            else:
                check(False, "operator with camera %s returned %r instead "
                             "of failing" % (camera, result))
            check(not os.path.exists(path),
                  "failed operator wrote %s" % path)
    finally:
        flycue.unregister()
    check(flycue.blender.export_operator._menu_export not in getattr(
        bpy.types.TOPBAR_MT_file_export.draw, "_draw_funcs", []),
        "File > Export still has the flycue entry after unregister()")
    check(not hasattr(bpy.types, "EXPORT_ANIM_OT_flycue"),
          "operator still registered after unregister()")


def check_fast_numbers():
    """The bulk writer gives format_float32's text for every value: float32
    bit patterns of every binade, the neighbours of powers of two (where the
    rounding interval is lopsided), halfway points between float32
    neighbours, and doubles that are not float32 at all."""
    rng = random.Random(20261230)
    values = [0.0, -0.0, 0.1, -0.1, 1.0 / 3.0, 100.0, 1e-7, 4.3711388e-08,
              16777217.0, 3.4028234e38, -3.4028234e38, 1.4e-45, 1e-50,
              1.17549435e-38, math.pi, 0.5, 1e10, 123456.789, 0.125]
    for _ in range(20000):
        values.append(_f32(struct.unpack("<f", struct.pack(
            "<I", rng.getrandbits(31) & 0x7F7FFFFF))[0]) *
            rng.choice((1.0, -1.0)))
    for exponent in range(-149, 128):
        power = 2.0 ** exponent
        bits = struct.unpack("<I", struct.pack("<f", power))[0]
        for step in (-1, 0, 1):
            value = struct.unpack("<f", struct.pack("<I", bits + step))[0]
            if math.isfinite(value):
                values.append(value)
        below = struct.unpack("<f", struct.pack("<I", bits - 1))[0]
        values.append((power + below) / 2.0)  # exactly halfway
    values += [rng.uniform(-60.0, 60.0) for _ in range(20000)]
    fast = flycue.io.numbers.format_float32_many(values)
    slow = [flycue.io.numbers.format_float32(value) for value in values]
    wrong = [(v, f, s) for v, f, s in zip(values, fast, slow) if f != s]
    check(not wrong, "%d of %d values written differently in bulk, first: "
          "%r as %s, not %s" % ((len(wrong), len(values)) + (
              wrong[0] if wrong else (None, None, None))))
    try:
        flycue.io.numbers.format_float32_many([1.0, float("nan")])
    except flycue.io.errors.FlycueError:
        pass
    else:
        check(False, "NaN was written in bulk instead of refused")


def check_round_trip(scenes, work):
    """Export, import into an empty scene at the scene's frame rate, export
    with the same options: the same file, also across marker cuts (one at
    which the quaternion's hemisphere turns over after a pan past a full
    turn) and cuts made by keys, with keys between frames, at the
    start-of-frame timing and at rates whose grid misses the range's end."""
    for blend, options, first_range, fps in (
            ("orbit.blend", {}, {}, (60, 1.0)),
            ("markers.blend", {}, {}, (24, 1.0)),
            ("roll.blend", {"timing": "START", "game_fps": 24.0}, {},
             (24, 1.0)),
            ("orbit.blend", {"rate": 45.0}, {}, (60, 1.0)),
            ("negative.blend", {}, {"frame_start": -30, "frame_end": 16},
             (24, 1.0)),
            ("keycut-24.blend", {}, {}, (24, 1.0)),
            ("end-23.976.blend", {}, {}, (24, 1.001)),
            ("end-59.94.blend", {}, {}, (60, 1.001))):
        scene = open_scene(scenes, blend)
        first = os.path.join(work, "round-1.json")
        second = os.path.join(work, "round-2.json")
        flycue.blender.bake.export(scene, first, **options, **first_range)
        check_import.factory_startup(use_empty=True)
        scene = bpy.context.scene
        scene.render.fps, scene.render.fps_base = fps
        flycue.register()
        try:
            result = bpy.ops.import_anim.flycue(filepath=first)
        finally:
            flycue.unregister()
        check(result == {'FINISHED'} and scene.camera is not None
              and scene.camera.name == "round-1",
              "import of %s returned %r with camera %r"
              % (blend, result, scene.camera))
        flycue.blender.bake.export(scene, second, **options)
        a, b = read(first).splitlines(), read(second).splitlines()
        differ = [i for i, (x, y) in enumerate(zip(a, b)) if x != y]
        check(len(a) == len(b) and not differ,
              "%s %r: export, import, export gives %d lines for %d, first "
              "difference at line %s: %s / %s"
              % (blend, options, len(b), len(a), differ[:1],
                 a[differ[0]] if differ else "", b[differ[0]] if differ
                 else ""))


def check_bake_cancel(scenes, work):
    """Cancelled half way (Esc in the window), an export leaves no file,
    not even its temporary one, and the scene on its frame; baked in slices
    it writes what a bake in one go writes."""
    scene = open_scene(scenes, "markers.blend")
    scene.frame_set(37)
    path = os.path.join(work, "cancelled.json")
    bake = flycue.blender.bake.Bake(scene, path)
    progress = FakeWindowManager()
    driver = flycue.blender.export_operator.BakeProgress(bake, progress, None)
    while bake.index < bake.total // 2:
        check(driver.tick(0.0) is None, "bake finished early")
    driver.cancel()
    check(not os.path.exists(path), "cancelled export wrote %s" % path)
    check(not [name for name in os.listdir(work) if name.startswith(
        "cancelled.json")], "cancelled export left a temporary file")
    check(scene.frame_current == 37, "frame after cancel is %d, not 37"
          % scene.frame_current)
    check(progress.calls[0] == ("begin", 0, bake.total)
          and progress.calls[-1] == ("end",)
          and ("update", bake.index) in progress.calls,
          "progress calls %r" % progress.calls[:3])

    sliced = os.path.join(work, "sliced.json")
    whole = os.path.join(work, "whole.json")
    driver = flycue.blender.export_operator.BakeProgress(
        flycue.blender.bake.Bake(scene, sliced), FakeWindowManager(), None)
    result = None
    while result is None:
        result = driver.tick(0.0)
    flycue.blender.bake.export(scene, whole)
    check(read(sliced) == read(whole), "a bake in slices wrote another file")
    check(result.shots == [("CamA", 1, 120), ("CamB", 121, 240)],
          "shots %r" % (result.shots,))


class FakeWindowManager:
    """Records the progress calls a window manager gets."""

    def __init__(self):
        self.calls = []

    def progress_begin(self, low, high):
        self.calls.append(("begin", low, high))

    def progress_update(self, value):
        self.calls.append(("update", value))

    def progress_end(self):
        self.calls.append(("end",))


def check_output_before_bake(scenes, work):
    """A file that cannot be written is found before the scene moves."""
    scene = open_scene(scenes, "orbit.blend")
    moves = []

    def count(scene_, *rest):
        moves.append(scene_.frame_current)
    bpy.app.handlers.frame_change_pre.append(count)
    try:
        for path, words in ((os.path.join(work, "none", "x.json"),
                             ["does not exist"]),
                            (work, ["is a folder"])):
            try:
                flycue.blender.bake.export(scene, path)
            except flycue.io.errors.FlycueError as error:
                check(all(w in str(error) for w in words),
                      "error for %s lacks %s: %s" % (path, words, error))
            else:
                check(False, "export to %s did not fail" % path)
        check(not moves, "the scene moved %d times before the output was "
              "refused" % len(moves))
    finally:
        bpy.app.handlers.frame_change_pre.remove(count)
    # Written through a private temporary file, the export still gets the
    # permissions of a plain new file.
    path = os.path.join(work, "mode.json")
    flycue.blender.bake.export(scene, path, frame_end=5)
    umask = os.umask(0)
    os.umask(umask)
    mode = os.stat(path).st_mode & 0o777
    check(mode == 0o666 & ~umask, "the export's permissions are %o, not %o"
          % (mode, 0o666 & ~umask))


def check_markers_and_switches(scenes, work):
    scene = open_scene(scenes, "markers.blend")
    flycue.register()
    try:
        # The field offers cameras only.
        names = flycue.blender.export_operator._camera_names(None, bpy.context, "")
        check(names == ["CamA", "CamB", "CamOrtho", "CamStill"],
              "camera field offers %r" % names)
        path = os.path.join(work, "still.json")
        bpy.ops.export_anim.flycue(filepath=path, camera="CamStill")
        lines = read(path).splitlines()[1:-1]
        check(len(set(line.rstrip(',').split('"location"')[1]
                      for line in lines)) == 1,
              "the explicit still camera did not override the markers")
    finally:
        flycue.unregister()

    # A script switching cameras is exported, and named as no user's cut.
    scene = open_scene(scenes, "orbit.blend")
    other = bpy.data.objects.new("Other", bpy.data.cameras.new("Other"))
    scene.collection.objects.link(other)
    main = scene.camera

    def switch(scene_, *rest):
        scene_.camera = other if scene_.frame_current >= 50 else main
    bpy.app.handlers.frame_change_pre.append(switch)
    try:
        result = flycue.blender.bake.export(scene, os.path.join(work, "switch.json"))
    finally:
        bpy.app.handlers.frame_change_pre.remove(switch)
    check(result.shots == [("Camera", 1, 49), ("Other", 50, 151)]
          and any("'Camera' to 'Other' at frame 50" in w and "no marker" in w
                  for w in result.warnings),
          "scripted switch: shots %r, warnings %r"
          % (result.shots, result.warnings))


def check_shift_angle(scenes):
    """The lens shift warning's angle is where Blender's own projection puts
    the frame's centre."""
    scene = open_scene(scenes, "losses.blend")
    camera = scene.objects["CamShift"]
    result = flycue.blender.bake.export(scene, os.path.join(
        bpy.app.tempdir or "/tmp", "shift.json"), camera_name="CamShift")
    said = [w for w in result.warnings if "lens shift" in w]
    depsgraph = bpy.context.evaluated_depsgraph_get()
    render = scene.render
    projection = camera.calc_matrix_camera(
        depsgraph, x=render.resolution_x, y=render.resolution_y,
        scale_x=render.pixel_aspect_x, scale_y=render.pixel_aspect_y)
    # The frame's centre is where the projection sends clip (0, 0).
    inverse = projection.inverted()
    near = inverse @ mathutils.Vector((0.0, 0.0, -1.0, 1.0))
    far = inverse @ mathutils.Vector((0.0, 0.0, 1.0, 1.0))
    centre = (far.xyz / far.w) - (near.xyz / near.w)
    angle = math.degrees(centre.angle(mathutils.Vector((0.0, 0.0, -1.0))))
    check(said and ("%.1f degrees" % angle) in said[0],
          "lens shift warning %r, Blender's projection puts the centre %.2f "
          "degrees off the axis" % (said, angle))


def check_skewed_view(scenes, work):
    """Under a skewing rig the game cannot get Blender's picture, but it
    must look where Blender looks: the exported view is Blender's view
    direction on every frame."""
    import check_export
    scene = open_scene(scenes, "losses.blend")
    camera = scene.objects["CamSkew"]
    path = os.path.join(work, "skew.json")
    flycue.blender.bake.export(scene, path, camera_name="CamSkew",
                       timing="START")
    keys = json.loads(read(path))
    worst = 0.0
    for index, key in enumerate(keys):
        scene.frame_set(scene.frame_start + index)
        matrix = camera.evaluated_get(
            bpy.context.evaluated_depsgraph_get()).matrix_world
        origin = matrix @ mathutils.Vector((0.0, 0.0, 0.0))
        view = (matrix @ mathutils.Vector((0.0, 0.0, -1.0)) - origin)
        view.normalize()
        got = check_export.rotate(key["rotation"], (0.0, 0.0, -1.0))
        worst = max(worst, (mathutils.Vector(got) - view).length)
    check(worst < 2e-5, "a skewed camera's exported view is %.3g off "
          "Blender's" % worst)


def check_portrait_fits():
    """The README's portrait numbers: a 1080x1920 camera with vertical sensor
    fit and a 30 mm lens on a 24 mm high sensor, in a 16:9 game window."""
    check_import.factory_startup(use_empty=True)
    scene = bpy.context.scene
    scene.render.resolution_x, scene.render.resolution_y = 1080, 1920
    data = bpy.data.cameras.new("Portrait")
    data.sensor_fit = 'VERTICAL'
    data.sensor_height = 24.0
    data.lens = 30.0
    corners = data.view_frame(scene=scene)
    depth = abs(corners[0].z)
    across = max(c.x for c in corners) / depth
    up = max(c.y for c in corners) / depth
    for fit, degrees in (("width", 25.36), ("height", 70.83),
                         ("crop", 70.83)):
        got = math.degrees(flycue.io.framing.game_fov(
            data, scene.render, 16.0 / 9.0, fit))
        check(abs(got - degrees) < 0.005,
              "fit %s gives %.3f degrees, not %.2f" % (fit, got, degrees))
    check(abs(math.degrees(2.0 * math.atan(up)) - 43.60) < 0.005
          and abs(math.degrees(2.0 * math.atan(across)) - 25.36) < 0.005,
          "Blender's frame is %.3f x %.3f degrees, not 25.36 x 43.60"
          % (math.degrees(2.0 * math.atan(across)),
             math.degrees(2.0 * math.atan(up))))
    # At width the game's window shows 31.6% of Blender's height.
    check(abs(across * 9.0 / 16.0 / up - 0.316) < 0.001,
          "at width the game shows %.3f of the height" % (across * 9 / 16 / up))


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python check_in_blender.py --")
    parser.add_argument("--scenes", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)
    check_frame_restored(args.scenes, args.work)
    check_frame_restored_on_error(args.scenes, args.work)
    check_operator(args.scenes, args.work)
    check_fast_numbers()
    check_round_trip(args.scenes, args.work)
    check_bake_cancel(args.scenes, args.work)
    check_output_before_bake(args.scenes, args.work)
    check_markers_and_switches(args.scenes, args.work)
    check_shift_angle(args.scenes)
    check_portrait_fits()
    check_skewed_view(args.scenes, args.work)
    if failures:
        print("check_in_blender: %d checks failed" % len(failures))
        return 1
    print("check_in_blender: all checks passed")
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
