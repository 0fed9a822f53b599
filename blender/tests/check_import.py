"""Checks of File > Import > flycue camera animation in a live Blender.

    blender -b --factory-startup --python blender/tests/check_import.py -- \
        --work DIR

Every file of the animation corpus (tests/corpus/animation) is imported
through the operator into Blender's factory scene: a file the game does not
load, or one Blender cannot show as the game plays it, must give one
"flycue import:" line naming the key and what is wrong, with no control
characters, and leave the scene exactly as it was (every bpy.data
collection's names, and the scene's objects, camera, range, markers and
properties); any other must import the keys its manifest says. Then a
device, a pipe and a folder, a file name that is not UTF-8, a scene whose
markers bind cameras, a path with a newline and escapes, memory running
out while the camera is made (all of it taken back), and a capture. Prints one line per failed check and exits 1 if
there was any.
"""

import argparse
import json
import os
import sys
import threading
import time

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
import flycue.blender.importer  # noqa: E402
from flycue.blender.compat import animating_fcurves  # noqa: E402

CORPUS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests",
                      "corpus", "animation")
# A refused import must say so at once; a pipe that was opened waits for a
# writer, which the check sends after this long.
PROMPT_SECONDS = 5.0

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("check_import: FAIL: %s" % message)
    return condition


def fingerprint():
    """Every bpy.data collection's names: what an import could make."""
    return {name: sorted(item.name for item in collection)
            for name, collection in ((name, getattr(bpy.data, name)) for name in dir(bpy.data))
            if isinstance(collection, bpy.types.bpy_prop_collection)}


def _value(value):
    for convert in ("to_dict", "to_list"):
        if hasattr(value, convert):
            return getattr(value, convert)()
    return value


def snapshot(scene):
    """What an import could change, by name and value: every data-block's
    name, and the scene's objects, camera, range, frame, markers, rate and
    custom properties."""
    state = {"data": fingerprint()}
    state.update(
        linked=sorted(o.name for o in scene.objects),
        camera=scene.camera.name if scene.camera else None,
        range=(scene.frame_start, scene.frame_end),
        frame=(scene.frame_current, scene.frame_subframe),
        markers=sorted((m.name, m.frame, m.camera.name if m.camera else None)
                       for m in scene.timeline_markers),
        rate=(scene.render.fps, scene.render.fps_base),
        properties={key: _value(scene[key]) for key in scene.keys()})
    return state


def changes(before, after):
    """What differs between two snapshots, for a message."""
    parts = []
    for name in before:
        if before[name] == after[name]:
            continue
        if name == "data":
            for kind in before[name]:
                if before[name][kind] != after[name].get(kind):
                    parts.append("bpy.data.%s %r became %r" % (
                        kind, before[name][kind], after[name].get(kind)))
        else:
            parts.append("%s %r became %r" % (name, before[name], after[name]))
    return parts


def unshowable(char):
    """A character that would break a report's line or that a terminal
    acts on."""
    return ord(char) < 0x20 or 0x7F <= ord(char) <= 0x9F or char in "\u2028\u2029"


def factory_startup(use_empty=False):
    """The factory startup file's data, as read_factory_settings loads it,
    without its reset of the preferences and its disabling and enabling of
    every add-on, nine tenths of its time. No check changes a preference or
    enables an add-on, and bpy.data, the preferences and the registered
    types come out the same either way (compared in Blender 3.4 and 5.2)."""
    bpy.ops.wm.read_homefile(use_factory_startup=True, use_empty=use_empty)


def fresh_scene():
    factory_startup()
    flycue.register()
    return bpy.context.scene


def import_file(path, **options):
    """The operator's result, and its error line when it refused."""
    try:
        return bpy.ops.import_anim.flycue(filepath=path, **options), None
    except RuntimeError as error:
        return {'CANCELLED'}, str(error).strip()


def check_refused(what, path, words):
    """The import of path fails with one line holding words, and changes
    nothing."""
    scene = fresh_scene()
    before = snapshot(scene)
    started = time.monotonic()
    result, error = import_file(path)
    took = time.monotonic() - started
    after = snapshot(scene)
    flycue.unregister()
    if not check(result == {'CANCELLED'} and error is not None,
                 "%s: imported (%r) instead of being refused" % (what, result)):
        return
    lines = error.splitlines()
    check(len(lines) == 1 and lines[0].count("flycue import:") == 1,
          "%s: the error is not one flycue import: line: %r" % (what, error))
    missing = [word for word in words if word not in error]
    check(not missing, "%s: the error lacks %s: %s" % (what, missing, error))
    check(not any(unshowable(char) for char in error),
          "%s: the error holds control characters: %r" % (what, error))
    check(took < PROMPT_SECONDS, "%s: refused only after %.1f s" % (what, took))
    changed = changes(before, after)
    if check(not changed, "%s: the refused import changed %s" % (what, "; ".join(changed))):
        print("ok: %s refused: %s" % (what, error))


