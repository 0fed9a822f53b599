"""Run every Blender-side check of the exporter, the way a user runs Blender.

    python3 blender/tests/run_tests.py [--blender PATH] [--keep DIR]

Builds the test scenes, exports each with several option sets from the
command line and compares the files with Blender's reference
(check_export.py), runs the command line's failure cases and checks their
exit status and message, runs the in-Blender checks (check_in_blender.py)
and the importer's (check_import.py), and installs the add-on the way Edit > Preferences > Add-ons > Install does,
into a throw-away user scripts folder. Exit status 0 when all pass.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORTER = os.path.join(os.path.dirname(HERE), "flycue_export.py")
MAKE_ZIP = os.path.join(os.path.dirname(HERE), "make_zip.py")
sys.path.insert(0, HERE)
import check_export  # noqa: E402
import check_package  # noqa: E402

# Scene, options given alike to the exporter and the reference dumper, Python
# run on the loaded scene first (to vary it without another file), and words
# the export's report must hold.
NTSC = ("import bpy; r = bpy.context.scene.render; "
        "r.fps = 30; r.fps_base = 1.001")
EXPORT_CASES = [
    ("orbit", [], None, ["one key per frame", "centred", "Camera frames 1-151"]),
    ("orbit", ["--rate", "45"], None, ["45 keys per second"]),
    ("orbit", ["--start-of-frame"], None, ["at the start of their frames"]),
    # 29.97 fps is slower than the game: 60 keys a second between frames.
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
    ("portrait", [], None, None),
    # 1080x1920 vertical fit: the game keeps Blender's vertical angle, or
    # covers the whole frame, which for a portrait frame is the same angle.
    ("portrait", ["--fit", "height"], None, None),
    ("portrait", ["--fit", "crop", "--game-aspect", "4:3"], None, None),
    ("portrait", ["--camera", "CamAuto"], None, None),
    ("portrait", ["--camera", "CamHorizontal", "--rate", "7"], None, None),
    # Saved with the playhead at 150 and CamB active: the markers decide.
    ("markers", [], None, ["CamA frames 1-120, CamB frames 121-240"]),
    ("markers", ["--rate", "30"], None,
     ["CamA frames 1-120, CamB frames 121-240"]),
    ("markers", ["--camera", "CamStill"], None, ["CamStill frames 1-240"]),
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
]

# Scene, Python run on it first, and the words of the error it must give.
SCENE_ERROR_CASES = [
    ("orbit", "import bpy; bpy.context.scene.frame_step = 2",
     ["Frame Step 2", "set Frame Step to 1"]),
    # An orthographic camera bound to a marker is refused when it comes up.
    ("markers", "import bpy; s = bpy.context.scene; "
     "m = s.timeline_markers.new('O', frame=200); "
     "m.camera = s.objects['CamOrtho']", ["CamOrtho", "orthographic"]),
]

# Camera of losses.blend, words its export's warnings must hold, and words
# they must not.
WARNING_CASES = [
    ("CamShift", ["warning", "CamShift", "lens shift", "degrees"],
     ["skewed", "mirrored"]),
    ("CamSkew", ["warning", "CamSkew", "skewed", "degrees from square"],
     ["lens shift", "mirrored"]),
    ("CamMirror", ["warning", "CamMirror", "mirrored"], ["lens shift"]),
    # Scaled per axis but not turned against the rig: nothing is lost.
    ("CamScaled", [], ["warning"]),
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


class Batch:
    """Jobs for batch.py, run in one Blender session; each add() returns the
    index of its result."""

    def __init__(self):
        self.jobs = []
        self.results = None

    def add(self, blend, script, argv, setup=None):
        self.jobs.append({"blend": blend, "script": script, "argv": argv,
                          "setup": setup})
        return len(self.jobs) - 1

    def run(self, executable, work):
        jobs = os.path.join(work, "jobs.json")
        results = os.path.join(work, "results.json")
        with open(jobs, "w", encoding="utf-8") as stream:
            json.dump(self.jobs, stream)
        result = blender(executable, ["--factory-startup", "--python",
                                      os.path.join(HERE, "batch.py"), "--",
                                      jobs, results])
        if result.returncode != 0:
            fail("batch of %d jobs: %s" % (len(self.jobs), describe(result)))
            self.results = [None] * len(self.jobs)
            return
        with open(results, encoding="utf-8") as stream:
            self.results = [Result(**r) for r in json.load(stream)]

    def __getitem__(self, index):
        return self.results[index]


class Result:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr


def plan_exports(batch, scenes, work):
    planned = []
    for index, (scene, options, setup, report) in enumerate(EXPORT_CASES):
        name = "%s-%d" % (scene, index)
        blend = os.path.join(scenes, scene + ".blend")
        exported = os.path.join(work, name + ".json")
        reference = os.path.join(work, name + ".ref.json")
        label = options + (["(30/1.001 fps)"] if setup else [])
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
        missing = [words for words in report or [] if words not in
                   result.stdout]
        if missing:
            fail("export %s %s: report lacks %s: %r"
                 % (scene, label, missing, result.stdout.strip()))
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
    blend = os.path.join(scenes, "losses.blend")
    for camera, present, absent in WARNING_CASES:
        output = os.path.join(work, "losses-%s.json" % camera)
        planned.append((camera, present, absent, output, batch.add(
            blend, "export", ["--output", output, "--camera", camera])))
    return planned


def check_warnings(batch, planned):
    for camera, present, absent, output, job in planned:
        result = batch[job]
        if result is None:
            continue
        said = result.stderr
        if result.returncode != 0 or not os.path.exists(output):
            fail("export of %s: %s" % (camera, describe(result)))
        elif not all(w in said for w in present) or any(w in said
                                                        for w in absent):
            fail("%s: warnings should hold %s and not %s: %r"
                 % (camera, present, absent, said.strip()))
        else:
            lines = [line for line in said.splitlines() if "warning" in line]
            print("ok: %s exports %s" % (camera, "with: " + lines[0]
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


def read_text(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as stream:
        return stream.read()


def run_in_blender(executable, scenes, work):
    result = blender(executable, [
        "--factory-startup", "--python",
        os.path.join(HERE, "check_in_blender.py"), "--",
        "--scenes", scenes, "--work", os.path.join(work, "in-blender")])
    if result.returncode != 0:
        fail("in-Blender checks: %s" % describe(result))
    else:
        print("ok: in-Blender checks (frame restore, operator, menu, "
              "number format)")


def run_import_checks(executable, work):
    result = blender(executable, [
        "--factory-startup", "--python",
        os.path.join(HERE, "check_import.py"), "--",
        "--work", os.path.join(work, "import")])
    if result.returncode != 0:
        fail("import checks: %s" % describe(result))
    else:
        print("ok: import checks (the animation corpus, devices and pipes, "
              "markers that bind cameras)")


INSTALL_SCRIPT = """
import bpy, sys
bpy.ops.preferences.addon_install(filepath=%r)
bpy.ops.preferences.addon_enable(module="flycue")
ok = hasattr(bpy.types, "EXPORT_ANIM_OT_flycue")
import flycue
ok = ok and (flycue.export_operator._menu_export
             in bpy.types.TOPBAR_MT_file_export.draw._draw_funcs)
