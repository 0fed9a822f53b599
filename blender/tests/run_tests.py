"""Run every Blender-side check, the way a user runs Blender.

    python3 blender/tests/run_tests.py [--blender PATH] [--host PATH]
        [--exporter-only] [--keep DIR]

First the exporter's own checks: builds the test scenes, exports each with
several option sets from the command line and compares the files with
Blender's reference (check_export.py), runs the command line's failure cases
and checks their exit status and message, checks the warnings, runs the
launcher with an older copy of the add-on installed and enabled, runs the
in-Blender checks (check_in_blender.py) and the importer's
(check_import.py), the capture importer's (check_capture_import.py) and
the shot templates' and the panel's (check_shots.py), and installs the add-on the way
Edit > Preferences > Add-ons > Install does, into a throw-away user scripts
folder. Then, unless --exporter-only, the checks that play the exports
through flycue-host (end_to_end.py, judder.py, view_alignment.py,
capture_end_to_end.py, shots_end_to_end.py; the host is --host, else
build/release's, which the ci-release preset builds too) and the
modal bake in a window on a virtual display (check_modal.py, under
xvfb-run). What cannot run for want of the host or of xvfb-run is named at
the end. Exit status 0 when all that ran passed.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORTER = os.path.join(os.path.dirname(HERE), "flycue_export.py")
MAKE_ZIP = os.path.join(os.path.dirname(HERE), "make_zip.py")
sys.path.insert(0, HERE)
import check_export  # noqa: E402
from batch_jobs import Batch, BatchFailed  # noqa: E402
import check_package  # noqa: E402

# Scene, options given alike to the exporter and the reference dumper, Python
# run on the loaded scene first (to vary it without another file), and words
# the export's report must hold: on standard output, or, starting with
# "warning: ", on standard error. A case that names no warning must give
# none, and one that names no cut made by keys must report none.
NTSC = ("import bpy; r = bpy.context.scene.render; "
        "r.fps = 30; r.fps_base = 1.001")
# The key before the cut made by keys is constant: Blender holds it until
# the cut, as the export holds a Bezier key's pose.
CONSTANT_BEFORE_CUT = (
    "import bpy; from flycue.blender.compat import animating_fcurves\n"
    "c = bpy.context.scene.camera\n"
    "for f in animating_fcurves(c):\n"
    "    for k in f.keyframe_points:\n"
    "        if k.co.x == 48: k.interpolation = 'CONSTANT'")
# Every key constant: the orbit steps from key to key, a cut on each.
STEPPED = (
    "import bpy; from flycue.blender.compat import animating_fcurves\n"
    "c = bpy.context.scene.camera\n"
    "for f in animating_fcurves(c):\n"
    "    for k in f.keyframe_points: k.interpolation = 'CONSTANT'")
SETUP_LABELS = {NTSC: "30/1.001 fps",
                CONSTANT_BEFORE_CUT: "a constant key before the cut",
                STEPPED: "stepped keys"}
PORTRAIT_AT_WIDTH = [
    "warning: Blender's frame (1080x1920 at pixel aspect 1.2:1, 0.675:1) is "
    "narrower than the 16:9 game window: at the Width fit the game shows the "
    "middle 38.0% of its height; the Height or the Crop fit keeps the whole "
    "frame"]
EXPORT_CASES = [
    ("orbit", [], None, ["one key per frame", "centred", "Camera frames 1 to 151"]),
    ("orbit", ["--rate", "45"], None, ["45 keys per second"]),
    ("orbit", ["--rate", "1"], None, ["wrote 4 keys", "1 key per second"]),
    ("orbit", ["--frame-start", "5", "--frame-end", "5"], None,
     ["wrote 1 key to", "Camera frame 5\n"]),
    ("orbit", ["--start-of-frame"], None, ["at the start of their frames"]),
    # 29.97 fps is slower than the game: 60 keys a second between frames,
    # the last one off their grid.
    ("orbit", [], NTSC, ["60 keys per second"]),
    ("orbit", ["--rate", "24"], NTSC, None),
    ("orbit", ["--fit", "height", "--game-aspect", "21:9"], None, None),
    ("orbit", ["--fit", "crop", "--game-aspect", "1.25"], None, None),
    # 24 fps: the game's rate by default, one key per frame for a 24 fps game.
    ("roll", [], None, ["60 keys per second"]),
    ("roll", ["--game-fps", "24"], None, ["one key per frame"]),
    ("roll", ["--game-fps", "144", "--start-of-frame"], None,
     ["144 keys per second"]),
    ("roll", ["--rate", "50"], None, None),
    ("parented", [], None, None),
    ("parented", ["--rate", "30", "--frame-start", "20", "--frame-end", "100"],
     None, None),
    ("portrait", [], None, PORTRAIT_AT_WIDTH),
    # 1080x1920 vertical fit: the game keeps Blender's vertical angle, or
    # covers the whole frame, which for a portrait frame is the same angle.
    ("portrait", ["--fit", "height"], None, None),
    ("portrait", ["--fit", "crop", "--game-aspect", "4:3"], None, None),
    ("portrait", ["--camera", "CamAuto"], None, PORTRAIT_AT_WIDTH),
    ("portrait", ["--camera", "CamHorizontal", "--rate", "7"], None,
     PORTRAIT_AT_WIDTH),
    # Saved with the playhead at 150 and CamB active: the markers decide.
    ("markers", [], None, ["CamA frames 1 to 120, CamB frames 121 to 240"]),
    ("markers", ["--rate", "30"], None,
     ["CamA frames 1 to 120, CamB frames 121 to 240"]),
    ("markers", ["--camera", "CamStill"], None, ["CamStill frames 1 to 240"]),
    # Markers at negative frames cut where Blender renders the cut, not a
    # frame early where its switching truncates sub-frames toward zero.
    ("negative", ["--frame-start", "-30", "--frame-end", "16"], None,
     ["CamA frames -30 to -6, CamB frames -5 to -1, CamC frames 0 to 16"]),
    # Keyed on the frame before the cut and on the cut: between the two the
    # keys show the frame before, at 24 fps (2.5 keys a frame) and at 30.
    ("keycut-24", [], None,
     ["Camera frames 1 to 96 (cut by keys at frame 49)"]),
    ("keycut-24", [], CONSTANT_BEFORE_CUT, ["cut by keys at frame 49"]),
    ("keycut-30", [], None,
     ["Camera frames 1 to 120 (cut by keys at frame 61)"]),
    ("keycut-30", ["--rate", "90"], None, ["cut by keys at frame 61"]),
    ("orbit", [], STEPPED, ["Camera frames 1 to 151 (cut by keys at frames "
                            "6, 11, 16, 21, 26 and 25 more)"]),
    # Ends off the 60 keys' grid: the last key half its interval early.
    ("end-23.976", [], None, ["wrote 127 keys"]),
    ("end-59.94", [], None, ["wrote 122 keys"]),
    # A scene that is not the file's active one.
    ("two-scenes", ["--scene", "Second"], None, ["Spinner frames 1 to 90"]),
]

# Options that must fail, and words the error message must contain so the
# user can tell which object is wrong and why.
ERROR_CASES = [
    (["--camera", "NoSuchCamera"], ["NoSuchCamera", "no object"]),
    (["--camera", "Cube"], ["Cube", "MESH", "not a camera"]),
    (["--camera", "CamOrtho"], ["CamOrtho", "orthographic"]),
    (["--frame-start", "50", "--frame-end", "10"], ["frame range"]),
    (["--rate", "0"], ["rate"]),
    (["--game-fps", "0"], ["game frame rate"]),
    (["--game-aspect", "16:0"], ["game aspect", "16:0"]),
    (["--game-aspect", "wide"], ["game aspect", "wide"]),
    (["--scene", "Nowhere"], ["no scene named 'Nowhere'"]),
]

# Scene, Python run on it first, and the words of the error it must give.
SCENE_ERROR_CASES = [
    ("orbit", "import bpy; bpy.context.scene.frame_step = 2",
     ["Frame Step 2", "set Frame Step to 1"]),
    # An orthographic camera bound to a marker is refused when it comes up.
    ("markers", "import bpy; s = bpy.context.scene; "
     "m = s.timeline_markers.new('O', frame=200); "
     "m.camera = s.objects['CamOrtho']",
     ["frame 200 renders through 'CamOrtho', bound to marker 'O' at frame "
      "200", "orthographic"]),
    # Blender renders through an Empty bound to a marker; the game cannot.
    ("markers", "import bpy; s = bpy.context.scene; "
     "e = bpy.data.objects.new('NotACamera', None); "
     "s.collection.objects.link(e); "
     "s.timeline_markers.new('Look', frame=200).camera = e",
     ["frame 200 renders through 'NotACamera', bound to marker 'Look' at "
      "frame 200: object 'NotACamera' is an EMPTY object, not a camera"]),
    # A render of a scene with strips in its sequencer is the sequencer's.
    ("markers", "import bpy; from flycue.blender.compat import sequencer_strips; "
     "s = bpy.context.scene; e = s.sequence_editor_create(); "
     "sequencer_strips(e).new_scene('Shot 1', bpy.data.scenes.new('Take'), 1, 1)",
     ["scene 'Scene' renders its sequencer", "1 strip: 'Shot 1'",
      "switch Sequencer off"]),
]

# Scene, options, Python run on it first, words the export's warnings must
# hold, and words they must not.
WARNING_CASES = [
    ("losses", ["--camera", "CamShift"], None,
     ["warning", "CamShift", "lens shift", "degrees", "(frames 1 to 31)"],
     ["skewed", "mirrored"]),
    ("losses", ["--camera", "CamSkew"], None,
     ["warning", "CamSkew", "skewed", "degrees from square"],
     ["lens shift", "mirrored"]),
    ("losses", ["--camera", "CamMirror"], None,
     ["camera 'CamMirror' is mirrored by the scale of its parent "
      "'CamMirrorRig' (-1, 1, 1) (frames 1 to 31)"], ["lens shift"]),
    # Scaled per axis but not turned against the rig: nothing is lost.
    ("losses", ["--camera", "CamScaled"], None, [], ["warning"]),
    ("losses", ["--camera", "CamScaled"],
     "import bpy; bpy.context.scene.objects['CamScaled'].scale.y = -1",
     ["camera 'CamScaled' is mirrored by its own scale (1, -1, 1)"],
     ["parent"]),
    # Markers that never switch the camera.
    ("markers", [], "import bpy; s = bpy.context.scene; "
     "s.timeline_markers.new('Twin', frame=121).camera = "
     "s.objects['CamStill']",
     ["markers 'F_121' and 'Twin' are both at frame 121: Blender renders "
      "through 'CamB' of 'F_121'", "marker 'Twin' (binding 'CamStill') never "
      "comes up", "CamA frames 1 to 120, CamB frames 121 to 240"],
     ["no marker", "hidden"]),
    ("markers", [], "import bpy; s = bpy.context.scene; "
     "s.objects['CamB'].hide_render = True",
     ["marker 'F_121' at frame 121 binds 'CamB', which is hidden from "
      "rendering", "CamA frames 1 to 240"], ["never comes up"]),
    # Wider than the game's window at the Height fit: the sides are lost.
    ("orbit", ["--fit", "height", "--game-aspect", "4:3"], None,
     ["the game shows the middle 75.0% of its width; the Width or the Crop "
      "fit keeps the whole frame"], []),
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: %s" % message)


def blender(executable, args, env=None):
    command = [executable, "-b"] + args
    result = subprocess.run(command, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True,
                            env=env)
    return result


def describe(result):
    tail = (result.stdout + result.stderr).strip().splitlines()[-8:]
    return "exit %d:\n    %s" % (result.returncode, "\n    ".join(tail))


def run_batch(batch, executable, work):
    """The batch's jobs in one Blender; a failed session fails every job."""
    try:
        batch.run(executable, work)
    except BatchFailed as error:
        fail(str(error))
        batch.results = [None] * len(batch.jobs)


