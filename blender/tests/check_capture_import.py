"""Checks of File > Import > flycue capture in a live Blender.

    blender -b --factory-startup --python blender/tests/check_capture_import.py -- \
        --work DIR

A capture of a ball and two cars (one of them off the field for a while) is
imported through the operator: the collection, the ball's sphere and the
cars' hitboxes at their sizes, named and coloured, a key at every sample on
the scene's frames at the scene's rate, each pose where the game had it on
the export's axes and scale, the car hidden while it was off the field, and
the replay time of the first frame recorded on the scene, which an export
then turns into its flycue_start_time. Bad capture files must give one
"flycue import:" line naming what is wrong and leave the scene exactly as it
was. Prints one line per failed check and exits 1 if there was any.
"""

import argparse
import json
import math
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import check_import  # noqa: E402
from check_import import check, failures, snapshot  # noqa: E402
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
from flycue import bake  # noqa: E402
from flycue.io.game import BALL_RADIUS, CAR_HITBOX_SIZE  # noqa: E402

# Three ticks of 1/30 s apart, then a seek forward; Ridge off the field on
# the second and third sample.
TIMES = [2.0, 2.0333333, 2.0666667, 2.1, 2.5]


def row(time, x, y, z, pitch, yaw, roll):
    return [time, x, y, z, pitch, yaw, roll]


def capture_document():
    ball = [[row(t, 100.0 * i, 2000.0 + 50.0 * i, 92.75 + 10.0 * i, 0, 0, 300 * i)
             for i, t in enumerate(TIMES[:4])], [row(TIMES[4], 500.0, 2600.0, 300.0, 0, 0, 0)]]
    quill = [[row(t, -1000.0, -500.0 + 20.0 * i, 17.0, 0, 16384, 0)
              for i, t in enumerate(TIMES)]]
    ridge = [[row(TIMES[0], 300.0, 3000.0, 17.0, 0, -16384, 0)],
             [row(TIMES[3], 0.0, 4608.0, 17.0, 0, -16384, 0),
              row(TIMES[4], 0.0, 4500.0, 17.0, 1000, -16000, -2000)]]
    return {"format": "flycue capture", "version": 1,
            "replay": {"id": "7C1D", "name": "Kickoff goal", "map": "Stadium_P",
                       "record_fps": 30.0},
            "samples": len(TIMES), "time_range": [TIMES[0], TIMES[-1]],
            "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],
            "tracks": [{"actor": "ball", "segments": ball},
                       {"actor": "car", "player": "Quill", "team": 0, "segments": quill},
                       {"actor": "car", "player": "Ridge", "team": 1, "segments": ridge}]}


def write(work, name, document):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as out:
        if isinstance(document, str):
            out.write(document)
        else:
            json.dump(document, out)
    return path


def fresh_scene(fps=60):
    scene = check_import.fresh_scene()
    for thing in list(scene.objects):
        bpy.data.objects.remove(thing)
    scene.render.fps, scene.render.fps_base = fps, 1
    scene.frame_start = 10
    return scene


def import_capture(path, **options):
    try:
        return bpy.ops.import_scene.flycue_capture(filepath=path, **options), None
    except RuntimeError as error:
        return {'CANCELLED'}, str(error).strip()


def forward(obj):
    """The object's local +X in the world."""
    m = obj.matrix_world
    return (m[0][0], m[1][0], m[2][0])


def game_forward(pitch, yaw):
    p, y = pitch * math.pi / 32768.0, yaw * math.pi / 32768.0
    return (math.cos(p) * math.cos(y), math.cos(p) * math.sin(y), math.sin(p))


