"""Count the keys a game frame repeats or skips, through flycue-host.

    python3 blender/tests/judder.py --blender PATH --host PATH [--keep DIR]

The same 10-second steady dolly (make_scenes.py, pan-FPS.blend) at 24,
29.97, 30, 60 and 120 scene frames per second is exported twice: as the
add-on does by default (keys centred on their frames, at least the game's
60 keys a second) and the old way (one key per frame, each at the start of
its frame). Each file is played through flycue-host at 60 and at 144
rendered frames per second, and the key each frame shows is read back from
the camera position in the host's trace (every key has its own place).

Counted over the frame steps inside the shot:
    repeated  the frame shows the key the frame before showed
    skipped   the frame passes over a key that no frame shows
    uneven    a key held for a number of frames other than the two nearest
              the render rate over the key rate, or (keys faster than
              frames) a step over a number of keys other than the two
              nearest the key rate over the render rate

With one key per frame at 24 fps a 60 fps game repeats keys in a 3:2
pattern that the eye sees as judder; at 60 fps each key's time falls on a
game frame's time and the float rounding decides which key shows. The
default export of every scene at or below the game's 60 fps (60 keys a
second) must be even at both render rates: no key skipped, and every hold
one of the two nearest counts. A 120 fps scene keeps one key per frame; its
counts are printed, not judged. Prints a table of the counts; exit status 0
when the default export is even wherever it must be.
"""

import argparse
import json
import math
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import end_to_end  # noqa: E402
from flycue.io.game import GAME_FPS  # noqa: E402

SCENE_RATES = (("24", "pan-24.blend"), ("29.97", "pan-29.97.blend"),
               ("30", "pan-30.blend"), ("60", "pan-60.blend"),
               ("120", "pan-120.blend"))
RENDER_RATES = (60, 144)
EXPORTS = (("default", []), ("old", ["--start-of-frame", "--game-fps", "1"]))
SCALE = end_to_end.SCALE


def shown_by_trace(rows, keys):
    """Index of the key each traced frame shows (None where the camera was
    not set), found from the camera's X alone: the dolly moves along X only,
    so the key nearest in X, mirrored and scaled, is the one shown."""
    xs = [-SCALE * key["location"][0] for key in keys]
    order = sorted(range(len(xs)), key=lambda i: xs[i])
    sorted_xs = [xs[i] for i in order]
    import bisect
    shown = []
    for row in rows:
        if not row["camera_set"]:
            shown.append(None)
            continue
        x = row["location"][0]
        at = bisect.bisect_left(sorted_xs, x)
        near = [i for i in (at - 1, at) if 0 <= i < len(order)]
        best = min(near, key=lambda i: abs(sorted_xs[i] - x))
        shown.append(order[best])
    return shown


def count(shown, key_rate, render_fps, key_count):
    """repeated, skipped, uneven, steps over the shot's inside: from the
    first frame that shows key 1 to the first that shows the last key but
    one. The ends are cut by the shot's edges: a centred first key shows
    from time 0 for half an interval, the last key is the range's end, off
    the rate's grid when the range is not a whole number of key intervals,
    and the plug-in holds it a little past its time."""
    indices = [index for index in shown if index is not None]
    first = next((i for i, index in enumerate(indices) if index >= 1), 0)
    last = next((i for i, index in enumerate(indices)
                 if index >= key_count - 2), len(indices) - 1)
    indices = indices[first:last + 1]
    steps = list(zip(indices, indices[1:]))
    repeated = sum(1 for a, b in steps if b == a)
    skipped = sum(1 for a, b in steps if b > a + 1)
    uneven = 0
    ratio = render_fps / key_rate
    if ratio >= 1.0 - 1e-9:
        allowed = {math.floor(ratio + 1e-9), math.ceil(ratio - 1e-9)}
        holds = []
        for index in indices:
            if holds and holds[-1][0] == index:
                holds[-1][1] += 1
            else:
                holds.append([index, 1])
        # A skipped key is a hold of no frames; the last hold is cut short.
        uneven = skipped + sum(1 for _, length in holds[:-1]
                               if length not in allowed)
    else:
        allowed = {math.floor(1.0 / ratio + 1e-9),
                   math.ceil(1.0 / ratio - 1e-9)}
        uneven = sum(1 for a, b in steps if b - a not in allowed)
    return repeated, skipped, uneven, len(steps)


