"""Checks of File > Import > flycue capture in a live Blender.

    blender -b --factory-startup --python blender/tests/check_capture_import.py -- \
        --work DIR

A capture of a ball and two cars (one of them off the field for a while) is
imported through the operator: the collection, the ball's sphere and the
cars' hitboxes at their sizes, named and coloured, a key at every sample on
the scene's frames at the scene's rate, each pose where the game had it on
the export's axes and scale, the car hidden while it was off the field, and
the replay time of the first frame recorded on the scene, which an export
then turns into the console lines that play it. Bad capture files (those of
this file, files beyond what a capture holds, and every file of the
repository's tests/corpus) must give one "flycue import:" line naming what
is wrong, with no control characters, and leave every bpy.data collection's
names and the scene exactly as they were. Then: a material and a mesh of the
user's named as the import's are left alone; importing the capture again
updates what the first import made; memory running out on the way (made to
fail, and for real in a Blender of its own with little memory) takes all of
it back; the summary's sample count and the end frame of a span of whole
frames; an export's warnings after the frame rate changed and past the
captured frames; the keys in bulk are those one by one.
Prints one line per failed check and exits 1 if there was any.
"""

import argparse
import json
import math
import os
import subprocess
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import check_import  # noqa: E402
from check_import import changes, check, failures, snapshot, unshowable  # noqa: E402
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
from flycue.blender import bake, capture_import as importer, keying  # noqa: E402
from flycue.blender.changes import Changes  # noqa: E402
from flycue.io import capture_file, capture_plan  # noqa: E402
from flycue.blender.compat import animating_fcurves  # noqa: E402
from flycue.io.game import BALL_RADIUS, CAR_HITBOX_SIZE  # noqa: E402

