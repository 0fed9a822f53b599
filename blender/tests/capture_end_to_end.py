"""A shot designed around the play, from the game's replay to the game.

    python3 blender/tests/capture_end_to_end.py --blender PATH --host PATH \
        [--keep DIR]

For each case: a flycue-host session captures the simulated replay's play
(flycue_capture_start, flycue_capture_stop); Blender imports the capture
(File > Import > flycue capture) at the case's scale, puts a fixed camera
with a Track To constraint on the imported ball and exports it, the
export's summary giving the console lines that play the shot on the
captured replay (flycue_load, flycue_scale when the scale is not 100,
flycue_start_time, flycue_activate; every case's Blender work in one
Blender session, batch.py, each on the startup scene afresh); a second
session runs those lines as they are over the same replay, the camera view
projecting the ball (--view-points). On every frame the ball's centre must lie within the
case's distance of the window's centre, in pixels of a 1920-pixel-wide
window.

What keeps it off the centre, and the distances held:
- The camera's rotation reaches the game in whole rotator units (65536 to
  the turn): up to a unit off, 0.0055 degrees, a fraction of a pixel at
  Blender's 39.6-degree lens. With the game rendering at twice the replay's
  ticks (60 frames, 30 ticks) every tick is sampled on the very frame it
  begins and every key shows on the frame it was made for: 1 pixel.
- At 144 frames a second a tick begins between frames: the capture samples
  the ball up to a frame (1/144 s) after its tick, while the replay's time
  says the tick, so the imported ball runs up to 1/144 s ahead; and the
  plug-in holds the key nearest in time, up to half a key interval (the
  export samples 144 keys a second between Blender's frames) away. The
  ball flies at up to 2000 game units a second some 3000 units from the
  camera: about 2000 / 144 / 3000 radians, 11 pixels at most (5.6 are
  measured); 16 are held.
Exit status 0 when every case holds.
"""

import argparse
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from batch_jobs import Batch  # noqa: E402

WIDTH_PIXELS = 1920

# name, render fps, replay Hz, the import's scale, most pixels off the
# centre, what it guards.
CASES = [
    ("aligned", 60, 30, 100.0, 1.0,
     "every tick begins on a frame: only the rotator's rounding is left"),
    ("scale-250", 60, 30, 250.0, 1.0,
     "imported at another scale: the summary's flycue_scale plays it so"),
    ("between-ticks", 144, 30, 100.0, 16.0,
     "ticks between frames: the capture's sample a frame late at most, the "
     "key held half a key interval at most"),
]
# The capture: from just before the kickoff through the bounces and the shot
# (the ball explodes at 7 s); the shot then plays from the replay's start.
CAPTURE_FROM, CAPTURE_TO = 0.5, 6.0


def first_sample(hz):
    """The replay time of the capture's first sample: the first tick after
    its start (the frame that starts it shows the start's tick with the
    actors a frame on, and is not sampled)."""
    return CAPTURE_FROM + 1.0 / hz

BLENDER_SCRIPT = r"""
import sys, bpy
sys.path.insert(0, %(addon)r)
import flycue
from flycue.blender import bake
flycue.register()
scene = bpy.context.scene
for thing in list(scene.objects):
    bpy.data.objects.remove(thing)
scene.render.fps, scene.render.fps_base = 60, 1
scene.frame_start = 1
assert bpy.ops.import_scene.flycue_capture(filepath=%(capture)r, scale=%(scale)r) == {'FINISHED'}
camera = bpy.data.objects.new("shot", bpy.data.cameras.new("shot"))
scene.collection.objects.link(camera)
# Beside the field at the halfway line, above the ball's path.
camera.location = (-3500.0 / %(scale)r, 0.0, 1000.0 / %(scale)r)
track = camera.constraints.new('TRACK_TO')
track.target = bpy.data.objects["ball"]
track.track_axis, track.up_axis = 'TRACK_NEGATIVE_Z', 'UP_Y'
scene.camera = camera
result = bake.export(scene, %(shot)r, game_fps=%(game_fps)r)
print("summary: " + result.summary(%(shot)r))
"""


def run(command, what):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        raise RuntimeError("%s failed (exit %d): %s" % (
            what, result.returncode, (result.stderr or result.stdout).strip()[-2000:]))
    return result.stdout


def host(args, data, fps, hz, lines, extra=()):
    command = [args.host, "--data-dir", data, "--render-fps", str(fps), "--replay-hz",
               str(hz), *extra]
    for line in lines:
        command += ["-e", line]
    return run(command, "flycue-host")