def plan_exports(batch, scenes, work):
    planned = []
    for index, (scene, options, setup, report) in enumerate(EXPORT_CASES):
        name = "%s-%d" % (scene, index)
        blend = os.path.join(scenes, scene + ".blend")
        exported = os.path.join(work, name + ".json")
        reference = os.path.join(work, name + ".ref.json")
        label = options + (["(%s)" % SETUP_LABELS[setup]] if setup else [])
        jobs = (batch.add(blend, "export", ["--output", exported] + options,
                          setup),
                batch.add(blend, "reference", ["--out", reference] + options,
                          setup))
        planned.append((scene, label, report, exported, reference, jobs))
    return planned


def check_exports(batch, planned):
    for scene, label, report, exported, reference, (export, dump) in planned:
        result = batch[export]
        if result is None:
            continue
        if result.returncode != 0 or not os.path.exists(exported):
            fail("export %s %s: %s" % (scene, label, describe(result)))
            continue
        said = result.stdout + result.stderr
        missing = [words for words in report or [] if words not in said]
        if not any(words.startswith("warning: ") for words in report or []) \
                and "warning" in result.stderr:
            missing.append("no warning")
        # A smooth shot has no cut made by keys.
        if not any("cut by keys" in words for words in report or []) \
                and "cut by keys" in result.stdout:
            missing.append("no cut by keys")
        if missing:
            fail("export %s %s: report lacks %s: %r"
                 % (scene, label, missing, said.strip()))
        result = batch[dump]
        if result.returncode != 0 or not os.path.exists(reference):
            fail("reference %s %s: %s" % (scene, label, describe(result)))
            continue
        with open(exported, encoding="utf-8") as stream:
            text = stream.read()
        with open(reference, encoding="utf-8") as stream:
            ref = json.load(stream)
        problems = check_export.compare(text, ref)
        for problem in problems[:10]:
            fail("%s %s: %s" % (scene, label, problem))
        if not problems:
            print("ok: %s %s: %d keys match Blender"
                  % (scene, " ".join(label), len(ref["keys"])))