def check_corpus():
    with open(os.path.join(CORPUS, "manifest.json"), encoding="utf-8") as f:
        entries = json.load(f)["files"]
    for entry in entries:
        path = os.path.join(CORPUS, entry["file"])
        what = "%s (%s)" % (entry["file"], entry["about"])
        blender = entry.get("blender", {})
        if entry["verdict"] == "unparsable":
            check_refused(what, path, ["not JSON the game reads"])
        elif entry["verdict"] != "loaded":
            label = ("key %s" % entry["key"] if entry["key"].isdigit()
                     else 'key "%s"' % entry["key"])
            check_refused(what, path, [label, "does not load"])
        elif "refuses" in blender:
            check_refused(what, path, blender["refuses"])
        else:
            check_imported(what, path, blender["imports"])


def check_imported(what, path, count):
    scene = fresh_scene()
    before = set(bpy.data.objects.keys())
    result, error = import_file(path)
    made = set(bpy.data.objects.keys()) - before
    if check(result == {'FINISHED'} and len(made) == 1,
             "%s: import gave %r, %s, objects %s" % (what, result, error,
                                                     sorted(made))):
        camera = bpy.data.objects[made.pop()]
        curves = animating_fcurves(camera)
        keyed = [len(curve.keyframe_points) for curve in curves]
        if check(scene.camera == camera and keyed == [count] * 7,
                 "%s: the scene's camera is %r, keys per channel %r, not %d"
                 % (what, scene.camera, keyed, count)):
            print("ok: %s imports %d keys" % (what, count))
    flycue.unregister()


def check_notes():
    """What the import tells about keys the game never shows."""
    for name, words in (("keys-5e-324-apart.json",
                         "the game never shows key 1: it has the time of an "
                         "earlier key"),
                        ("keys-out-of-order.json", "not in time order")):
        scene = fresh_scene()
        result = flycue.blender.importer.import_camera(
            scene, os.path.join(CORPUS, name))
        check(any(words in note for note in result.notes),
              "%s: notes %r lack %r" % (name, result.notes, words))
        flycue.unregister()


