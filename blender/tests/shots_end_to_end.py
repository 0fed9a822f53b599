"""Each shot template on the simulated play, from the game's replay to the game.

    python3 blender/tests/shots_end_to_end.py --blender PATH --host PATH \
        [--check PATH] [--keep DIR] [--sheets DIR]

A flycue-host session captures the simulated replay from 0 to 12 s
(flycue_capture_start ... flycue_capture_stop: the kickoff at 1 s, Ridge's
demolition at 3 s, Marlowe's goal, the ball exploding at 7 s, the next
kickoff at 11 s). For each template, Blender imports the capture with its
event markers, adds the template with its defaults from the flycue Shot
menu and exports the scene (every template in one Blender session,
batch.py, each on the startup scene afresh); a second session plays the
export at the start time the export's summary prints, at 60 frames a
second over the replay's 30 ticks, writing its trace, where the camera view puts the ball
(--view-points) and the camera-view sheet. On every frame the plug-in set
the camera:

- the subject (the ball, or the orbited car) is on screen, and within the
  case's distance of the window's centre (pixels of a 1920-pixel-wide
  window) where the template aims at it: the follow shot aims at a
  smoothed copy of the ball, so there the median is held, and the most;
- the camera is at least 150 game units from its subject, and flycue-check
  finds no key below the floor or outside the arena (nor any other
  warning);
- every frame shows the key the plug-in's clock says (its pose, as the file
  has it), and no key is skipped or shown on two frames; a second session at
  144 frames a second holds every key 2 or 3 frames, never 1 or 4
  (blender/tests/judder.py's rule).

And: the import's markers are the play's kickoffs, goal and demolition at
their frames, each shot's camera is bound to a marker at its first frame
and the export cuts there; the follow shot's camera changes speed at most
half as sharply as the ball itself does; the broadcast shot's ball keeps
its chosen size within the stated share. The car's place is not in the
host's view points: it is projected here, by the same arithmetic that
must put the ball where the host's view does (held to 0.01 pixels).

--sheets DIR renders each camera-view sheet to DIR/shot-NAME.png
(rsvg-convert -b white -w 800), as the README's pictures are made:

    python3 blender/tests/shots_end_to_end.py --host build/release/bin/flycue-host \
        --sheets docs/shots

Exit status 0 when every case holds.
"""

import argparse
import csv
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import end_to_end  # noqa: E402
from batch_jobs import Batch  # noqa: E402
import judder  # noqa: E402
from flycue.io.capture_file import read_capture  # noqa: E402
from flycue.io.game import BALL_RADIUS  # noqa: E402
from flycue.io.play_events import paths_of_capture  # noqa: E402

WIDTH_PIXELS = 1920
ASPECT = 16.0 / 9.0
FPS = 60
REPLAY_HZ = 30
CAPTURE_TO = 12.0
NEAREST = 150.0          # game units: the camera keeps this far from its subject
PROJECTION_AGREES = 0.01  # pixels between the host's ball and this test's projection
# The follow shot's camera, against the ball: its sharpest change of
# velocity between frames may be at most this share of the ball's.
SMOOTHER = 0.5
# The broadcast shot's ball: its width on screen within this share of the
# chosen one.
BALL_SIZE_HELD = 0.15

# name, operator, seconds between the sheet's tiles, the most pixels off the
# centre per template (median, most; None: not aimed at, only on screen),
# what the case guards.
AIMED = {"follow the ball": (2.0, 40.0), "orbit a player": (1.0, 1.0),
         "behind the goal": (1.0, 1.0), "broadcast side view": (1.0, 1.0)}
CASES = [
    ("follow-ball", "flycue_shot_follow_ball", 1.0,
     "behind the ball's smoothed travel from the kickoff to the goal"),
    ("orbit-player", "flycue_shot_orbit_player", 0.5,
     "round the scorer for the last 3 s before the goal"),
    ("behind-goal", "flycue_shot_behind_goal", 0.5,
     "inside the orange goal from 1.5 s before the goal to the ball's end"),
    ("broadcast", "flycue_shot_broadcast", 1.0,
     "on a rail along the +X sideline, 12 m up, the lens keeping the ball's size"),
    ("goal-replay", "flycue_shot_goal_replay", 1.0,
     "follow, behind the goal, orbit the scorer, cut at their markers"),
]

