"""Play Blender-made shots through the plug-in and compare with Blender.

    python3 blender/tests/end_to_end.py --blender PATH --host PATH [--keep DIR]

Builds the test scenes in Blender (make_scenes.py), exports each with the
add-on, records Blender's own view of the camera at the same moments
(dump_reference.py), all in one Blender session (batch.py) but the first
shot's export, which runs as a user runs it (blender -b SCENE --python
flycue_export.py -- ...) in a process of its own, then plays the file through flycue-host at scale 100
and rotation 0 in a simulated replay and reads the trace it writes. For
every rendered frame the plug-in's smoothed replay clock is worked out again
here, in the same 32-bit float steps, to know which key it had to show; the
frame must then carry that key as Blender saw it:

    location  Blender's with X mirrored, times 100 (float rounding only)
    forward   the game camera's forward axis, from the rotator, is Blender's
              view direction mirrored, within 0.1 degree
    up        likewise Blender's up direction, mirrored
    fov       the horizontal field of view in degrees, within 1e-4

The direction checks are left out for views within a degree of straight up
or down, where the rotator's yaw and roll say little. And a file whose keys
are centred on their moments must show, at every frame, the key whose
moment is nearest the replay clock, up to the range's end. Exit status 0
when everything matches.
"""

import argparse
import csv
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORTER = os.path.join(os.path.dirname(HERE), "flycue_export.py")
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from flycue.io.game import to_float32 as f32  # noqa: E402
from batch_jobs import Batch  # noqa: E402

SCALE = 100.0
LOCATION_ULPS = 4  # one rounding of the scaled value, with room to spare
ANGLE_TOLERANCE = 0.1  # degrees
FOV_TOLERANCE = 1e-4  # degrees
NEAR_VERTICAL = 1.0  # degrees from straight up or down
# The last key stays on screen this long past its time (the plug-in's rule).
HOLD_AFTER_LAST = 0.05
ROTATOR_TURN = 65536

# name, scene, export options, render fps, replay Hz, what the case guards.
# Rendering at least twice the key rate gives every key a frame, the first
# one too: the first rendered frame already runs the clock one frame on.
CASES = [
    ("orbit", "orbit", [], 120, 30,
     "Track To keeps the horizon level; the replay clock steps every fourth "
     "frame, the smoothing fills in between"),
    ("roll", "roll", ["--game-fps", "24"], 48, 24,
     "keyed quaternion with a full roll, upside down half the time; one key "
     "per 24 fps frame, held for two frames each"),
    ("roll-game", "roll", [], 120, 30,
     "the same 24 fps shot as the add-on exports it by default: 60 keys a "
     "second between Blender's frames"),
    ("roll-60", "roll", ["--rate", "60"], 120, 60,
     "the same shot sampled between Blender's frames at 60 keys per second"),
    ("parented", "parented", [], 120, 120,
     "camera on a moving, turning, scaled empty; the replay clock steps on "
     "every frame"),
    ("portrait", "portrait", [], 180, 30,
     "vertical sensor fit, portrait frame with non-square pixels; three "
     "frames per key"),
    ("markers", "markers", [], 120, 30,
     "CamA and CamB cut by markers at frame 121 of a 24 fps scene saved on "
     "CamB; every frame must show the camera Blender renders there"),
    ("negative", "negative", ["--frame-start", "-30", "--frame-end", "16"],
     120, 30, "three cameras cut by markers at frames -30, -5 and 0, where "
     "Blender's own switching is a frame early between frames"),
    ("keycut", "keycut-24", [], 120, 30,
     "a cut made by keys at frame 49 of a 24 fps scene: the frames between "
     "show the pose before it, as Blender renders them"),
    ("end-23.976", "end-23.976", [], 240, 30,
     "the range ends an eighth of a key interval past the 60 keys' grid: "
     "the frames up to halfway there still show the key before"),
    ("end-59.94", "end-59.94", [], 240, 60,
     "the range ends a tenth of a key interval past the grid"),
]