ok = ok and flycue.__file__.startswith(%r)
ok = ok and hasattr(bpy.types, "IMPORT_ANIM_OT_flycue")
ok = ok and (flycue.import_operator._menu_import
             in bpy.types.TOPBAR_MT_file_import.draw._draw_funcs)
# The preferences are the add-on's, and the export's settings read them.
prefs = bpy.context.preferences.addons["flycue"].preferences
ok = ok and (prefs.game_fps, prefs.game_aspect, prefs.fit) == (60.0, "16:9",
                                                               "width")
prefs.game_fps, prefs.game_aspect, prefs.fit = 144.0, "21:9", "crop"
settings = flycue.preferences.Settings(bpy.context)
ok = ok and (settings.game_fps, settings.game_aspect_text,
             settings.fit) == (144.0, "21:9", "crop")
# The installed guide reads the arena description packed beside it.
ok = ok and flycue.arena_guide._menu_add in bpy.types.VIEW3D_MT_add.draw._draw_funcs
ok = ok and bpy.ops.object.flycue_arena_guide(scale=100.0) == {'FINISHED'}
guide = bpy.context.view_layer.objects.active
ok = ok and guide.name == "flycue arena guide" and len(guide.data.vertices) > 0
bpy.ops.preferences.addon_disable(module="flycue")
ok = ok and not hasattr(bpy.types, "EXPORT_ANIM_OT_flycue")
sys.exit(0 if ok else 3)
"""


def run_install(executable, work):
    """The zip a user installs: made by make_zip.py, installed and enabled the
    way Edit > Preferences > Add-ons > Install does, then disabled."""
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
    scripts = os.path.join(work, "user-scripts")
    env = dict(os.environ, BLENDER_USER_SCRIPTS=scripts)
    result = blender(executable, [
        "--factory-startup", "--python-expr",
        INSTALL_SCRIPT % (archive, scripts)], env=env)
    if result.returncode != 0:
        fail("add-on install/enable/disable: %s" % describe(result))
    elif not problems:
        print("ok: %s (legacy bl_info and extension manifest agree) "
              "installs, enables (operators, menus, preferences, the arena "
              "guide from its packed description) and disables"
              % os.path.basename(archive))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"),
                        help="Blender executable (default: from PATH)")
    parser.add_argument("--keep", help="work in this folder and keep it")
    args = parser.parse_args(argv)
    if not args.blender:
        print("run_tests: no blender on PATH; pass --blender", file=sys.stderr)
        return 2

    work = args.keep or tempfile.mkdtemp(prefix="flycue-blender-")
    os.makedirs(work, exist_ok=True)
    try:
        scenes = os.path.join(work, "scenes")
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
        batch.run(args.blender, work)
        check_exports(batch, exports)
        check_errors(batch, errors)
        check_warnings(batch, warnings)
        run_processes(args.blender, scenes, work, exports[0])
        run_in_blender(args.blender, scenes, work)
        run_import_checks(args.blender, work)
        run_install(args.blender, work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("run_tests: %d failures" % len(failures))
        return 1
    print("run_tests: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
