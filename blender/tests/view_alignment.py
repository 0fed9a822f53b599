"""Prove that the host's camera view and Blender's camera agree, in pixels.

    python3 blender/tests/view_alignment.py --blender PATH --host PATH [--keep DIR]

For the exporter's test scenes (make_scenes.py) and a few more
(view_scenes.py): export the shot with the add-on, add the arena guide with
the add-on's operator and project its vertices through Blender's camera
(view_reference.py), then play the file through flycue-host, one rendered
frame in the middle of each key, with --view-points and the game window's
shape, and compare. Every vertex in front of the camera and inside the game
window on either side must lie within 0.5 pixel of the other side's place
for it, on a window 1920 pixels along its longer side (1920x1080 at 16:9),
beyond what the rounding of the camera's rotation explains. What is
compared thus runs through the exporter, its fit of Blender's frame to the
game's window, the file, the plug-in's pose conversion, the camera pose the
host recorded and the host's perspective, against Blender's own projection.

Blender's frame and the game's window: Blender's projection gives a vertex's
place in Blender's frame; with the frame's half angles that is a direction,
and the fit the shot was exported with says which of Blender's angles the
game window keeps (width: the horizontal one; height: the vertical one at
the game's aspect; crop: whichever makes the window cover the whole frame).
That direction's place in the game window is Blender's answer.

The rotation's rounding: the game takes whole rotator units (1/65536 turn),
and the plug-in's single-precision conversion truncates pitch and yaw toward
zero and can leave a few units of roll on a level camera. At a long lens
that alone moves a vertex by more than half a pixel (0.7 px at 70 mm). So
for each frame the key's exact orientation (its quaternion, mirrored, in
double) and the rotator the host recorded (--trace) both project the vertex,
with the recorded location and field of view; their distance is the
rounding's share, allowed on top of the 0.5 pixel. The rotator must stay
within a few units of the exact orientation, so a wrong sign or mirror
cannot hide in that allowance.

The exports, the projections and the extra scenes are made in one Blender
session (batch.py), each job with the words of its own command line:
run_tests.py checks that a command-line export writes the batch's file.

Exit status 0 when every case agrees.
"""

import argparse
import bisect
import csv
import json
import math
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ARENA = os.path.join(os.path.dirname(HERE), "flycue", "io", "arena.json")
sys.path.insert(0, HERE)
from batch_jobs import Batch  # noqa: E402
from end_to_end import ROTATOR_TURN, f32, read_trace, rotator_axes, run  # noqa: E402

TOLERANCE = 0.5  # pixels
WINDOW = 1920  # pixels along the game window's longer side
SCALE = 100.0
# The most the rotator may turn away from the key's exact orientation:
# truncation of pitch and yaw and the roll a level camera can pick up.
ROUNDING_LIMIT = 10.0  # rotator units

# name, scene, game aspect (the host's --aspect and the exporter's
# --game-aspect), fit, what the case guards
CASES = [
    ("orbit", "orbit", "16:9", "width", "exporter scene: Track To orbit, 28 mm"),
    ("roll", "roll", "16:9", "width",
     "exporter scene: a full roll, upside down half the time, 24 fps sampled at 60"),
    ("parented", "parented", "16:9", "width", "exporter scene: moving parent, animated lens"),
    ("portrait", "portrait", "1296:1920", "width",
     "exporter scene: portrait frame with 1.2:1 pixels, vertical sensor fit, in a game "
     "window of the render's shape"),
    ("portrait-width", "portrait", "16:9", "width",
     "the portrait frame in a 16:9 window, Blender's horizontal angle kept"),
    ("portrait-height", "portrait", "16:9", "height",
     "the portrait frame in a 16:9 window, Blender's vertical angle kept"),
    ("portrait-crop", "portrait", "16:9", "crop",
     "the portrait frame in a 16:9 window that covers all of it"),
    ("low", "low", "16:9", "width",
     "half a metre over the floor, vertices near the near plane"),
    ("ceiling", "ceiling", "16:9", "width",
     "near a corner, looking up at the ceiling at 50 to 60 degrees"),
    ("rolled", "rolled", "16:9", "width", "rolled a quarter turn and more about the view axis"),
    ("wide", "wide", "16:9", "width", "12 mm lens, 113 degrees across"),
    ("narrow", "narrow", "16:9", "width", "70 mm lens, 29 degrees across"),
]