BLENDER_SCRIPT = r"""
import json, re, sys, bpy
sys.path.insert(0, %(addon)r)
import flycue
from flycue.blender import bake
from flycue.blender.shot_operators import BROADCAST, REPLAY
flycue.register()
scene = bpy.context.scene
for thing in list(scene.objects):
    bpy.data.objects.remove(thing)
scene.render.fps, scene.render.fps_base = %(fps)d, 1
scene.frame_start = 1
assert bpy.ops.import_scene.flycue_capture(filepath=%(capture)r, scale=100.0) == {'FINISHED'}
markers = [(m.name, m.frame) for m in scene.timeline_markers]
import_frame = scene.frame_start
assert getattr(bpy.ops.scene, %(operator)r)() == {'FINISHED'}
result = bake.export(scene, %(shot)r, game_fps=%(fps)r)
summary = result.summary(%(shot)r)
cameras = {}
for name, first, last in result.shots:
    camera = bpy.data.objects[name]
    bound = [m.frame for m in scene.timeline_markers if m.camera == camera]
    cameras[name] = {"template": camera["flycue_shot"], "subject": camera["flycue_shot_subject"],
                     "marker_frames": bound}
print("RESULT " + json.dumps({
    "summary": summary, "warnings": result.warnings, "event_markers": markers,
    "shots": result.shots, "cameras": cameras, "import_frame": import_frame,
    "ball_size": BROADCAST["ball_size"] / 100.0, "min_length": REPLAY["min_length"]}))
"""


def run(command, what):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        raise RuntimeError("%s failed (exit %d): %s" % (
            what, result.returncode, (result.stderr or result.stdout).strip()[-2000:]))
    return result.stdout


def host(args, data, fps, lines, extra=()):
    command = [args.host, "--data-dir", data, "--render-fps", str(fps), "--replay-hz",
               str(REPLAY_HZ), *extra]
    for line in lines:
        command += ["-e", line]
    return run(command, "flycue-host")


# ---------------------------------------------------------------------------
# What the play scripts, read off the capture


def expected_markers(capture_path, frame_start):
    """The markers the play's script makes, with the frames of its events:
    the kickoffs at 1 s and 11 s, Ridge's demolition at 3 s, and the goal
    where the capture first shows the whole ball over the orange goal's
    line."""
    capture = read_capture(capture_path)
    ball = capture.tracks[0].segments[0]
    goal = next(row.time for row in ball if row.location[1] >= 5120.0 + BALL_RADIUS)
    first = capture.time_range()[0]

    def frame(time):
        # The capture's first sample is on the import's first frame.
        return frame_start + int(round((time - first) * FPS))
    return sorted([("kickoff: Marlowe v Tamsin", frame(1.0)), ("demolition: Ridge", frame(3.0)),
                   ("goal: Marlowe (blue) in the orange goal", frame(goal)),
                   ("kickoff: Marlowe v Tamsin", frame(11.0))], key=lambda m: m[1])


# ---------------------------------------------------------------------------
# The game camera's picture


def project(camera, rotator, fov, point):
    """Where the camera puts a point: window coordinates (0 to 1 from the
    left and the top) and its depth, as the host's view does."""
    forward, right, up = end_to_end.rotator_axes(*rotator)
    d = [p - c for p, c in zip(point, camera)]
    depth = sum(a * b for a, b in zip(d, forward))
    if depth <= 0.0:
        return None
    half = math.tan(math.radians(fov) / 2.0)
    x = sum(a * b for a, b in zip(d, right)) / depth / half
    y = sum(a * b for a, b in zip(d, up)) / depth / half * ASPECT
    return 0.5 + x / 2.0, 0.5 - y / 2.0, depth


def off_centre(x, y):
    return math.hypot(x - 0.5, (y - 0.5) / ASPECT) * WIDTH_PIXELS


def read_points(path):
    balls = {}
    with open(path, newline="", encoding="utf-8") as stream:
        for row in csv.DictReader(stream):
            if row["vertex"] == "ball":
                balls[int(row["frame"])] = (float(row["x"]), float(row["y"]))
    return balls