def plan_errors(batch, scenes, work):
    """Failing exports: (what, job, words, output that must not appear)."""
    planned = []
    blend = os.path.join(scenes, "portrait.blend")
    for index, (options, words) in enumerate(ERROR_CASES):
        output = os.path.join(work, "error-%d.json" % index)
        planned.append((" ".join(options), batch.add(
            blend, "export", ["--output", output] + options), words, output))
    for scene, setup, words in SCENE_ERROR_CASES:
        output = os.path.join(work, "error-%s.json" % scene)
        planned.append(("%s with %r" % (scene, setup), batch.add(
            os.path.join(scenes, scene + ".blend"), "export",
            ["--output", output], setup), words, output))
    # A folder that is not there is found before anything is baked.
    output = os.path.join(work, "no-such-folder", "shot.json")
    planned.append(("missing output folder", batch.add(
        blend, "export", ["--output", output]), ["no-such-folder"], output))
    return planned


def check_errors(batch, planned):
    for what, job, words, output in planned:
        result = batch[job]
        if result is None:
            continue
        message = result.stderr
        if result.returncode != 1:
            fail("%s: expected exit status 1, %s" % (what, describe(result)))
        elif not all(word in message for word in words):
            fail("%s: message lacks %s: %r" % (what, words, message))
        elif os.path.exists(output):
            fail("%s: failed export wrote %s" % (what, output))
        else:
            print("ok: %s fails with: %s"
                  % (what, message.strip().splitlines()[-1]))