def aspect_ratio(text):
    width, height = text.split(":")
    return float(width) / float(height)


def window_size(aspect):
    return (WINDOW, WINDOW / aspect) if aspect >= 1 else (WINDOW * aspect, WINDOW)


def game_half_tangents(blender_h, blender_v, aspect, fit):
    """The game window's half tangents for Blender's, by the fit."""
    if fit == "width":
        h = blender_h
    elif fit == "height":
        h = blender_v * aspect
    else:
        h = max(blender_h, blender_v * aspect)
    return h, h / aspect


def host_points(path):
    frames = {}
    with open(path, newline="", encoding="utf-8") as stream:
        for row in csv.DictReader(stream):
            frame = frames.setdefault(int(row["frame"]), {
                "time": f32(float(row["animation_time"])), "points": {}})
            if not row["vertex"].isdigit():
                continue  # the ball's centre, not a vertex of the arena
            frame["points"][int(row["vertex"])] = (
                float(row["x"]), float(row["y"]), float(row["depth"]))
    return frames


def _quat_rotate(q, v):
    w, x, y, z = q
    tx, ty, tz = 2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + y * tz - z * ty, v[1] + w * ty + z * tx - x * tz,
            v[2] + w * tz + x * ty - y * tx)


def exact_axes(key):
    """The game camera's forward, right and up axes for a key, in double:
    Blender's camera looks along its -Z with +Y up and +X right; the game's
    X is Blender's mirrored."""
    q = key["rotation"]
    length = math.sqrt(sum(c * c for c in q))
    q = [c / length for c in q]
    return tuple((-a[0], a[1], a[2]) for a in (_quat_rotate(q, (0.0, 0.0, -1.0)),
                                                _quat_rotate(q, (1.0, 0.0, 0.0)),
                                                _quat_rotate(q, (0.0, 1.0, 0.0))))


def turn_between(a, b):
    """The angle between two orientations given as axes, in rotator units."""
    trace = sum(sum(x * y for x, y in zip(a[i], b[i])) for i in range(3))
    return math.acos(max(-1.0, min(1.0, (trace - 1.0) / 2.0))) * ROTATOR_TURN / (2 * math.pi)


def project(point, location, axes, tan_x, tan_y):
    forward, right, up = axes
    d = [p - c for p, c in zip(point, location)]
    depth = sum(a * b for a, b in zip(d, forward))
    return (0.5 + 0.5 * sum(a * b for a, b in zip(d, right)) / (depth * tan_x),
            0.5 - 0.5 * sum(a * b for a, b in zip(d, up)) / (depth * tan_y))


def play(host, data_dir, file_name, key_times, aspect, points):
    """One rendered frame halfway through each key, so that which key the
    plug-in shows does not hang on a rounding of the clock."""
    lines = ["flycue_load " + file_name, "flycue_scale %r" % SCALE,
             "flycue_rotation 0 0 0", "flycue_start_time 0", "flycue_activate",
             "replay_start 0", "replay_pause"]
    for k, time in enumerate(key_times):
        step = (key_times[k + 1] - time if k + 1 < len(key_times)
                else time - key_times[k - 1])
        lines += ["replay_seek %r" % max(0.0, time + step / 2), "render 1"]
    script = points + ".txt"
    with open(script, "w", encoding="utf-8") as stream:
        stream.write("\n".join(lines) + "\n")
    # The replay's own clock ticks finely enough to land inside every key.
    return run([host, "--data-dir", data_dir, "--replay-hz", "1000", "--aspect", aspect,
                "--view-points", points, "--trace", points + ".trace.csv", script],
               "flycue-host playing " + file_name)