def key_location(key):
    return tuple(c * end_to_end.SCALE for c in end_to_end._mirror(key["location"]))


def shown_indices(rows, keys, start, problems, name):
    """The key the plug-in's clock puts on each frame, each checked against
    the pose the frame shows; each row gets the clock's replay time, which
    is where the game shows its actors (between the replay's ticks)."""
    times = [end_to_end.f32(key["time"]) for key in keys]
    shown = []
    for row, clock, index in end_to_end.shown_keys(rows, times, start):
        shown.append(index)
        row["clock"] = None if clock is None else clock + start
        if index is None:
            continue
        for got, want in zip(row["location"], key_location(keys[index])):
            if abs(got - want) > end_to_end.LOCATION_ULPS * end_to_end.ulp32(want):
                problems.append("%s: frame %d shows %s, not key %d's place %s"
                                % (name, row["frame"], row["location"], index,
                                   key_location(keys[index])))
                break
    return shown


def peak_change(points):
    """The sharpest change of velocity between frames, game units a second
    squared, of a run of places a frame apart."""
    peak = 0.0
    for a, b, c in zip(points, points[1:], points[2:]):
        change = math.sqrt(sum((x - 2.0 * y + z) ** 2 for x, y, z in zip(a, b, c))) * FPS * FPS
        peak = max(peak, change)
    return peak


# ---------------------------------------------------------------------------
# One case


def plan_case(batch, case, work, capture_path):
    """The case's Blender script, a job of the batch; its index."""
    name, operator, _, _ = case
    data = os.path.join(work, name)
    os.makedirs(os.path.join(data, "flycue"), exist_ok=True)
    shot = os.path.join(data, "flycue", "shot.json")
    script = os.path.join(work, name + ".py")
    with open(script, "w", encoding="utf-8") as out:
        out.write(BLENDER_SCRIPT % {"addon": os.path.dirname(HERE), "capture": capture_path,
                                    "shot": shot, "operator": operator, "fps": FPS})
    return batch.add(None, "python", [script])