def plan_warnings(batch, scenes, work):
    planned = []
    for index, (scene, options, setup, present, absent) in enumerate(
            WARNING_CASES):
        output = os.path.join(work, "warning-%d.json" % index)
        what = " ".join([scene] + options + (["(%s)" % setup] if setup
                                             else []))
        planned.append((what, present, absent, output, batch.add(
            os.path.join(scenes, scene + ".blend"), "export",
            ["--output", output] + options, setup)))
    return planned


def check_warnings(batch, planned):
    for what, present, absent, output, job in planned:
        result = batch[job]
        if result is None:
            continue
        said = result.stdout + result.stderr
        if result.returncode != 0 or not os.path.exists(output):
            fail("export of %s: %s" % (what, describe(result)))
        elif not all(w in said for w in present) or any(w in result.stderr
                                                        for w in absent):
            fail("%s: the report should hold %s and its warnings not %s: %r"
                 % (what, present, absent, said.strip()))
        else:
            lines = [line for line in said.splitlines() if "warning:" in line]
            print("ok: %s exports %s" % (what, "with: " + lines[0]
                                         if lines else "without a warning"))


def run_processes(executable, scenes, work, first_export):
    """What only a real process shows: exit statuses and that the file a
    command-line run writes is the batch's."""
    blend = os.path.join(scenes, "portrait.blend")
    scene, _, _, exported, _, _ = first_export
    output = os.path.join(work, "process.json")
    result = blender(executable, [os.path.join(scenes, scene + ".blend"),
                                  "--python", EXPORTER, "--", "--output",
                                  output])
    if result.returncode != 0 or read_text(output) != read_text(exported):
        fail("command-line export of %s: %s, file %s the batch's"
             % (scene, describe(result), "differs from"
                if os.path.exists(output) else "missing, unlike"))
    else:
        print("ok: command-line export of %s exits 0 and writes the batch's "
              "file" % scene)

    output = os.path.join(work, "process-error.json")
    result = blender(executable, [blend, "--python", EXPORTER, "--",
                                  "--output", output, "--camera", "Cube"])
    if result.returncode != 1 or "not a camera" not in result.stderr:
        fail("command-line error: %s" % describe(result))
    else:
        print("ok: a command-line error exits 1")

    # A scene without an active camera, exported without naming one.
    output = os.path.join(work, "error-nocamera.json")
    result = blender(executable, [
        "--factory-startup", "--python-expr",
        "import bpy; bpy.context.scene.camera = None",
        "--python", EXPORTER, "--", "--output", output])
    if result.returncode != 1 or "no active camera" not in result.stderr:
        fail("scene without camera: %s" % describe(result))
    else:
        print("ok: no active camera fails with: %s"
              % result.stderr.strip().splitlines()[-1])

    result = blender(executable, [blend, "--python", EXPORTER, "--"])
    if result.returncode != 2 or "--output" not in result.stderr:
        fail("missing --output: %s" % describe(result))
    else:
        print("ok: missing --output is a usage error (exit 2)")