def compare(name, keys, reference, frames, trace, arena, aspect, fit):
    key_times = [f32(key["time"]) for key in keys]
    width, height = window_size(aspect)
    blender_h, blender_v = reference["half_tangents"]
    game_h, game_v = game_half_tangents(blender_h, blender_v, aspect, fit)
    clip = reference["clip_start"] * SCALE
    problems = []
    worst = 0.0
    worst_beyond = 0.0
    compared = 0
    shown = set()
    for frame_number, frame in sorted(frames.items()):
        k = bisect.bisect_right(key_times, frame["time"]) - 1
        if k < 0:
            problems.append("%s: host frame %d at %.4f s shows no key"
                            % (name, frame_number, frame["time"]))
            continue
        shown.add(k)
        row = trace[frame_number]
        rotator = rotator_axes(*row["rotator"])
        exact = exact_axes(keys[k])
        turned = turn_between(rotator, exact)
        if turned > ROUNDING_LIMIT:
            problems.append("%s: key %d: the camera's rotation (%d, %d, %d) is %.1f units "
                            "away from the key's orientation, more than rounding"
                            % ((name, k) + row["rotator"] + (turned,)))
        location = row["location"]
        tan_x = math.tan(math.radians(row["fov"]) / 2)
        tan_y = tan_x / aspect
        for vertex, (bx, by, bdepth) in enumerate(reference["frames"][k]):
            # Blender's place in its frame, as a direction, placed in the
            # game's window; Blender's y runs up from the bottom, the host's
            # down from the top.
            gx = 0.5 + (bx - 0.5) * blender_h / game_h
            gy = 0.5 - (by - 0.5) * blender_v / game_v
            in_blender = bdepth * SCALE > clip and 0 <= gx <= 1 and 0 <= gy <= 1
            host = frame["points"].get(vertex)
            in_host = host is not None and 0 <= host[0] <= 1 and 0 <= host[1] <= 1
            if not in_blender and not in_host:
                continue
            if host is None or bdepth * SCALE <= clip:
                problems.append("%s: key %d vertex %d is in front of the camera on "
                                "one side only (Blender depth %.3f m, host %s)"
                                % (name, k, vertex, bdepth,
                                   "none" if host is None else "%.1f" % host[2]))
                continue
            error = math.hypot((host[0] - gx) * width, (host[1] - gy) * height)
            a = project(arena[vertex], location, rotator, tan_x, tan_y)
            b = project(arena[vertex], location, exact, tan_x, tan_y)
            rounding = math.hypot((a[0] - b[0]) * width, (a[1] - b[1]) * height)
            compared += 1
            worst = max(worst, error)
            worst_beyond = max(worst_beyond, error - rounding)
            if error > TOLERANCE + rounding:
                problems.append("%s: key %d vertex %d lies %.2f px apart, %.2f px of it "
                                "the rotation's rounding (Blender %.1f, %.1f; host %.1f, %.1f)"
                                % (name, k, vertex, error, rounding, gx * width, gy * height,
                                   host[0] * width, host[1] * height))
    missing = sorted(set(range(len(key_times))) - shown)
    if missing:
        problems.append("%s: %d keys were never shown (first: %d)"
                        % (name, len(missing), missing[0]))
    if compared == 0:
        problems.append("%s: no vertex was in view on either side" % name)
    return problems, (worst, max(worst_beyond, 0.0)), compared


def case_paths(case, scenes, work):
    """The case's scene, its export (in the host's data folder) and the
    scene's projection, which the cases on one scene share."""
    name, scene = case[0], case[1]
    return (os.path.join(scenes, scene + ".blend"),
            os.path.join(work, "data", "flycue", name + ".json"),
            os.path.join(work, scene + ".view.json"))


def plan_case(batch, case, scenes, work, projections):
    """The case's jobs in the batch: (export, the scene's projection);
    projections holds the job of each scene's projection so far."""
    _, scene, game_aspect, fit, _ = case
    blend, exported, reference_path = case_paths(case, scenes, work)
    export = batch.add(blend, "export", ["--output", exported,
                                         "--game-aspect", game_aspect, "--fit", fit])
    if scene not in projections:
        projections[scene] = batch.add(blend, "view", ["--out", reference_path,
                                                       "--scale", repr(SCALE)])
    return export, projections[scene]