def check_devices(work):
    check_refused("/dev/zero", "/dev/zero", ["/dev/zero", "a device"])
    pipe = os.path.join(work, "pipe.json")
    if os.path.exists(pipe):
        os.remove(pipe)
    os.mkfifo(pipe)

    def writer():
        # Frees an import that opened the pipe to read, so that it fails
        # late instead of hanging the check.
        time.sleep(PROMPT_SECONDS * 2)
        try:
            os.close(os.open(pipe, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
    threading.Thread(target=writer, daemon=True).start()
    check_refused("a FIFO", pipe, [pipe, "a pipe"])
    check_refused("a folder", work, [work, "a folder"])
    check_refused("a missing file", os.path.join(work, "none.json"),
                  ["none.json", "No such file"])


def check_file_name_not_utf8(work):
    """A file name with a byte that is not UTF-8, as Linux allows."""
    name = os.fsdecode(b"shot-\xff.json")
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as stream:
        stream.write('[{"time": 0, "location": [0, 0, 0], '
                     '"rotation": [1, 0, 0, 0], "fov": 1}]\n')
    scene = fresh_scene()
    result, error = import_file(path)
    camera = scene.camera
    check(result == {'FINISHED'} and camera.name.startswith("shot-")
          and camera.name.encode("utf-8"),
          "a file name that is not UTF-8: %r %s, camera %r"
          % (result, error, camera.name))
    flycue.unregister()


def marker_scene(work):
    """Two cameras bound to markers at frames 1 and 50, and a file of keys
    over frames 1 to 73 at 24 fps."""
    scene = fresh_scene()
    cameras = []
    for name in ("CamA", "CamB"):
        camera = bpy.data.objects.new(name, bpy.data.cameras.new(name))
        scene.collection.objects.link(camera)
        cameras.append(camera)
    for frame, camera in ((1, cameras[0]), (50, cameras[1])):
        scene.timeline_markers.new("F_%02d" % frame, frame=frame).camera = camera
    path = os.path.join(work, "shot.json")
    with open(path, "w", encoding="utf-8") as stream:
        stream.write("[\n%s\n]\n" % ",\n".join(
            '{"time": %s, "location": [%d, 0, 0], "rotation": [1, 0, 0, 0], '
            '"fov": 1}' % (t, t) for t in (0, 1, 2, 3)))
    return scene, path


def check_markers(work):
    """Make Active Camera in a scene whose markers bind cameras: without
    Bind Marker the import says that the markers bring their camera back;
    with it the imported camera is bound at its first frame and stays the
    scene's camera until the next marker."""
    scene, path = marker_scene(work)
    result = flycue.blender.importer.import_camera(scene, path)
    scene.frame_set(10)
    check(scene.camera.name == "CamA" and any(
        "marker 'F_01' at frame 1 brings back camera 'CamA'" in note
        and "Bind Marker" in note for note in result.notes),
        "without Bind Marker: camera %s at frame 10, notes %r"
        % (scene.camera.name, result.notes))
    flycue.unregister()

    scene, path = marker_scene(work)
    result, error = import_file(path, bind_marker=True)
    imported = [o for o in scene.objects if o.name == "shot"]
    markers = sorted((m.frame, m.name, m.camera.name)
                     for m in scene.timeline_markers)
    shown = []
    for frame in (1, 49, 50, 73):
        scene.frame_set(frame)
        shown.append(scene.camera.name)
    check(result == {'FINISHED'} and imported
          and markers == [(1, "F_01", "shot"), (50, "F_50", "CamB")]
          and shown == ["shot", "shot", "CamB", "CamB"],
          "with Bind Marker: %r %s, markers %r, cameras at 1, 49, 50, 73: %r"
          % (result, error, markers, shown))
    flycue.unregister()

    # No marker on the first frame: a new one, named after the camera; the
    # later marker's switch is said.
    scene, path = marker_scene(work)
    scene.timeline_markers.remove(scene.timeline_markers["F_01"])
    result = flycue.blender.importer.import_camera(scene, path, bind_marker=True)
    markers = sorted((m.frame, m.name, m.camera.name)
                     for m in scene.timeline_markers)
    check(markers == [(1, "shot", "shot"), (50, "F_50", "CamB")] and any(
        "marker 'F_50' at frame 50 switches to camera 'CamB' within the "
        "imported frames 1-73" in note for note in result.notes),
        "Bind Marker without a marker at frame 1: markers %r, notes %r"
        % (markers, result.notes))
    flycue.unregister()


def check_paths_that_break_lines(work):
    """A newline and an escape in a file's path: a refusal is one line with
    them escaped, and so is an import's report; the camera's name holds
    neither."""
    folder = os.path.join(work, "odd\nfolder\x1b[31m")
    os.makedirs(folder, exist_ok=True)
    bad = os.path.join(folder, "bad\x1b]0;.json")
    with open(bad, "w", encoding="utf-8") as stream:
        stream.write('[{"time": 0')
    check_refused("a path with a newline and escapes", bad,
                  ["odd\\nfolder\\u001b[31m", "bad\\u001b]0;.json",
                   "not JSON the game reads"])
    good = os.path.join(folder, "shot\x1b\n.json")
    with open(good, "w", encoding="utf-8") as stream:
        stream.write('[{"time": 0, "location": [0, 0, 0], '
                     '"rotation": [1, 0, 0, 0], "fov": 1}]\n')
    scene = fresh_scene()
    result = flycue.blender.importer.import_camera(scene, good)
    summary = result.summary(good)
    check(not any(unshowable(c) for c in summary + result.camera.name)
          and "shot\\u001b\\n.json" in summary,
          "an import from a path with control characters: %r, camera %r"
          % (summary, result.camera.name))
    flycue.unregister()


def check_taken_back_on_failure(work):
    """Memory running out while the camera is made (on its first curve, on
    its lens's, and once the marker is bound) takes all of it back: the
    camera, its data and actions, the frame range, the scene's camera and
    the marker made or bound; the refusal is one line."""
    importer = flycue.blender.importer
    real_fill, real_notes = importer.fill_keys, importer._marker_notes

    def failing_fill(after):
        calls = []

        def fill(*args, **options):
            if len(calls) == after:
                raise MemoryError()
            calls.append(1)
            return real_fill(*args, **options)
        return fill

    def failing_notes(*args, **options):
        real_notes(*args, **options)
        raise MemoryError()
    cases = [("the first curve", "fill_keys", failing_fill(0), True),
             ("the lens's curve", "fill_keys", failing_fill(7), False),
             ("the marker bound", "_marker_notes", failing_notes, True)]
    for what, name, replacement, unmarked in cases:
        scene, path = marker_scene(work)
        if unmarked:
            scene.timeline_markers.remove(scene.timeline_markers["F_01"])
        before = snapshot(scene)
        setattr(importer, name, replacement)
        try:
            result, error = import_file(path, bind_marker=True)
        finally:
            importer.fill_keys, importer._marker_notes = real_fill, real_notes
        changed = changes(before, snapshot(scene))
        if check(result == {'CANCELLED'} and error is not None
                 and len(error.splitlines()) == 1
                 and "not enough memory to import" in error and not changed,
                 "memory running out on %s: %r %s, changed %s"
                 % (what, result, error, "; ".join(changed))):
            print("ok: memory running out on %s is taken back: %s" % (what, error))
        flycue.unregister()


def check_capture_refused(work):
    """A capture is no camera animation: its member "columns" is the first
    key the game reads, and no key."""
    path = os.path.join(work, "capture.json")
    with open(path, "w", encoding="utf-8") as stream:
        json.dump({"format": "flycue capture", "version": 1,
                   "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],
                   "tracks": []}, stream)
    check_refused("a capture", path, ['key "columns"', "does not load"])


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python check_import.py --")
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)
    work = os.path.abspath(args.work)
    check_corpus()
    check_notes()
    check_devices(work)
    check_file_name_not_utf8(work)
    check_markers(work)
    check_paths_that_break_lines(work)
    check_taken_back_on_failure(work)
    check_capture_refused(work)
    if failures:
        print("check_import: %d checks failed" % len(failures))
        return 1
    print("check_import: all checks passed")
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