def near(a, b, tolerance=1e-4):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def check_good_capture(work):
    path = write(work, "good.json", capture_document())
    scene = fresh_scene()
    result, error = import_capture(path, scale=100.0)
    if not check(result == {'FINISHED'}, "the capture was refused: %s" % error):
        return
    collection = bpy.data.collections.get("flycue capture Kickoff goal")
    check(collection is not None and collection.name in scene.collection.children,
          "no collection named after the replay in the scene")
    names = sorted(o.name for o in collection.objects) if collection else []
    check(names == ["Quill", "Ridge", "ball"], "objects %r" % names)
    ball, quill, ridge = (bpy.data.objects[n] for n in ("ball", "Quill", "Ridge"))
    # Sizes: the ball's diameter, the hitbox's length, width and height.
    check(near(ball.dimensions, [2 * BALL_RADIUS / 100.0] * 3, 1e-3),
          "ball %r" % (tuple(ball.dimensions),))
    check(near(quill.dimensions, [s / 100.0 for s in CAR_HITBOX_SIZE], 1e-4),
          "car %r" % (tuple(quill.dimensions),))
    check(quill.active_material.diffuse_color[2] > 0.9 and
          ridge.active_material.diffuse_color[0] > 0.9 and
          ball.active_material.diffuse_color[1] > 0.8, "team colours")
    check(scene["flycue_replay_time"] == TIMES[0] and scene["flycue_replay_frame"] == 10,
          "the scene records frame %r at %r" % (scene.get("flycue_replay_frame"),
                                                scene.get("flycue_replay_time")))
    check(scene.frame_end == 10 + 30, "frame range %d-%d" % (scene.frame_start,
                                                              scene.frame_end))
    # A key at every sample, on the scene's frames at its rate.
    frames = sorted({k.co.x for c in quill.animation_data.action.fcurves
                     if c.data_path == "location" for k in c.keyframe_points})
    expected = [10 + (t - TIMES[0]) * 60 for t in TIMES]
    check(near(frames, expected, 1e-3) and len(frames) == len(TIMES),
          "Quill's keys at %r, not %r" % (frames, expected))
    # Poses: X mirrored, divided by the scale; the car's forward mirrored too.
    scene.frame_set(10 + 2)  # the second sample, 1/30 s on
    check(near(ball.matrix_world.translation, (-1.0, 20.5, 1.0275), 1e-4),
          "ball at %r" % (tuple(ball.matrix_world.translation),))
    check(near(forward(quill), (0.0, 1.0, 0.0)), "Quill faces %r" % (tuple(forward(quill)),))
    scene.frame_set(10 + 30)
    f = game_forward(1000, -16000)
    check(near(forward(ridge), (-f[0], f[1], f[2])), "Ridge faces %r, not %r"
          % (tuple(forward(ridge)), (-f[0], f[1], f[2])))
    # Ridge: on the field at the first sample, off it (hidden) until the
    # fourth, where it comes back; never sliding across the gap.
    for frame, hidden in ((10, False), (13, True), (15, True), (16, False), (40, False)):
        scene.frame_set(frame)
        check(ridge.hide_viewport == hidden and ridge.hide_render == hidden,
              "Ridge at frame %d: hidden %r" % (frame, ridge.hide_viewport))
    check(not quill.hide_viewport, "Quill is never hidden")
    # A hidden object is not evaluated: its curves say where it is.
    held = [c.evaluate(14.0) for c in ridge.animation_data.action.fcurves
            if c.data_path == "location"]
    check(near(held, (-3.0, 30.0, 0.17), 1e-4),
          "Ridge held at its last pose before the gap: %r" % (held,))
    # Between the ticks and the seek forward the ball is hidden, not flown.
    scene.frame_set(25)
    check(ball.hide_viewport, "the ball between the seek's two sides")

    # The export of a camera over it names the start time of its first frame.
    camera = bpy.data.objects.new("shot", bpy.data.cameras.new("shot"))
    scene.collection.objects.link(camera)
    scene.camera = camera
    result = bake.export(scene, os.path.join(work, "shot.json"), frame_start=40)
    summary = result.summary("shot.json")
    check(summary.endswith("; flycue_start_time 2.5 plays it on the captured replay"),
          "export summary: %s" % summary)
    flycue.unregister()