def run_case(args, case, scenes, work, batch, jobs):
    name, scene, game_aspect, fit, _ = case
    _, exported, reference_path = case_paths(case, scenes, work)
    data_dir = os.path.join(work, "data")
    file_name = name + ".json"
    export, projection = jobs
    batch.succeeded(export, "export of " + name)
    batch.succeeded(projection, "Blender's projection of " + scene)
    with open(exported, encoding="utf-8") as stream:
        keys = json.load(stream)
    key_times = [f32(key["time"]) for key in keys]
    with open(reference_path, encoding="utf-8") as stream:
        reference = json.load(stream)
    if len(reference["frames"]) != len(key_times):
        return ["%s: %d keys exported but %d moments projected"
                % (name, len(key_times), len(reference["frames"]))], (0.0, 0.0), 0
    points = os.path.join(work, name + ".points.csv")
    play(args.host, data_dir, file_name, key_times, game_aspect, points)
    trace = {row["frame"]: row for row in read_trace(points + ".trace.csv")}
    with open(ARENA, encoding="utf-8") as stream:
        arena = json.load(stream)["vertices"]
    return compare(name, keys, reference, host_points(points), trace, arena,
                   aspect_ratio(game_aspect), fit)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"),
                        help="Blender executable (default: from PATH)")
    parser.add_argument("--host", required=True,
                        help="the flycue-host program (the module beside it is loaded)")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--scenes", help="the test scenes make_scenes.py already "
                        "wrote in this folder, by the same Blender (default: made here)")
    args = parser.parse_args(argv)
    if not args.blender:
        print("view_alignment: no blender on PATH; pass --blender", file=sys.stderr)
        return 2

    work = args.keep or tempfile.mkdtemp(prefix="flycue-view-")
    failed = 0
    try:
        os.makedirs(os.path.join(work, "data", "flycue"), exist_ok=True)
        scenes = os.path.join(work, "scenes")
        builders = ("scenes", "view-scenes")
        if args.scenes:
            # The shared scenes beside this check's own, in one folder.
            os.makedirs(scenes, exist_ok=True)
            for name in os.listdir(args.scenes):
                os.symlink(os.path.join(os.path.abspath(args.scenes), name),
                           os.path.join(scenes, name))
            builders = ("view-scenes",)
        batch = Batch()
        for builder in builders:
            batch.add(None, builder, ["--out", scenes])
        projections = {}
        jobs = [plan_case(batch, case, scenes, work, projections) for case in CASES]
        try:
            batch.run(args.blender, work)
            for index, builder in enumerate(builders):
                batch.succeeded(index, builder.replace("-", "_") + ".py")
        except RuntimeError as error:
            print("FAIL: %s" % error)
            return 1
        for case, case_jobs in zip(CASES, jobs):
            name, what = case[0], case[4]
            try:
                problems, worst, compared = run_case(args, case, scenes, work, batch,
                                                     case_jobs)
            except RuntimeError as error:
                problems, worst, compared = ["%s: %s" % (name, error)], (0.0, 0.0), 0
            if problems:
                failed += 1
                for text in problems[:10]:
                    print("FAIL: %s" % text)
                if len(problems) > 10:
                    print("FAIL: %s: ... %d more" % (name, len(problems) - 10))
                print("FAIL: %s (%s): worst %.3f px, %.3f px beyond the rotation's "
                      "rounding, over %d vertices" % (name, what, worst[0], worst[1], compared))
            else:
                print("ok: %s (%s): %d vertices, worst %.3f px, %.3f px beyond the "
                      "rotation's rounding" % (name, what, compared, worst[0], worst[1]))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("view_alignment: %d of %d cases do not line up" % (failed, len(CASES)))
        return 1
    print("view_alignment: all %d cases line up within %.1f px" % (len(CASES), TOLERANCE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