# Cuts the file must hold: for a case, the (frame, camera) at which each
# camera's run of keys begins, as Blender's markers switch them.
CUTS = {"markers": [(1, "CamA"), (121, "CamB")],
        "negative": [(-30, "CamA"), (-5, "CamB"), (0, "CamC")]}

# How far the replay clock may be nearer another key's moment than the shown
# key's: the clock's float32 rounding.
NEAREST_TOLERANCE = 1e-6


# ---------------------------------------------------------------------------
# 32-bit float arithmetic. A double sum, difference or product of two floats
# rounded once to float equals the float operation (double carries more than
# twice float's digits), so each step is done in double and rounded here.


def f32_text(value):
    """The shortest text that reads back as the same float, as the trace
    writes it."""
    value = f32(value)
    for digits in range(1, 10):
        text = "%.*g" % (digits, value)
        if f32(float(text)) == value:
            return text
    return repr(value)


def ulp32(value):
    """Distance from |value|, as a float, to the next float away from zero."""
    magnitude = abs(f32(value))
    bits = struct.unpack("<I", struct.pack("<f", magnitude))[0]
    return struct.unpack("<f", struct.pack("<I", bits + 1))[0] - magnitude


# ---------------------------------------------------------------------------
# The game's rotator as axes. Pitch turns forward (+X) up toward +Z, yaw
# turns it toward +Y, roll tilts the right axis (+Y) down toward -Z; the
# camera looks along forward with up along +Z when the rotator is zero.


def rotator_axes(pitch, yaw, roll):
    """Forward, right and up axes of a rotator given in 65536ths of a turn."""
    p, y, r = (2.0 * math.pi * u / ROTATOR_TURN for u in (pitch, yaw, roll))
    sp, cp = math.sin(p), math.cos(p)
    sy, cy = math.sin(y), math.cos(y)
    sr, cr = math.sin(r), math.cos(r)
    forward = (cp * cy, cp * sy, sp)
    right = (sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp)
    up = (-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp)
    return forward, right, up