def run_case(args, case, work, capture_path, batch, job):
    name, operator, every, _ = case
    data = os.path.join(work, name)
    shot = os.path.join(data, "flycue", "shot.json")
    output = batch.succeeded(job, "Blender").stdout
    found = re.search(r"^RESULT (.*)$", output, re.M)
    if not found:
        raise RuntimeError("Blender printed no result:\n%s" % output.strip()[-2000:])
    made = json.loads(found.group(1))
    problems = []
    start_found = re.search(r"flycue_start_time ([-+0-9.e]+)", made["summary"])
    if not start_found:
        raise RuntimeError("the export's summary names no flycue_start_time: %s"
                           % made["summary"])
    start = float(start_found.group(1))
    for warning in made["warnings"]:
        problems.append("%s: the export warns: %s" % (name, warning))

    # The import's markers are the play's events.
    markers = sorted(made["event_markers"], key=lambda m: m[1])
    want = expected_markers(capture_path, made["import_frame"])
    if [tuple(m) for m in markers] != want:
        problems.append("%s: the import marks %s; the play's events are %s"
                        % (name, markers, want))

    # Each shot's camera bound at its first frame, and no shot too short.
    for camera, first, last in made["shots"]:
        if made["cameras"][camera]["marker_frames"] != [first]:
            problems.append("%s: camera %s shows from frame %d, bound at %s"
                            % (name, camera, first, made["cameras"][camera]["marker_frames"]))
        if len(made["shots"]) > 1 and (last - first + 1) / FPS < made["min_length"] - 1e-9:
            problems.append("%s: %s lasts %d frames, less than %g s"
                            % (name, camera, last - first + 1, made["min_length"]))

    check = run([args.check, "--strict", "--scale", "100", shot], "flycue-check") \
        if args.check else ""
    with open(shot, encoding="utf-8") as stream:
        keys = json.load(stream)
    duration = keys[-1]["time"]
    trace = os.path.join(work, name + ".trace.csv")
    points = os.path.join(work, name + ".points.csv")
    sheet = os.path.join(work, name + ".view.svg")
    lines = ["flycue_load shot.json", "flycue_start_time %r" % start, "flycue_activate",
             "replay_start 0", "replay_play %g" % (start + duration + 0.5)]
    host(args, data, FPS, lines, ["--trace", trace, "--view-points", points, "--view", sheet,
                                  "--view-every", str(every)])
    rows = end_to_end.read_trace(trace)
    balls = read_points(points)
    shown = shown_indices(rows, keys, start, problems, name)

    paths = {("ball" if p.actor == "ball" else p.player): p
             for p in paths_of_capture(read_capture(capture_path))}
    # Which camera shows key i: key i is the export's frame first + i.
    first_frame = made["shots"][0][1]
    camera_of = {}
    for camera, first, last in made["shots"]:
        for frame in range(first, last + 1):
            camera_of[frame - first_frame] = camera
    offs = {}
    nearest = math.inf
    worst_agreement = 0.0
    camera_places = {}
    sizes = []
    # The plug-in holds the last key a little past its moment (0.05 s): the
    # frames after the shot's last moment are past its end, where the subject
    # may have left (the ball exploded, the cars gone for the next kickoff).
    end = start + keys[-1]["time"] + 0.5 / FPS
    past_end = 0
    for row, index in zip(rows, shown):
        if index is None or not row["camera_set"]:
            continue
        if row["clock"] > end + 1e-6:
            past_end += 1
            continue
        camera = camera_of[index]
        info = made["cameras"][camera]
        subject = info["subject"]
        place = paths[subject].at(row["clock"])
        where = "%s: frame %d (%s, %s)" % (name, row["frame"], camera, subject)
        if place is None:
            problems.append("%s: the subject is off the field" % where)
            continue
        seen = project(row["location"], row["rotator"], row["fov"], place)
        if seen is None or not (0.0 <= seen[0] <= 1.0 and 0.0 <= seen[1] <= 1.0):
            problems.append("%s: the subject is not on screen (%s)" % (where, seen))
            continue
        if subject == "ball":
            host_ball = balls.get(row["frame"])
            if host_ball is None:
                problems.append("%s: the host's view shows no ball" % where)
            else:
                worst_agreement = max(worst_agreement, math.hypot(
                    host_ball[0] - seen[0], (host_ball[1] - seen[1]) / ASPECT) * WIDTH_PIXELS)
        offs.setdefault(info["template"], []).append(off_centre(seen[0], seen[1]))
        distance = math.dist(row["location"], place)
        nearest = min(nearest, distance)
        if distance < NEAREST:
            problems.append("%s: the camera is %.1f units from its subject" % (where, distance))
        if row["location"][2] < 0.0:
            problems.append("%s: the camera is below the floor" % where)
        camera_places.setdefault(info["template"], []).append((row["location"], place))
        if info["template"] == "broadcast side view":
            half = math.tan(math.radians(row["fov"]) / 2.0)
            sizes.append(math.tan(math.asin(BALL_RADIUS / distance)) / half)
    if worst_agreement > PROJECTION_AGREES:
        problems.append("%s: this test's projection of the ball is %.3f px from the "
                        "host's" % (name, worst_agreement))

    figures = []
    for template, values in sorted(offs.items()):
        median_most, most = AIMED[template]
        median = statistics.median(values)
        figures.append("%s: %d frames, median %.3f px, most %.2f px"
                       % (template, len(values), median, max(values)))
        if median > median_most or max(values) > most:
            problems.append("%s: %s: the subject is a median %.3f px (held: %.1f) and at "
                            "most %.2f px (held: %.1f) from the centre"
                            % (name, template, median, median_most, max(values), most))
    if "follow the ball" in camera_places:
        run_of = camera_places["follow the ball"]
        camera_peak = peak_change([c for c, _ in run_of])
        ball_peak = peak_change([b for _, b in run_of])
        figures.append("follow camera's sharpest change %.0f u/s^2, the ball's %.0f"
                       % (camera_peak, ball_peak))
        if camera_peak > SMOOTHER * ball_peak:
            problems.append("%s: the follow camera changes speed at %.0f u/s^2, more than "
                            "%g of the ball's %.0f" % (name, camera_peak, SMOOTHER, ball_peak))
    if sizes:
        low, high = min(sizes) / made["ball_size"], max(sizes) / made["ball_size"]
        figures.append("ball %.1f%% to %.1f%% of the chosen size" % (100 * low, 100 * high))
        if low < 1.0 - BALL_SIZE_HELD or high > 1.0 + BALL_SIZE_HELD:
            problems.append("%s: the ball takes %.1f%% to %.1f%% of its chosen size"
                            % (name, 100 * low, 100 * high))
    figures.append("nearest %.0f units; %d frames past the end" % (nearest, past_end))

    repeated, skipped, uneven, steps = judder.count(shown, FPS, FPS, len(keys))
    if skipped or uneven:
        problems.append("%s: at %d fps %d keys skipped, %d held unevenly of %d steps"
                        % (name, FPS, skipped, uneven, steps))
    fast = os.path.join(work, name + ".144.csv")
    host(args, data, 144, lines, ["--trace", fast])
    fast_rows = end_to_end.read_trace(fast)
    fast_shown = shown_indices(fast_rows, keys, start, problems, name + " at 144 fps")
    _, skipped144, uneven144, steps144 = judder.count(fast_shown, FPS, 144, len(keys))
    if skipped144 or uneven144:
        problems.append("%s: at 144 fps %d keys skipped, %d held other than 2 or 3 frames "
                        "of %d steps" % (name, skipped144, uneven144, steps144))
    figures.append("judder: 0 of %d steps at 60 fps, %d of %d at 144"
                   % (steps, skipped144 + uneven144, steps144))
    if args.sheets:
        os.makedirs(args.sheets, exist_ok=True)
        run(["rsvg-convert", "-b", "white", "-w", "800", "-o",
             os.path.join(args.sheets, "shot-%s.png" % name), sheet], "rsvg-convert")
    if args.check and "no warnings" not in check:
        problems.append("%s: flycue-check: %s" % (name, check.strip()))
    return problems, "start %s; %s" % (start_found.group(1), "; ".join(figures))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"))
    parser.add_argument("--host", required=True)
    parser.add_argument("--check", help="flycue-check (default: beside the host)")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--sheets", help="render each camera-view sheet into this folder")
    parser.add_argument("--case", action="append", help="run only this case (repeatable)")
    args = parser.parse_args(argv)
    if not args.blender:
        print("shots_end_to_end: no blender on PATH; pass --blender", file=sys.stderr)
        return 2
    if args.check is None:
        beside = os.path.join(os.path.dirname(args.host), "flycue-check")
        args.check = beside if os.path.exists(beside) else None
    work = args.keep or tempfile.mkdtemp(prefix="flycue-shots-")
    os.makedirs(os.path.join(work, "capture", "flycue"), exist_ok=True)
    failed = False
    try:
        said = host(args, os.path.join(work, "capture"), FPS, [
            "replay_start 0", "flycue_capture_start play.json",
            "replay_play %g" % CAPTURE_TO, "flycue_capture_stop"])
        if "Captured " not in said:
            raise RuntimeError("the capture said: %s" % said.strip())
        capture_path = os.path.join(work, "capture", "flycue", "play.json")
        cases = [case for case in CASES if not args.case or case[0] in args.case]
        # Every template's Blender script in one Blender session.
        batch = Batch()
        jobs = [plan_case(batch, case, work, capture_path) for case in cases]
        batch.run(args.blender, work)
        for case, job in zip(cases, jobs):
            try:
                problems, summary = run_case(args, case, work, capture_path, batch, job)
            except RuntimeError as error:
                problems, summary = ["%s: %s" % (case[0], error)], None
            for problem in problems[:12]:
                print("shots_end_to_end: FAIL: %s" % problem)
            if len(problems) > 12:
                print("shots_end_to_end: FAIL: %s: ... %d more" % (case[0], len(problems) - 12))
            if problems:
                failed = True
            else:
                print("ok: %s (%s): %s" % (case[0], case[3], summary))
    except RuntimeError as error:
        print("shots_end_to_end: FAIL: %s" % error)
        failed = True
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("shots_end_to_end: %s" % ("failures" if failed else "all passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