# Appended to the command line of the "older" add-on installed for
# run_installed_copy: if it runs, the export fails and says so.
OLDER_COPY = """

def main(argv):
    print("flycue export: error: the installed copy ran", file=sys.stderr)
    return 7
"""

ENABLE_SCRIPT = """
import bpy, sys
bpy.ops.preferences.addon_enable(module="flycue")
bpy.ops.wm.save_userpref()
"""

# Run before the launcher in the same Blender: which "flycue" Blender
# imported at its start, without importing one itself.
LOADED_SCRIPT = """
import sys
loaded = getattr(sys.modules.get("flycue"), "__file__", None) or ""
print("flycue at start: %%s" %% ("the older copy" if loaded.startswith(%r) else
                                 repr(loaded) if loaded else "none"))
"""


def run_installed_copy(executable, scenes, work, first_export):
    """The launcher runs the add-on beside it, also when another copy of
    the add-on is installed and enabled: Blender imports that one as
    "flycue" at its start, before the launcher runs."""
    scene, _, _, exported, _, _ = first_export
    user = os.path.join(work, "older-user")
    addons = os.path.join(user, "scripts", "addons")
    shutil.copytree(os.path.join(os.path.dirname(HERE), "flycue"),
                    os.path.join(addons, "flycue"),
                    ignore=shutil.ignore_patterns("__pycache__"))
    with open(os.path.join(addons, "flycue", "blender", "command_line.py"), "a",
              encoding="utf-8") as stream:
        stream.write(OLDER_COPY)
    # Blender takes these folders only when they exist; else it would save
    # into the machine's own user preferences.
    config = os.path.join(user, "config")
    os.makedirs(config)
    env = dict(os.environ, BLENDER_USER_CONFIG=config,
               BLENDER_USER_SCRIPTS=os.path.join(user, "scripts"))
    result = blender(executable, ["--python-expr", ENABLE_SCRIPT], env=env)
    if not os.path.exists(os.path.join(config, "userpref.blend")):
        fail("enabling the older copy saved no preferences in %s: %s"
             % (config, describe(result)))
        return
    enabled = result
    output = os.path.join(work, "beside.json")
    result = blender(executable, [os.path.join(scenes, scene + ".blend"),
                                  "--python-expr", LOADED_SCRIPT % addons,
                                  "--python", EXPORTER, "--", "--output",
                                  output], env=env)
    if enabled.returncode != 0 or "flycue at start: the older copy\n" not in result.stdout:
        fail("the older copy is not installed and enabled at start: %s; %s"
             % (describe(enabled), describe(result)))
    elif result.returncode != 0 or read_text(output) != read_text(exported):
        fail("launcher with an older copy installed and enabled: %s"
             % describe(result))
    else:
        print("ok: with an older copy of the add-on installed and enabled, "
              "the launcher runs the one beside it")