def _quat_multiply(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def _quat_rotate(q, v):
    w, x, y, z = _quat_multiply(_quat_multiply(q, (0.0,) + tuple(v)),
                                (q[0], -q[1], -q[2], -q[3]))
    return (x, y, z)


def _rotator_axes_by_quaternion(pitch, yaw, roll):
    """The same axes by another route: the rotator as three turns.

    Yaw turns about +Z by the right-hand rule; pitch up is a right-hand turn
    about +Y by the negated angle (a positive right-hand turn about +Y takes
    +X down); roll is a right-hand turn about +X by the negated angle. Roll
    acts first, then pitch, then yaw.
    """
    def turn(axis, angle):
        s = math.sin(angle / 2.0)
        return (math.cos(angle / 2.0),) + tuple(s * c for c in axis)
    p, y, r = (2.0 * math.pi * u / ROTATOR_TURN for u in (pitch, yaw, roll))
    q = _quat_multiply(_quat_multiply(turn((0, 0, 1), y), turn((0, 1, 0), -p)),
                       turn((1, 0, 0), -r))
    return tuple(_quat_rotate(q, axis)
                 for axis in ((1, 0, 0), (0, 1, 0), (0, 0, 1)))


# Rotators whose axes follow from the conventions alone; each row guards one
# sign or one order of the turns in rotator_axes.
AXIS_CASES = [
    # (pitch, yaw, roll), forward, right, up, note
    ((0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), "zero rotator"),
    ((0, 16384, 0), (0, 1, 0), (-1, 0, 0), (0, 0, 1), "yaw turns to +Y"),
    ((0, 32768, 0), (-1, 0, 0), (0, -1, 0), (0, 0, 1), "half-turn yaw"),
    ((16384, 0, 0), (0, 0, 1), (0, 1, 0), (-1, 0, 0), "pitch turns up"),
    ((-16384, 0, 0), (0, 0, -1), (0, 1, 0), (1, 0, 0), "pitch down"),
    ((0, 0, 16384), (1, 0, 0), (0, 0, -1), (0, 1, 0), "roll tilts right down"),
    ((0, 0, 32768), (1, 0, 0), (0, -1, 0), (0, 0, -1), "upside down"),
    ((0, 16384, 16384), (0, 1, 0), (0, 0, -1), (-1, 0, 0),
     "roll about the turned forward axis"),
    ((8192, 16384, 0), (0, math.sqrt(0.5), math.sqrt(0.5)), (-1, 0, 0),
     (0, -math.sqrt(0.5), math.sqrt(0.5)), "pitch after yaw"),
]


def check_rotator_axes():
    """Problems with rotator_axes, which every later check relies on."""
    problems = []

    def close(a, b):
        return all(abs(x - y) < 1e-12 for x, y in zip(a, b))
    for rotator, *expected, note in AXIS_CASES:
        got = rotator_axes(*rotator)
        for name, g, e in zip(("forward", "right", "up"), got, expected):
            if not close(g, e):
                problems.append("rotator %s (%s): %s is %s, expected %s"
                                % (rotator, note, name, _vec(g), _vec(e)))
    # Both routes agree on arbitrary rotators, also outside the usual
    # ranges, and up stays forward x right as for the zero rotator.
    for rotator in ((1000, -7000, 23000), (-15000, 40000, -60000),
                    (70000, 123, 32768), (5461, 10923, -16384)):
        matrix = rotator_axes(*rotator)
        turned = _rotator_axes_by_quaternion(*rotator)
        if not all(close(a, b) for a, b in zip(matrix, turned)):
            problems.append("rotator %s: axes %s disagree with the turns %s"
                            % (rotator, matrix, turned))
        if not close(_cross(matrix[0], matrix[1]), matrix[2]):
            problems.append("rotator %s: up is not forward x right"
                            % (rotator,))
    return problems


# ---------------------------------------------------------------------------
# Small vector helpers


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _angle_degrees(a, b):
    """Angle between two directions, accurate for small angles too."""
    return math.degrees(math.atan2(math.sqrt(_dot(_cross(a, b), _cross(a, b))),
                                   _dot(a, b)))


def _mirror(v):
    return (-v[0], v[1], v[2])


def _vec(v):
    return "(%s)" % ", ".join("%.6g" % c for c in v)


# ---------------------------------------------------------------------------
# The plug-in's frame: which key it shows


def shown_keys(rows, key_times, start_time=0.0):
    """For each trace row, the index of the key the plug-in must show, or None.

    Repeats the plug-in's per-frame steps in 32-bit floats: the replay time
    re-anchors the clock whenever it changes, the clock is the server's
    seconds plus the anchored replay time minus the anchored seconds
    (summed left to right), then the latest key at or before the clock, as
    long as the clock is not negative and not past the last key's hold.
    Yields (row, t, index).
    """
    anchor_seconds = 0.0
    anchor_replay = 0.0
    last_time = max(key_times)
    for row in rows:
        if not row["in_replay"]:
            yield row, None, None
            continue
        seconds = row["seconds_elapsed"]
        replay = row["replay_time"]
        if replay != anchor_replay:
            anchor_seconds = seconds
            anchor_replay = replay
        clock = f32(f32(seconds + anchor_replay) - anchor_seconds)
        t = f32(clock - start_time)
        if t < 0.0 or t > last_time + HOLD_AFTER_LAST:
            yield row, t, None
            continue
        index = None
        for i, time in enumerate(key_times):
            if time <= t and (index is None or time > key_times[index]):
                index = i
        yield row, t, index


def read_trace(path):
    """The trace's rows; its numbers are floats written as shortest text,
    so each is rounded back to float after reading."""
    rows = []
    with open(path, newline="", encoding="utf-8") as stream:
        for record in csv.DictReader(stream):
            rows.append({
                "frame": int(record["frame"]),
                "seconds_elapsed": f32(float(record["seconds_elapsed"])),
                "replay_time": f32(float(record["replay_time"])),
                "in_replay": record["in_replay"] == "1",
                "camera_set": record["camera_set"] == "1",
                "location": tuple(f32(float(record[c])) for c in "xyz"),
                "rotator": tuple(int(record[c])
                                 for c in ("pitch", "yaw", "roll")),
                "fov": f32(float(record["fov"])),
            })
    return rows


# ---------------------------------------------------------------------------
# Comparison


def compare(name, keys, reference, rows, render_fps, scene_fps):
    """Check every traced frame against Blender; return (problems, summary).

    keys are the exported keys (as read from the file), reference the keys
    dump_reference.py wrote for the same moments, rows the parsed trace,
    scene_fps the scene's frames per second. Keys centred on their moments
    (the first before 0) must put on screen, at every frame, the key whose
    moment is nearest the replay clock: the moments are the frames Blender
    reports for the keys, counted from the first.
    """
    problems = []
    if len(keys) != len(reference):
        return ["%s: the file has %d keys but Blender was sampled %d times"
                % (name, len(keys), len(reference))], None
    key_times = [f32(key["time"]) for key in keys]
    moments = [(ref["frame_current_final"]
                - reference[0]["frame_current_final"]) / scene_fps
               for ref in reference]
    centred = key_times[0] < 0.0
    worst = dict.fromkeys(("location", "forward", "up", "fov"), 0.0)
    shown = set()
    compared = 0
    near_vertical = 0
    upside_down = 0
    on_key_time = 0

    def problem(row, t, text):
        problems.append("%s: frame %d (replay clock %s s): %s"
                        % (name, row["frame"], f32_text(t), text))

    for row, t, index in shown_keys(rows, key_times):
        if index is None:
            if row["camera_set"]:
                problem(row, t, "the plug-in set the camera, but no key "
                        "belongs to this moment")
            continue
        if not row["camera_set"]:
            problem(row, t, "the camera was not set, but key %d (time %s s) "
                    "belongs to this moment"
                    % (index, f32_text(key_times[index])))
            continue
        shown.add(index)
        compared += 1
        ref = reference[index]
        if centred:
            distance = abs(t - moments[index])
            for other in (index - 1, index + 1):
                if (0 <= other < len(moments) and abs(t - moments[other])
                        < distance - NEAREST_TOLERANCE):
                    problem(row, t, "key %d (moment %.6f s) is on screen, "
                            "but key %d's moment %.6f s is nearer"
                            % (index, moments[index], other,
                               moments[other]))
        on_key_time += t == key_times[index]

        expected = _mirror([SCALE * c for c in ref["location"]])
        for axis, got, want in zip("XYZ", row["location"], expected):
            error = abs(got - want) / ulp32(want)
            worst["location"] = max(worst["location"], error)
            if error > LOCATION_ULPS:
                problem(row, t, "key %d: location %s is %s, Blender's "
                        "mirrored and scaled is %r (%.1f float steps off)"
                        % (index, axis, repr(got), want, error))

        forward, _, up = rotator_axes(*row["rotator"])
        view = _mirror(ref["view"])
        blender_up = _mirror(ref["up"])
        tilt = math.degrees(math.acos(min(1.0, abs(view[2]))))
        upside_down += blender_up[2] < 0.0
        if tilt < NEAR_VERTICAL:
            near_vertical += 1
        else:
            for kind, got, want in (("forward", forward, view),
                                    ("up", up, blender_up)):
                error = _angle_degrees(got, want)
                worst[kind] = max(worst[kind], error)
                if not error <= ANGLE_TOLERANCE:
                    problem(row, t, "key %d: the camera's %s axis %s from "
                            "rotator %s is %.4f degrees off Blender's "
                            "mirrored %s %s"
                            % (index, kind, _vec(got), row["rotator"], error,
                               "view direction" if kind == "forward"
                               else "up direction", _vec(want)))

        error = abs(row["fov"] - ref["fov_degrees"])
        worst["fov"] = max(worst["fov"], error)
        if not error <= FOV_TOLERANCE:
            problem(row, t, "key %d: field of view %s degrees, Blender's "
                    "horizontal angle is %r (%.2g off)"
                    % (index, repr(row["fov"]), ref["fov_degrees"], error))

    if compared == 0:
        problems.append("%s: the plug-in set the camera on none of the %d "
                        "frames" % (name, len(rows)))
    # A key whose time on screen is shorter than a frame may fall between
    # frames: the first key of a centred export is on screen only from 0 to
    # half a key interval, and the first frame is rendered a frame after 0.
    unseen = sorted(set(range(len(keys))) - shown)
    missing = [index for index in unseen
               if index + 1 >= len(keys) or key_times[index + 1]
               - max(key_times[index], 0.0) > 1.000001 / render_fps]
    brief = len(unseen) - len(missing)
    if missing:
        first = missing[0]
        problems.append("%s: %d keys never reached the camera (first: key %d "
                        "at %s s); the render and replay rates should give "
                        "every key a frame"
                        % (name, len(missing), first,
                           f32_text(key_times[first])))
    summary = ("%d frames compared (%d on a key's time, %d upside down, %d "
               "near vertical), %d of %d keys shown%s; worst: location %.1f "
               "float steps, forward %.4f deg, up %.4f deg, fov %.2g deg"
               % (compared, on_key_time, upside_down, near_vertical,
                  len(shown), len(keys),
                  " (%d on screen for less than a frame)" % brief
                  if brief else "", worst["location"], worst["forward"],
                  worst["up"], worst["fov"]))
    return problems, summary


# ---------------------------------------------------------------------------
# Running Blender and the host


def run(command, what):
    result = subprocess.run(command, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    if result.returncode != 0:
        tail = (result.stdout + result.stderr).strip().splitlines()[-12:]
        raise RuntimeError("%s failed (exit %d):\n    %s\n    %s"
                           % (what, result.returncode, " ".join(command),
                              "\n    ".join(tail)))
    return result


def blender(executable, args, what):
    return run([executable, "-b", "--factory-startup"] + args, what)


def play(host, data_dir, file_name, duration, render_fps, replay_hz, trace):
    lines = [
        "flycue_load " + file_name,
        "flycue_scale %g" % SCALE,
        "flycue_rotation 0 0 0",
        "flycue_start_time 0",
        "flycue_activate",
        "replay_start 0",
        "replay_play %r" % (duration + 0.1),
    ]
    command = [host, "--data-dir", data_dir, "--render-fps", str(render_fps),
               "--replay-hz", str(replay_hz), "--trace", trace]
    for line in lines:
        command += ["-e", line]
    return run(command, "flycue-host playing " + file_name)


def case_paths(case, scenes, work):
    """The case's scene, exported file (in the host's data folder),
    reference and trace."""
    name, scene = case[0], case[1]
    return (os.path.join(scenes, scene + ".blend"),
            os.path.join(work, "data", "flycue", name + ".json"),
            os.path.join(work, name + ".ref.json"),
            os.path.join(work, name + ".trace.csv"))


def plan_case(batch, case, scenes, work, by_command_line):
    """The case's jobs in the batch: (export or None, reference)."""
    options = case[2]
    blend, exported, reference_path, _ = case_paths(case, scenes, work)
    export = None if by_command_line else batch.add(
        blend, "export", ["--output", exported] + options)
    return export, batch.add(blend, "reference", ["--out", reference_path] + options)


def run_case(args, case, scenes, work, batch, jobs):
    name, scene, options, render_fps, replay_hz, _ = case
    blend, exported, reference_path, trace = case_paths(case, scenes, work)
    data_dir = os.path.join(work, "data")
    file_name = name + ".json"
    export, reference_job = jobs
    if export is None:
        blender(args.blender, [blend, "--python", EXPORTER, "--", "--output",
                               exported] + options, "export of " + name)
    else:
        batch.succeeded(export, "export of " + name)
    batch.succeeded(reference_job, "Blender reference of " + name)
    with open(exported, encoding="utf-8") as stream:
        keys = json.load(stream)
    with open(reference_path, encoding="utf-8") as stream:
        document = json.load(stream)
    reference = document["keys"]
    scene_fps = document["render_fps"] / document["fps_base"]

    if name in CUTS:
        runs = [(ref["frame"], ref["camera"]) for index, ref in
                enumerate(reference)
                if index == 0 or ref["camera"] != reference[index - 1]["camera"]]
        if runs != CUTS[name]:
            return ["%s: Blender's cameras run %s, expected %s"
                    % (name, runs, CUTS[name])], None
    duration = max(f32(key["time"]) for key in keys)
    result = play(args.host, data_dir, file_name, duration, render_fps,
                  replay_hz, trace)
    loaded = "Loaded %d frames" % len(keys)
    if loaded not in result.stdout.splitlines():
        said = "\n    ".join(result.stdout.splitlines())
        return ["%s: flycue_load did not report '%s'; the plug-in said:\n"
                "    %s" % (name, loaded, said)], None
    return compare(name, keys, reference, read_trace(trace), render_fps,
                   scene_fps)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"),
                        help="Blender executable (default: from PATH)")
    parser.add_argument("--host", required=True,
                        help="the flycue-host program (the module beside it "
                             "is loaded)")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--scenes", help="the test scenes make_scenes.py already "
                        "wrote in this folder, by the same Blender (default: made here)")
    args = parser.parse_args(argv)
    if not args.blender:
        print("end_to_end: no blender on PATH; pass --blender",
              file=sys.stderr)
        return 2

    problems = check_rotator_axes()
    if problems:
        for text in problems:
            print("FAIL: %s" % text)
        print("end_to_end: the rotator's axes are worked out wrongly; "
              "nothing else was compared")
        return 1
    print("ok: rotator axes follow the game's conventions (%d rotators)"
          % len(AXIS_CASES))

    work = args.keep or tempfile.mkdtemp(prefix="flycue-e2e-")
    failed = 0
    try:
        os.makedirs(os.path.join(work, "data", "flycue"), exist_ok=True)
        scenes = args.scenes or os.path.join(work, "scenes")
        batch = Batch()
        if not args.scenes:
            batch.add(None, "scenes", ["--out", scenes])
        # The first shot's export is a real command-line run; it needs the
        # scenes, so it runs after the batch.
        jobs = [plan_case(batch, case, scenes, work, index == 0)
                for index, case in enumerate(CASES)]
        try:
            batch.run(args.blender, work)
            if not args.scenes:
                batch.succeeded(0, "make_scenes.py")
        except RuntimeError as error:
            print("FAIL: %s" % error)
            return 1
        for case, case_jobs in zip(CASES, jobs):
            try:
                problems, summary = run_case(args, case, scenes, work, batch,
                                             case_jobs)
            except RuntimeError as error:
                problems, summary = ["%s: %s" % (case[0], error)], None
            if problems:
                failed += 1
                for text in problems[:10]:
                    print("FAIL: %s" % text)
                if len(problems) > 10:
                    print("FAIL: %s: ... %d more" % (case[0],
                                                     len(problems) - 10))
            else:
                print("ok: %s (%s; %d fps, replay %d Hz): %s"
                      % (case[0], case[5], case[3], case[4], summary))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("end_to_end: %d of %d shots do not match Blender"
              % (failed, len(CASES)))
        return 1
    print("end_to_end: all %d shots match Blender" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