CORPUS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "corpus")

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
    if isinstance(document, bytes):
        with open(path, "wb") as out:
            out.write(document)
        return path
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
    frames = sorted({k.co.x for c in animating_fcurves(quill)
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
    held = [c.evaluate(14.0) for c in animating_fcurves(ridge)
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
    check(summary.endswith("; to play it on the captured replay: flycue_load shot.json, "
                           "flycue_start_time 2.5, flycue_activate"),
          "export summary: %s" % summary)
    flycue.unregister()


def check_scale_and_rate(work):
    path = write(work, "rate.json", capture_document())
    scene = fresh_scene(fps=24)
    result, error = import_capture(path, scale=50.0, set_frame_range=False)
    if not check(result == {'FINISHED'}, "refused at scale 50: %s" % error):
        return
    quill = bpy.data.objects["Quill"]
    frames = sorted({k.co.x for c in animating_fcurves(quill)
                     for k in c.keyframe_points if c.data_path == "location"})
    check(near(frames, [10 + (t - TIMES[0]) * 24 for t in TIMES], 1e-3),
          "keys at 24 fps: %r" % frames)
    check(near([animating_fcurves(quill)[0].evaluate(10.0)], [20.0], 1e-5),
          "X at scale 50: %r" % animating_fcurves(quill)[0].evaluate(10.0))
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
    cases += beyond_a_capture(changed)
    for what, document, words in cases:
        expect_refused(what, write(work, "bad.json", document), words)
    expect_refused("/dev/zero", "/dev/zero", ["a device"])
    # Every file of the other readers' corpora is no capture; the capture
    # corpus holds the writer's golden file, a good one (test_capture_corpus).
    captures = os.path.join(CORPUS, "capture")
    for folder, _, names in sorted(os.walk(CORPUS)):
        if os.path.commonpath([folder, captures]) == captures:
            continue
        for name in sorted(names):
            path = os.path.join(folder, name)
            expect_refused("the corpus's %s" % os.path.relpath(path, CORPUS), path, [])
    # A newline and escapes in the path: shown escaped, in one line.
    folder = os.path.join(work, "odd\nfolder\x1b[31m")
    os.makedirs(folder, exist_ok=True)
    expect_refused("a path with a newline and escapes",
                   write(folder, "bad\x1b]0;.json", changed(version=2)),
                   ["odd\\nfolder\\u001b[31m/bad\\u001b]0;.json", "version 2"])
    document = changed(replay={"id": "X", "name": "", "map": "Stadium_P"})
    odd = write(folder, "play\x1b\n.json", document)
    scene = fresh_scene()
    result = importer.import_capture(scene, odd, 100.0)
    shown = result.summary(odd) + result.collection.name + "".join(
        o.name for o in result.objects)
    check(not any(unshowable(char) for char in shown) and
          result.collection.name == "flycue capture play\\u001b\\n",
          "an import from a path with control characters: %r" % shown)
    flycue.unregister()


def beyond_a_capture(changed):
    """Files the plug-in never writes, with the words of their refusals."""
    million = ('{"format": "flycue capture", "version": 1, "tracks": [{"actor": "ball", '
               '"segments": [[%s]]}]}' % ", ".join(["[0, 0, 0, 0, 0, 0, 0]"] * 10 ** 6))
    cars = [{"actor": "car", "player": "P%d" % i, "team": i % 2,
             "segments": [[[2.0, 0, 0, 17, 0, 0, 0]]]} for i in range(10000)]
    return [
        ("half of a surrogate pair in a name",
         changed(track={"actor": "car", "player": "Q\ud800", "team": 0,
                        "segments": [[[2.0, 0, 0, 17, 0, 0, 0]]]}),
         ["track 3: its player's name holds \\ud800"]),
        ("samples at 0 and 1e15 s", changed(time_range=None, tracks=[
            {"actor": "ball", "segments": [[[0.0, 0, 0, 0, 0, 0, 0],
                                            [1e15, 0, 0, 0, 0, 0, 0]]]}]),
         ["to 1000000000000000.0 s", "past frame 1048574, the last Blender has"]),
        ("a span of 100,000 s", changed(time_range=None, tracks=[
            {"actor": "ball", "segments": [[[0.0, 0, 0, 0, 0, 0, 0],
                                            [100000.0, 0, 0, 0, 0, 0, 0]]]}]),
         ["falls on frame 6000010, past frame 1048574"]),
        ("a 400-digit coordinate", changed(row=[2.0333333, 10 ** 399, 2, 3, 0, 0, 0]),
         ["row 1: x a 400-digit number is beyond the range of a 32-bit float"]),
        ("a 400-digit record rate", changed(replay={"record_fps": 10 ** 399}),
         ["record_fps a 400-digit number is beyond the range of a 32-bit float"]),
        ("a time of 1e308", changed(row=[1e308, 1, 2, 3, 0, 0, 0]),
         ["row 1: time 1e+308 is beyond the range of a 32-bit float"]),
        ("a million samples", million,
         ["track 0 (the ball) holds 1000000 rows, more than the 36000 samples"]),
        ("10,000 cars", changed(tracks=cars), ["more than 64 players"]),
        ("a second track of one player",
         changed(track={"actor": "car", "player": "Quill", "team": 0,
                        "segments": [[[2.0, 0, 0, 17, 0, 0, 0]]]}),
         ["track 3 (the car of \"Quill\") is a second track of that player"]),
        ("two byte-order marks", b"\xef\xbb\xbf" * 2 + json.dumps(changed()).encode(),
         ["is not JSON"]),
    ]


def expect_refused(what, path, words, **options):
    """The import of path is one flycue import: line holding words, with no
    control characters, and changes nothing: not a name in bpy.data, not
    the scene's objects, range, frame, markers or properties."""
    scene = fresh_scene()
    before = snapshot(scene)
    result, error = import_capture(path, **options)
    after = snapshot(scene)
    flycue.unregister()
    if not check(result == {'CANCELLED'} and error is not None,
                 "%s: imported instead of refused" % what):
        return
    lines = error.splitlines()
    check(len(lines) == 1 and lines[0].count("flycue import:") == 1,
          "%s: not one flycue import: line: %r" % (what, error))
    missing = [word for word in words if word not in error]
    check(not missing, "%s: the error lacks %s: %s" % (what, missing, error))
    check(not any(unshowable(char) for char in error),
          "%s: the error holds control characters: %r" % (what, error))
    changed_parts = changes(before, after)
    if check(not changed_parts, "%s: the refused import changed %s"
             % (what, "; ".join(changed_parts))):
        print("ok: %s refused: %s" % (what, error[:300]))


def object_state():
    """Each object's data, action, material, pose, custom properties and
    constraints: what an update changes on the objects it finds."""
    state = {}
    for obj in bpy.data.objects:
        action = obj.animation_data.action if obj.animation_data else None
        slots = [(slot.link, slot.material.name if slot.material else None)
                 for slot in obj.material_slots]
        state[obj.name] = (obj.data.name if obj.data else None,
                           action.name if action else None, slots, obj.rotation_mode,
                           tuple(obj.location), tuple(obj.rotation_quaternion),
                           {key: obj[key] for key in obj.keys()},
                           [c.name for c in obj.constraints])
    return state


def keys_of(obj):
    """(data path, index, [(frame, value, interpolation), ...]) of each curve."""
    return [(c.data_path, c.array_index, [(k.co.x, k.co.y, k.interpolation)
                                          for k in c.keyframe_points])
            for c in animating_fcurves(obj)]


def check_user_material(work):
    """A material of the user's named as the import would name one is left
    alone; so is a mesh of the user's named like the import's."""
    path = write(work, "good.json", capture_document())
    fresh_scene()
    mine = bpy.data.materials.new("flycue team 0")
    mine.diffuse_color = (0.3, 0.9, 0.1, 1.0)
    my_mesh = bpy.data.meshes.new("flycue ball")
    result, error = import_capture(path)
    quill = bpy.data.objects.get("Quill")
    check(result == {'FINISHED'} and quill is not None
          and quill.material_slots[0].material != mine
          and quill.material_slots[0].material.diffuse_color[2] > 0.9
          and near(mine.diffuse_color, (0.3, 0.9, 0.1, 1.0), 1e-6) and mine.users == 0
          and bpy.data.objects["ball"].data != my_mesh and my_mesh.users == 0,
          "the user's material and mesh: %r %s, Quill's material %r, the user's %r "
          "with %d users" % (result, error, quill and quill.material_slots[0].material,
                             tuple(mine.diffuse_color), mine.users))
    flycue.unregister()


def check_reimport(work):
    """Importing a capture of the same replay again updates what the first
    import made: the same objects, names, collection, actions and meshes,
    with the new keys, the user's constraints and own mesh kept; a new
    player gets an object in the same collection, and one no longer in the
    capture is named; the summary says how the end frame changes."""
    first = write(work, "first.json", capture_document())
    scene = fresh_scene()
    import_capture(first)
    ball, ridge = bpy.data.objects["ball"], bpy.data.objects["Ridge"]
    limit = ball.constraints.new('LIMIT_LOCATION')
    limit.name = "the user's limit"
    model = bpy.data.meshes.new("Ridge's model")
    ridge.data = model
    ridge_keys = keys_of(ridge)
    scene.frame_set(25)  # the ball hidden between the seek's two sides
    again = capture_document()
    for track in again["tracks"]:
        track["segments"][-1].append(row(2.6, 600.0, 2700.0, 300.0, 0, 0, 0))
    # No seek in the ball's track now: nothing hides it.
    again["tracks"][0]["segments"] = [sum(again["tracks"][0]["segments"], [])]
    again["tracks"].append({"actor": "car", "player": "Vale", "team": 0,
                            "segments": [[row(2.1, 5.0, 6.0, 17.0, 0, 0, 0)]]})
    del again["tracks"][2]  # Ridge
    again["samples"], again["time_range"] = 6, [TIMES[0], 2.6]
    second = write(work, "second.json", again)
    result = importer.import_capture(scene, second, 50.0)
    summary = result.summary(second)
    captures = [c.name for c in bpy.data.collections if c.name.startswith("flycue capture")]
    collection = bpy.data.collections["flycue capture Kickoff goal"]
    check(captures == ["flycue capture Kickoff goal"]
          and sorted(o.name for o in collection.objects) == ["Quill", "Ridge", "Vale", "ball"]
          and sorted(o.name for o in bpy.data.objects) == ["Quill", "Ridge", "Vale", "ball"],
          "after the update: collections %r, objects %r" % (
              captures, sorted(o.name for o in bpy.data.objects)))
    check(bpy.data.objects["ball"] == ball and [c.name for c in ball.constraints]
          == ["the user's limit"], "the ball's constraints %r" % list(ball.constraints))
    scene.frame_set(25)
    check(not ball.hide_viewport and not ball.hide_render,
          "the ball is still hidden where the earlier keys hid it")
    check(sorted(a.name for a in bpy.data.actions) == [
        "Quill capture", "Ridge capture", "Vale capture", "ball capture"]
        and sorted(m.name for m in bpy.data.meshes if m.name != "Cube") == [
            "Ridge's model", "flycue ball", "flycue car hitbox"],
        "actions %r, meshes %r" % (sorted(a.name for a in bpy.data.actions),
                                   sorted(m.name for m in bpy.data.meshes)))
    frames = sorted({k.co.x for c in animating_fcurves(ball)
                     if c.data_path == "location" for k in c.keyframe_points})
    check(near(frames, [10 + (t - TIMES[0]) * 60 for t in TIMES + [2.6]], 1e-3),
          "the ball's keys after the update: %r" % frames)
    bpy.context.view_layer.update()
    check(near(ball.dimensions, [2 * BALL_RADIUS / 50.0] * 3, 1e-3)
          and ridge.data == model and keys_of(ridge) == ridge_keys,
          "the ball at the new scale %r; Ridge's own mesh %r and keys kept"
          % (tuple(ball.dimensions), ridge.data.name))
    check(summary.startswith("updated collection 'flycue capture Kickoff goal' from '%s' "
                             "(2 objects given new keys, 1 object added): 6 samples, "
                             "replay time 2.0 to 2.6 s, of 3 actors" % second)
          and summary.endswith("the scene's end frame goes from 40 to 46")
          and result.notes == ["'Ridge' of the earlier import is not in this capture: it "
                               "keeps its earlier keys"],
          "the update's summary: %s; notes %r" % (summary, result.notes))
    # Another replay is another capture: a collection of its own.
    other = capture_document()
    other["replay"]["id"], other["replay"]["name"] = "OTHER", "Save"
    importer.import_capture(scene, write(work, "other.json", other), 100.0)
    check(bpy.data.objects.get("ball.001") is not None
          and "flycue capture Save" in bpy.data.collections,
          "another replay's capture: %r" % sorted(o.name for o in bpy.data.objects))
    flycue.unregister()


def check_taken_back_on_failure(work):
    """Memory running out on the way, in a first import and in an update,
    takes everything back: no data-block more, the earlier import's objects
    as they were; the refusal is one line."""
    path = write(work, "good.json", capture_document())
    real_fill, real_assign = importer.fill_keys, Changes.assign

    def failing_fill(after):
        calls = []

        def fill(*args, **options):
            if len(calls) == after:
                raise MemoryError()
            calls.append(1)
            return real_fill(*args, **options)
        return fill

    def failing_assign(self, owner, name, value):
        if name == "frame_end":
            raise MemoryError()
        return real_assign(self, owner, name, value)
    cases = [("the first curve", False, "fill_keys", failing_fill(0)),
             ("a later curve", False, "fill_keys", failing_fill(12)),
             ("the update's first curve", True, "fill_keys", failing_fill(0)),
             ("the update's end frame", True, "assign", failing_assign)]
    for what, update, name, replacement in cases:
        scene = fresh_scene()
        if update:
            import_capture(path)
            bpy.data.objects["ball"].constraints.new('LIMIT_LOCATION')
        before, objects = snapshot(scene), object_state()
        if name == "fill_keys":
            importer.fill_keys = replacement
        else:
            Changes.assign = replacement
        try:
            result, error = import_capture(path, scale=50.0)
        finally:
            importer.fill_keys, Changes.assign = real_fill, real_assign
        changed = changes(before, snapshot(scene))
        if object_state() != objects:
            changed.append("the objects %r became %r" % (objects, object_state()))
        if check(result == {'CANCELLED'} and error is not None
                 and len(error.splitlines()) == 1
                 and "not enough memory to import" in error and not changed,
                 "memory running out on %s: %r %s, changed %s"
                 % (what, result, error, "; ".join(changed))):
            print("ok: memory running out on %s is taken back" % what)
        flycue.unregister()


MEMORY_CHILD = r"""
import json, resource, sys, bpy
sys.path.insert(0, %(addon)r)
sys.path.insert(0, %(tests)r)
import flycue
from check_import import fingerprint
flycue.register()
before = fingerprint()
def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
try:
    used = address_space()
except OSError:
    print("outcome: " + json.dumps("no /proc/self/status to measure the address space by"))
    sys.exit(0)
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (used + 64 * 2 ** 20, hard))
try:
    result, error = bpy.ops.import_scene.flycue_capture(filepath=%(path)r), None
except RuntimeError as raised:
    result, error = {'CANCELLED'}, str(raised).strip()
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print("outcome: " + json.dumps([sorted(result), error, fingerprint() == before]))
"""


def check_memory_limit(work):
    """A capture that does not fit in memory: in a Blender of its own with
    64 MB of address space to spare, the import is one line, Blender goes
    on, and bpy.data is as it was."""
    rows = ", ".join("[%r, %r, 0.5, 17.5, 0, 0, 0]" % (1.0 + i / 30.0, 0.25 * i)
                     for i in range(10 ** 6))
    path = write(work, "million.json", '{"format": "flycue capture", "version": 1, '
                 '"tracks": [{"actor": "ball", "segments": [[%s]]}]}' % rows)
    script = write(work, "memory_child.py", MEMORY_CHILD % {
        "addon": os.path.dirname(HERE), "tests": HERE, "path": path})
    ran = subprocess.run([bpy.app.binary_path, "-b", "--factory-startup", "--python-exit-code",
                          "1", "--python", script], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, universal_newlines=True)
    found = [line for line in ran.stdout.splitlines() if line.startswith("outcome: ")]
    outcome = json.loads(found[0][len("outcome: "):]) if found else None
    if isinstance(outcome, str) and ran.returncode == 0:
        print("skipped: a million samples in little memory: %s" % outcome)
        return
    if check(ran.returncode == 0 and outcome is not None and outcome[0] == ['CANCELLED']
             and len(outcome[1].splitlines()) == 1 and "not enough memory" in outcome[1]
             and outcome[2], "a million samples in little memory: exit %d, %r\n%s"
             % (ran.returncode, outcome, ran.stdout[-1500:])):
        print("ok: a million samples in little memory refused: %s" % outcome[1])


def check_counts_and_frames(work):
    """The summary counts the samples the capture's line counts (a sample
    with no actor on the field too), and a span of whole frames in 32-bit
    times ends on its frame."""
    document = capture_document()
    document["samples"] = 6  # one sample, at 2.3 s, found nothing on the field
    path = write(work, "counts.json", document)
    scene = fresh_scene()
    summary = importer.import_capture(scene, path, 100.0).summary(path)
    check(": 6 samples, replay time 2.0 to 2.5 s, of 3 actors;" in summary,
          "the summary's count: %s" % summary)
    flycue.unregister()
    document = capture_document()
    document["time_range"] = [12.333333, 19.3]
    for track in document["tracks"]:
        for segment in track["segments"]:
            for item in segment:
                item[0] += 10.333333
    document["tracks"][0]["segments"][-1][-1][0] = 19.3
    document["tracks"][0]["segments"][0][0][0] = 12.333333
    path = write(work, "frames.json", document)
    scene = fresh_scene()
    result = importer.import_capture(scene, path, 100.0)
    check(scene.frame_end == 10 + 418 and result.capture_end == 428,
          "12.333333 s to 19.3 s at 60 fps from frame 10: the scene ends on frame %d"
          % scene.frame_end)
    flycue.unregister()


def check_route_warnings(work):
    """An export after the scene's rate changed, and one past the captured
    frames, each say so."""
    path = write(work, "good.json", capture_document())
    scene = fresh_scene()
    import_capture(path, scale=250.0)
    camera = bpy.data.objects.new("shot", bpy.data.cameras.new("shot"))
    scene.collection.objects.link(camera)
    scene.camera = camera
    result = bake.export(scene, os.path.join(work, "past.json"), frame_end=60)
    warned = [w for w in result.warnings if "outside the captured play" in w]
    check(warned and "frames 10 to 40: on frames 41 to 60" in warned[0]
          and "flycue_scale 250.0" in result.summary("past.json"),
          "an export past the captured frames: %r; %s" % (result.warnings,
                                                          result.summary("past.json")))
    scene.render.fps = 24
    result = bake.export(scene, os.path.join(work, "slower.json"), frame_end=40)
    warned = [w for w in result.warnings if "imported with the scene at 60" in w]
    check(warned and "runs at 24 now" in warned[0]
          and "flycue_start_time 2.0," in result.summary("slower.json"),
          "an export at another rate: %r" % result.warnings)
    flycue.unregister()


def check_in_bulk_as_one_by_one(work):
    """The keys made with numpy are those made one by one without it, to the
    bit, with the same interpolations."""
    path = write(work, "good.json", capture_document())
    made = []
    for bulk in (True, False):
        fresh_scene()
        saved = (capture_file._numpy, capture_plan._numpy, keying._numpy)
        if not bulk:
            capture_file._numpy = capture_plan._numpy = keying._numpy = lambda: None
        try:
            import_capture(path)
        finally:
            capture_file._numpy, capture_plan._numpy, keying._numpy = saved
        made.append({o.name: keys_of(o) for o in bpy.data.objects})
        flycue.unregister()
    check(made[0] == made[1] and len(made[0]) == 3,
          "the keys in bulk differ from those one by one")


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
    check_user_material(work)
    check_reimport(work)
    check_taken_back_on_failure(work)
    check_memory_limit(work)
    check_counts_and_frames(work)
    check_route_warnings(work)
    check_in_bulk_as_one_by_one(work)
    if failures:
        print("check_capture_import: %d checks failed" % len(failures))
        return 1
    print("check_capture_import: all checks passed")
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