def check_scale_and_rate(work):
    path = write(work, "rate.json", capture_document())
    scene = fresh_scene(fps=24)
    result, error = import_capture(path, scale=50.0, set_frame_range=False)
    if not check(result == {'FINISHED'}, "refused at scale 50: %s" % error):
        return
    quill = bpy.data.objects["Quill"]
    frames = sorted({k.co.x for c in quill.animation_data.action.fcurves
                     for k in c.keyframe_points if c.data_path == "location"})
    check(near(frames, [10 + (t - TIMES[0]) * 24 for t in TIMES], 1e-3),
          "keys at 24 fps: %r" % frames)
    check(near([quill.animation_data.action.fcurves[0].evaluate(10.0)], [20.0], 1e-5),
          "X at scale 50: %r" % quill.animation_data.action.fcurves[0].evaluate(10.0))
    check(near(quill.dimensions, [s / 50.0 for s in CAR_HITBOX_SIZE], 1e-4),
          "the hitbox at scale 50")
    check(scene.frame_end == 250, "the frame range was left alone")
    flycue.unregister()


def check_refused(work):
    good = capture_document()

    def changed(**replace):
        document = json.loads(json.dumps(good))
        for key, value in replace.items():
            if key == "row":
                document["tracks"][1]["segments"][0][1] = value
            elif key == "track":
                document["tracks"].append(value)
            else:
                document[key] = value
        return document
    cases = [
        ("not JSON", "{\"format\": ", ["is not JSON"]),
        ("a camera animation", [{"time": 0, "location": [0, 0, 0],
                                 "rotation": [1, 0, 0, 0], "fov": 1}],
         ["is not a flycue capture", "flycue camera animation"]),
        ("a later version", changed(version=2), ["version 2", "reads version 1"]),
        ("no tracks", changed(tracks=None), ["no list of tracks"]),
        ("no samples", changed(tracks=[{"actor": "ball", "segments": []}]),
         ["holds no samples"]),
        ("a short row", changed(row=[2.0333333, 1, 2, 3, 0, 0]),
         ["track 1 (the car of \"Quill\"), segment 0, row 1", "7 numbers"]),
        ("a NaN location", changed(row=[2.0333333, float("nan"), 2, 3, 0, 0, 0]),
         ["row 1: x is not a finite number"]),
        ("a fractional rotation", changed(row=[2.0333333, 1, 2, 3, 0, 0.5, 0]),
         ["yaw is not a whole number"]),
        ("time going back", changed(row=[1.0, 1, 2, 3, 0, 0, 0]),
         ["row 1: its time 1 does not follow 2"]),
        ("an unknown actor", changed(track={"actor": "boost", "segments": []}),
         ["track 3: its actor is \"boost\""]),
        ("a car without a team", changed(track={"actor": "car", "player": "Vale",
                                                "segments": []}),
         ["track 3 (the car of \"Vale\"): its team"]),
        ("two balls", changed(track={"actor": "ball", "segments": []}),
         ["more than one track of the ball"]),
    ]
    for what, document, words in cases:
        path = write(work, "bad.json", document)
        scene = fresh_scene()
        before = snapshot(scene)
        result, error = import_capture(path)
        after = snapshot(scene)
        flycue.unregister()
        if not check(result == {'CANCELLED'} and error is not None,
                     "%s: imported instead of refused" % what):
            continue
        lines = error.splitlines()
        check(len(lines) == 1 and lines[0].count("flycue import:") == 1,
              "%s: not one flycue import: line: %r" % (what, error))
        missing = [word for word in words if word not in error]
        check(not missing, "%s: the error lacks %s: %s" % (what, missing, error))
        changed_parts = [name for name in before if before[name] != after[name]]
        if check(not changed_parts, "%s: the refused import changed %s" % (what, changed_parts)):
            print("ok: %s refused: %s" % (what, error))
    scene = fresh_scene()
    before = snapshot(scene)
    result, error = import_capture("/dev/zero")
    check(result == {'CANCELLED'} and "a device" in (error or "") and
          snapshot(scene) == before, "/dev/zero: %r %r" % (result, error))
    flycue.unregister()


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python check_capture_import.py --")
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)
    work = os.path.abspath(args.work)
    check_good_capture(work)
    check_scale_and_rate(work)
    check_refused(work)
    if failures:
        print("check_capture_import: %d checks failed" % len(failures))
        return 1
    print("check_capture_import: all checks passed")
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