def capture_case(args, case, work, batch):
    """The case's capture, and its Blender script as a job of the batch;
    the job's index."""
    name, fps, hz, scale, _, _ = case
    data = os.path.join(work, name)
    os.makedirs(os.path.join(data, "flycue"), exist_ok=True)
    said = host(args, data, fps, hz, [
        "replay_start %g" % CAPTURE_FROM, "flycue_capture_start play.json",
        "replay_play %g" % (CAPTURE_TO - CAPTURE_FROM), "flycue_capture_stop"])
    if "Captured " not in said:
        raise RuntimeError("the capture said: %s" % said.strip())

    script = os.path.join(work, name + ".py")
    shot = os.path.join(data, "flycue", "shot.json")
    with open(script, "w", encoding="utf-8") as out:
        out.write(BLENDER_SCRIPT % {
            "addon": os.path.dirname(HERE),
            "capture": os.path.join(data, "flycue", "play.json"),
            "shot": shot, "game_fps": float(fps), "scale": scale})
    return batch.add(None, "python", [script])


def run_case(args, case, work, batch, job):
    name, fps, hz, scale, most, _ = case
    data = os.path.join(work, name)
    output = batch.succeeded(job, "Blender").stdout
    found = re.search(r"to play it on the captured replay: (.*)$", output, re.M)
    if not found:
        raise RuntimeError("the export's summary gives no console lines:\n%s"
                           % output.strip()[-2000:])
    lines = found.group(1).split(", ")
    starts = [line.split()[1] for line in lines if line.startswith("flycue_start_time ")]
    scales = [line for line in lines if line.startswith("flycue_scale ")]
    expected = ["flycue_scale %r" % scale] if scale != 100.0 else []
    if lines[0] != "flycue_load shot.json" or lines[-1] != "flycue_activate" \
            or len(starts) != 1 or scales != expected:
        raise RuntimeError("the export's summary gives the lines %r" % lines)
    start = starts[0]

    points = os.path.join(work, name + ".points.csv")
    host(args, data, fps, hz, lines + ["replay_start 0", "replay_play %g" % CAPTURE_TO],
         ["--view-points", points])
    worst, frames = 0.0, 0
    worst_frame = None
    with open(points, newline="", encoding="utf-8") as stream:
        for row in csv.DictReader(stream):
            if row["vertex"] != "ball":
                continue
            frames += 1
            off = math.hypot(float(row["x"]) - 0.5,
                             (float(row["y"]) - 0.5) * 9.0 / 16.0) * WIDTH_PIXELS
            if off > worst:
                worst, worst_frame = off, row["frame"]
    problems = []
    shot_frames = int((CAPTURE_TO - first_sample(hz)) * fps)
    if not shot_frames - 2 <= frames <= shot_frames + 2:
        problems.append("%s: the plug-in set the camera with the ball in view on %d "
                        "frames, not the shot's %d" % (name, frames, shot_frames))
    if abs(float(start) - first_sample(hz)) > 1e-6:
        problems.append("%s: the export names flycue_start_time %s; the capture's first "
                        "sample is at replay time %g" % (name, start, first_sample(hz)))
    if worst > most:
        problems.append("%s: the ball lies %.2f px from the centre on frame %s, more "
                        "than %.1f" % (name, worst, worst_frame, most))
    return problems, "%d frames, at most %.3f px from the centre (held: %.1f), " \
        "%s" % (frames, worst, most, ", ".join(lines))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"))
    parser.add_argument("--host", required=True)
    parser.add_argument("--keep", help="work in this folder and keep it")
    args = parser.parse_args(argv)
    work = args.keep or tempfile.mkdtemp(prefix="flycue-capture-")
    os.makedirs(work, exist_ok=True)
    failed = False
    try:
        # The captures first, then every case's Blender script in one
        # Blender session.
        batch = Batch()
        jobs, problems_of = [], {}
        for case in CASES:
            try:
                jobs.append(capture_case(args, case, work, batch))
            except RuntimeError as error:
                jobs.append(None)
                problems_of[case[0]] = ["%s: %s" % (case[0], error)]
        try:
            batch.run(args.blender, work)
        except RuntimeError as error:
            for case in CASES:
                problems_of.setdefault(case[0], ["%s: %s" % (case[0], error)])
        for case, job in zip(CASES, jobs):
            if case[0] in problems_of:
                problems, summary = problems_of[case[0]], None
            else:
                try:
                    problems, summary = run_case(args, case, work, batch, job)
                except RuntimeError as error:
                    problems, summary = ["%s: %s" % (case[0], error)], None
            for problem in problems:
                print("capture_end_to_end: FAIL: %s" % problem)
            if problems:
                failed = True
            else:
                print("ok: %s (%s): %s" % (case[0], case[5], summary))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("capture_end_to_end: %s" % ("failures" if failed else "all passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