def read_text(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as stream:
        return stream.read()


# The in-Blender check scripts, each a job of the exporter's batch (batch.py
# runs it as its own Blender would, and fails it if it leaves the session
# changed): the script, its words after "--", and what passing means.
IN_BLENDER_CHECKS = [
    ("check_in_blender.py", "in-Blender checks",
     "frame restore, operator, menu, number format"),
    ("check_import.py", "import checks",
     "the animation corpus, devices and pipes, markers that bind cameras"),
    ("check_capture_import.py", "capture import checks",
     "objects, sizes, keys, gaps, the start time, bad files"),
    ("check_shots.py", "shot template checks",
     "the event markers, the rigs, placing one after another, refusals, the panel"),
]


def plan_in_blender(batch, scenes, work):
    planned = []
    for script, what, covers in IN_BLENDER_CHECKS:
        argv = [os.path.join(HERE, script)]
        if script == "check_in_blender.py":
            argv += ["--scenes", scenes]
        argv += ["--work", os.path.join(work, script[len("check_"):-len(".py")])]
        planned.append((what, covers, batch.add(None, "check", argv)))
    return planned


def check_in_blender(batch, planned):
    for what, covers, job in planned:
        result = batch[job]
        if result is None:
            continue
        if result.returncode != 0:
            said = [line for line in (result.stdout + result.stderr).splitlines()
                    if "FAIL" in line or line.startswith("batch:")][:10]
            fail("%s: %s" % (what, "\n    ".join(said) if said else describe(result)))
        else:
            print("ok: %s (%s)" % (what, covers))


# Blender before 4.2 installs the zip as an add-on, the way Edit >
# Preferences > Add-ons > Install does.
INSTALL_ADDON = """
import bpy
bpy.ops.preferences.addon_install(filepath=%r)
bpy.ops.preferences.addon_enable(module="flycue")
"""

# Then, as the add-on or the extension MODULE, installed in FOLDER: enabled,
# its operators, menus and preferences there, and gone when disabled.
INSTALLED_CHECKS = """
import bpy, importlib, sys
MODULE, FOLDER = %r, %r
ok = hasattr(bpy.types, "EXPORT_ANIM_OT_flycue")
flycue = importlib.import_module(MODULE)
ok = ok and (flycue.blender.export_operator._menu_export
             in bpy.types.TOPBAR_MT_file_export.draw._draw_funcs)
ok = ok and flycue.__file__.startswith(FOLDER)
ok = ok and hasattr(bpy.types, "IMPORT_ANIM_OT_flycue")
ok = ok and (flycue.blender.import_operator._menu_import
             in bpy.types.TOPBAR_MT_file_import.draw._draw_funcs)
ok = ok and hasattr(bpy.types, "IMPORT_SCENE_OT_flycue_capture")
ok = ok and (flycue.blender.capture_operator._menu_import
             in bpy.types.TOPBAR_MT_file_import.draw._draw_funcs)
# The preferences are the add-on's, and the export's settings read them.
prefs = bpy.context.preferences.addons[MODULE].preferences
ok = ok and (prefs.game_fps, prefs.game_aspect, prefs.fit) == (60.0, "16:9",
                                                               "width")
prefs.game_fps, prefs.game_aspect, prefs.fit = 144.0, "21:9", "crop"
settings = flycue.blender.preferences.Settings(bpy.context)
ok = ok and (settings.game_fps, settings.game_aspect_text,
             settings.fit) == (144.0, "21:9", "crop")
# A script's call takes the preferences for what it does not give. The
# startup scene's camera (50 mm on 36 mm, 16:9 at 24 fps) at Crop for 21:9
# shows 2 atan(0.36 * 21 / 16) across.
import json, math
path = bpy.app.tempdir + "prefs.json"
ok = ok and bpy.ops.export_anim.flycue(filepath=path) == {'FINISHED'}
keys = json.load(open(path))
ok = ok and abs(keys[2]["time"] - keys[1]["time"] - 1 / 144) < 1e-6
ok = ok and abs(keys[0]["fov"] - 2 * math.atan(0.36 * 21 / 16)) < 1e-6
ok = ok and bpy.ops.export_anim.flycue(filepath=path, game_fps=60,
                                       fit="width") == {'FINISHED'}
keys = json.load(open(path))
ok = ok and abs(keys[2]["time"] - keys[1]["time"] - 1 / 60) < 1e-6
ok = ok and abs(keys[0]["fov"] - 2 * math.atan(0.36)) < 1e-6
# The installed guide reads the arena description packed beside it.
ok = ok and flycue.blender.arena_guide._menu_add in bpy.types.VIEW3D_MT_add.draw._draw_funcs
ok = ok and bpy.ops.object.flycue_arena_guide(scale=100.0) == {'FINISHED'}
guide = bpy.context.view_layer.objects.active
ok = ok and guide.name == "flycue arena guide" and len(guide.data.vertices) > 0
# The flycue tab and the shot templates, whose geometry reads the arena
# description too.
ok = ok and hasattr(bpy.types, "VIEW3D_PT_flycue")
ok = ok and hasattr(bpy.types, "SCENE_OT_flycue_shot_goal_replay")
ok = ok and len(flycue.blender.shot_operators._arena_room().goals) == 2
bpy.ops.preferences.addon_disable(module=MODULE)
ok = ok and not hasattr(bpy.types, "EXPORT_ANIM_OT_flycue")
ok = ok and not hasattr(bpy.types, "VIEW3D_PT_flycue")
sys.exit(0 if ok else 3)
"""


def blender_version(executable):
    """Blender's (major, minor) as its --version says, or None."""
    result = blender(executable, ["--version"])
    match = re.search(r"^Blender (\d+)\.(\d+)", result.stdout, re.M)
    return (int(match.group(1)), int(match.group(2))) if match else None


def install_extension(executable, archive, work):
    """The zip checked and installed as an extension, as Blender 4.2 and
    later install it (Get Extensions > Install from Disk...) and enable it;
    the environment that has it installed and enabled, or None."""
    result = blender(executable, ["--command", "extension", "validate", archive])
    if result.returncode != 0 or "Success" not in result.stdout:
        fail("extension validate %s: %s" % (os.path.basename(archive), describe(result)))
        return None
    # Blender's own user folders, which would otherwise be the machine's.
    resources = os.path.join(work, "user-resources")
    env = dict(os.environ, BLENDER_USER_RESOURCES=resources)
    result = blender(executable, ["--command", "extension", "install-file", "-r",
                                  "user_default", "-e", archive], env=env)
    if result.returncode != 0:
        fail("extension install-file %s: %s" % (os.path.basename(archive),
                                                describe(result)))
        return None
    return env, os.path.join(resources, "extensions", "user_default")


def run_install(executable, work):
    """The zip a user installs: made by make_zip.py, installed and enabled as
    an extension in Blender 4.2 and later, as an add-on before, then
    disabled. A folder that does not exist is refused, with no zip."""
    missing = os.path.join(work, "no-such-folder")
    result = subprocess.run([sys.executable, MAKE_ZIP, "--out", missing],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if (result.returncode != 1 or result.stdout or len(result.stderr.splitlines()) != 1
            or "no such folder" not in result.stderr or os.path.exists(missing)):
        fail("make_zip.py --out a missing folder: %s" % describe(result))
    else:
        print("ok: make_zip.py --out a missing folder: %s" % result.stderr.strip())
    result = subprocess.run([sys.executable, MAKE_ZIP, "--out", work],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        fail("make_zip.py: %s" % describe(result))
        return
    archive = result.stdout.strip()
    problems = check_package.zip_problems(archive)
    for problem in problems:
        fail("%s: %s" % (os.path.basename(archive), problem))
    version = blender_version(executable)
    if version is None:
        fail("%s --version says no version" % executable)
        return
    if version >= (4, 2):
        installed = install_extension(executable, archive, work)
        if installed is None:
            return
        env, folder = installed
        how, module, script = "an extension", "bl_ext.user_default.flycue", ""
        # The extension is enabled in the user preferences it was installed
        # with, which the factory settings would leave out.
        options = []
    else:
        folder = os.path.join(work, "user-scripts")
        env = dict(os.environ, BLENDER_USER_SCRIPTS=folder)
        how, module, script = "an add-on", "flycue", INSTALL_ADDON % archive
        options = ["--factory-startup"]
    result = blender(executable, options + [
        "--python-expr", script + INSTALLED_CHECKS % (module, folder)], env=env)
    if result.returncode != 0:
        fail("install/enable/disable as %s: %s" % (how, describe(result)))
    elif not problems:
        print("ok: %s (legacy bl_info and extension manifest agree) "
              "installs as %s, enables (operators, menus, preferences, also "
              "for a script's export, the arena guide from its packed "
              "description) and disables"
              % (os.path.basename(archive), how))


ROOT = os.path.dirname(os.path.dirname(HERE))
# The checks that play exports through the host program, each its own
# script with --blender and --host.
HOST_CHECKS = ("end_to_end.py", "judder.py", "view_alignment.py",
               "capture_end_to_end.py", "shots_end_to_end.py")


def find_host():
    """The flycue-host of the checkout's release build (the release and
    ci-release presets both build build/release), or None."""
    built = os.path.join(ROOT, "build", "release", "bin", "flycue-host")
    return built if os.access(built, os.X_OK) else None


def run_check(name, command):
    """One whole check script in its own process; True if it passed."""
    result = subprocess.run(command, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, universal_newlines=True)
    lines = result.stdout.strip().splitlines()
    if result.returncode != 0:
        said = [line for line in lines if "FAIL" in line][:10] or lines[-8:]
        fail("%s: exit %d:\n    %s" % (name, result.returncode,
                                       "\n    ".join(said)))
        return False
    print("ok: %s: %s" % (name, lines[-1] if lines else "passed"))
    return True


def run_whole_checks(args, work):
    """The host's and the window's checks; returns what could not run."""
    not_run = []
    host = args.host or find_host()
    if host:
        for name in HOST_CHECKS:
            run_check(name, [sys.executable, os.path.join(HERE, name),
                             "--blender", args.blender, "--host", host])
    else:
        not_run.append("%s (no flycue-host: build the release preset or "
                       "pass --host)" % ", ".join(HOST_CHECKS))
    xvfb = shutil.which("xvfb-run")
    if xvfb:
        run_check("check_modal.py", [
            xvfb, "-a", args.blender, "--factory-startup",
            "--enable-event-simulate", "--python",
            os.path.join(HERE, "check_modal.py"), "--", "--work",
            os.path.join(work, "modal")])
    else:
        not_run.append("check_modal.py (no xvfb-run: Debian's xvfb)")
    return not_run


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"),
                        help="Blender executable (default: from PATH)")
    parser.add_argument("--host", help="flycue-host for the checks that play "
                        "exports (default: build/release's, which the "
                        "release and ci-release presets build)")
    parser.add_argument("--exporter-only", action="store_true",
                        help="only the exporter's own checks, without the "
                        "host's and the window's (CTest runs those as tests "
                        "of their own)")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--scenes", help="the test scenes make_scenes.py already "
                        "wrote in this folder, by the same Blender (default: made here)")
    args = parser.parse_args(argv)
    if not args.blender:
        print("run_tests: no blender on PATH; pass --blender", file=sys.stderr)
        return 2
    not_run = []

    work = args.keep or tempfile.mkdtemp(prefix="flycue-blender-")
    os.makedirs(work, exist_ok=True)
    try:
        scenes = args.scenes or os.path.join(work, "scenes")
        if not args.scenes:
            result = blender(args.blender, [
                "--factory-startup", "--python",
                os.path.join(HERE, "make_scenes.py"), "--", "--out", scenes])
            if result.returncode != 0:
                fail("make_scenes: %s" % describe(result))
                return 1
        batch = Batch()
        exports = plan_exports(batch, scenes, work)
        errors = plan_errors(batch, scenes, work)
        warnings = plan_warnings(batch, scenes, work)
        in_blender = plan_in_blender(batch, scenes, work)
        run_batch(batch, args.blender, work)
        check_exports(batch, exports)
        check_errors(batch, errors)
        check_warnings(batch, warnings)
        check_in_blender(batch, in_blender)
        run_processes(args.blender, scenes, work, exports[0])
        run_installed_copy(args.blender, scenes, work, exports[0])
        run_install(args.blender, work)
        if args.exporter_only:
            not_run.append("the host's and the window's checks "
                           "(--exporter-only)")
        else:
            not_run += run_whole_checks(args, work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    for what in not_run:
        print("not run: %s" % what)
    if failures:
        print("run_tests: %d failures" % len(failures))
        return 1
    print("run_tests: all passed%s" % (", but not all ran" if not_run
                                       else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