def key_rate_of(keys):
    """Keys per second inside the shot (the last interval can be short)."""
    return 1.0 / (keys[2]["time"] - keys[1]["time"])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blender", default=shutil.which("blender"))
    parser.add_argument("--host", required=True)
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--scenes", help="the test scenes make_scenes.py already "
                        "wrote in this folder, by the same Blender (default: made here)")
    args = parser.parse_args(argv)
    if not args.blender:
        print("judder: no blender on PATH; pass --blender", file=sys.stderr)
        return 2
    work = args.keep or tempfile.mkdtemp(prefix="flycue-judder-")
    data = os.path.join(work, "data")
    os.makedirs(os.path.join(data, "flycue"), exist_ok=True)
    failed = []
    try:
        scenes = args.scenes or os.path.join(work, "scenes")
        if not args.scenes:
            end_to_end.blender(args.blender, [
                "--python", os.path.join(HERE, "make_scenes.py"), "--", "--out",
                scenes], "make_scenes.py")
        jobs = []
        for fps, blend in SCENE_RATES:
            for kind, options in EXPORTS:
                name = "pan-%s-%s.json" % (fps, kind)
                jobs.append({"blend": os.path.join(scenes, blend),
                             "script": "export", "setup": None,
                             "argv": ["--output", os.path.join(
                                 data, "flycue", name)] + options})
        jobs_path = os.path.join(work, "jobs.json")
        results_path = os.path.join(work, "results.json")
        with open(jobs_path, "w", encoding="utf-8") as stream:
            json.dump(jobs, stream)
        end_to_end.blender(args.blender, [
            "--python", os.path.join(HERE, "batch.py"), "--", jobs_path,
            results_path], "exports")
        with open(results_path, encoding="utf-8") as stream:
            for job, result in zip(jobs, json.load(stream)):
                if result["returncode"] != 0:
                    raise RuntimeError("export %s failed: %s"
                                       % (job["argv"], result["stderr"]))

        print("scene fps | export | keys/s | render fps | steps | repeated "
              "| skipped | uneven")
        for fps, _ in SCENE_RATES:
            for kind, _ in EXPORTS:
                name = "pan-%s-%s.json" % (fps, kind)
                with open(os.path.join(data, "flycue", name),
                          encoding="utf-8") as stream:
                    keys = json.load(stream)
                rate = key_rate_of(keys)
                duration = keys[-1]["time"]
                for render_fps in RENDER_RATES:
                    trace = os.path.join(work, "%s-%d.csv" % (name,
                                                              render_fps))
                    end_to_end.play(args.host, data, name, duration,
                                    render_fps, 30, trace)
                    rows = end_to_end.read_trace(trace)
                    shown = shown_by_trace(rows, keys)
                    expected = [index for _, _, index in end_to_end.shown_keys(
                        rows, [end_to_end.f32(k["time"]) for k in keys])]
                    if shown != expected:
                        first = next(i for i, (a, b) in enumerate(
                            zip(shown, expected)) if a != b)
                        failed.append("%s at %d fps: frame %d shows key %s, "
                                      "the plug-in's rule says %s"
                                      % (name, render_fps, first,
                                         shown[first], expected[first]))
                    repeated, skipped, uneven, steps = count(
                        shown, rate, render_fps, len(keys))
                    print("%9s | %-7s| %6.4g | %10d | %5d | %8d | %7d | %6d"
                          % (fps, kind, rate, render_fps, steps, repeated,
                             skipped, uneven))
                    # Keys at the game's rate must play evenly; a 120 fps
                    # scene keeps its own faster keys, which at 144 fps meet
                    # the plug-in clock's jitter of up to a frame.
                    if kind == "default" and rate <= GAME_FPS + 0.5 and (
                            uneven or skipped):
                        failed.append(
                            "%s at %d fps: %d uneven, %d skipped of %d steps"
                            % (name, render_fps, uneven, skipped, steps))
    except RuntimeError as error:
        failed.append(str(error))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    for text in failed:
        print("FAIL: %s" % text)
    if failed:
        return 1
    print("judder: the default export plays evenly wherever its keys come at "
          "the game's rate")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
