"""Compare an exported flycue file with Blender's reference for the same shot.

Plain Python 3, no Blender needed:

    python3 blender/tests/check_export.py EXPORT.json REF.json

EXPORT.json comes from flycue_export.py, REF.json from dump_reference.py run
with the same scene and options. Checked, key by key:

    - the file is a JSON array of objects with exactly time, location,
      rotation (4 numbers) and fov;
    - every number is written as the shortest decimal of a float32;
    - the times are the reference's moments, and those moments are the
      frames (or evenly spaced times: the rate asked for, or the game's
      frame rate for a slower scene) of the range at the scene's frame
      rate, as Blender reports the frame after moving there, each half a
      key interval early unless timed at the start of its frame (a last
      key off the rate's grid half its own shorter interval early);
    - the location is Blender's camera position;
    - the rotation is a unit quaternion that, applied to the camera's -Z and
      +Y axes, gives the view and up directions Blender reports;
    - fov (radians) is the game's horizontal angle for Blender's camera
      frame by the export's fit: Blender's horizontal angle (width), its
      vertical angle at the game's aspect (height), or the wider (crop).

Tolerances allow for float32 rounding only. Exit status 0 when everything
matches, 1 with a list of mismatches otherwise.
"""

import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir))
from flycue.io.game import to_float32 as _float32  # noqa: E402

# float32 keeps about 7 significant digits; a unit vector rotated by a
# rounded quaternion is good to a few 1e-7. These leave headroom without
# hiding a wrong axis, a missing parent or a misread sensor.
DIRECTION_TOLERANCE = 2e-5
LOCATION_TOLERANCE = 1e-6   # relative to the larger of |value| and 1
FOV_TOLERANCE_DEGREES = 1e-4
TIME_TOLERANCE = 1e-6

_NUMBER = re.compile(r"-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?")


def number_problems(text):
    """Numbers in text that are not the shortest decimal of their float32."""
    problems = []
    for token in _NUMBER.findall(text):
        value = _float32(float(token))
        digits = len(token.lstrip("-").split("e")[0].split("E")[0]
                     .replace(".", "").strip("0")) or 1
        shortest = None
        for precision in range(1, 10):
            if _float32(float("%.*g" % (precision, value))) == value:
                shortest = precision
                break
        if shortest is None or digits > max(shortest, 1):
            problems.append("number %s uses %d significant digits where %s "
                            "are enough for its float32"
                            % (token, digits, shortest))
    return problems


def rotate(q, v):
    """Rotate vector v by unit quaternion q = (w, x, y, z)."""
    w, x, y, z = q
    vx, vy, vz = v
    # t = 2 * (q.xyz x v); v' = v + w t + q.xyz x t
    tx = 2.0 * (y * vz - z * vy)
    ty = 2.0 * (z * vx - x * vz)
    tz = 2.0 * (x * vy - y * vx)
    return (vx + w * tx + (y * tz - z * ty),
            vy + w * ty + (z * tx - x * tz),
            vz + w * tz + (x * ty - y * tx))


def _distance(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def compare(export_text, reference):
    """Return a list of mismatches between an export and its reference."""
    problems = []
    try:
        keys = json.loads(export_text)
    except ValueError as error:
        return ["export is not valid JSON: %s" % error]
    if not isinstance(keys, list):
        return ["export is a %s, not a JSON array" % type(keys).__name__]
    expected = reference["keys"]
    if len(keys) != len(expected):
        problems.append("export has %d keys, reference %d"
                        % (len(keys), len(expected)))
    problems.extend(number_problems(export_text))

    for index, (key, ref) in enumerate(zip(keys, expected)):
        where = "key %d (t=%s)" % (index, ref["time"])
        if not isinstance(key, dict) or set(key) != {
                "time", "location", "rotation", "fov"}:
            problems.append("%s: not an object with time, location, "
                            "rotation, fov: %r" % (where, key))
            continue
        if (len(key["location"]) != 3 or len(key["rotation"]) != 4
                or not all(isinstance(v, (int, float)) for v in
                           [key["time"], key["fov"]] + key["location"]
                           + key["rotation"])):
            problems.append("%s: malformed vectors %r" % (where, key))
            continue

        if abs(key["time"] - ref["time"]) > TIME_TOLERANCE:
            problems.append("%s: time %r, expected %r"
                            % (where, key["time"], ref["time"]))

        for axis, (got, want) in enumerate(zip(key["location"],
                                               ref["location"])):
            if abs(got - want) > LOCATION_TOLERANCE * max(1.0, abs(want)):
                problems.append("%s: location[%d] %r, expected %r"
                                % (where, axis, got, want))

        q = key["rotation"]
        norm = math.sqrt(sum(c * c for c in q))
        if abs(norm - 1.0) > 1e-6:
            problems.append("%s: rotation %r has length %r, not 1"
                            % (where, q, norm))
        else:
            q = [c / norm for c in q]
            for name, local in (("view", (0.0, 0.0, -1.0)),
                                ("up", (0.0, 1.0, 0.0))):
                got = rotate(q, local)
                error = _distance(got, ref[name])
                if error > DIRECTION_TOLERANCE:
                    problems.append("%s: rotation gives %s %s, Blender %s "
                                    "(off by %.3g)" % (where, name, got,
                                                       ref[name], error))

        fov = math.degrees(key["fov"])
        want = game_fov_degrees(ref, reference)
        if abs(fov - want) > FOV_TOLERANCE_DEGREES:
            problems.append("%s: fov %.6f degrees, expected %.6f for "
                            "Blender's frame of %.6f x %.6f degrees at fit %s"
                            % (where, fov, want, ref["fov_degrees"],
                               ref["vertical_fov_degrees"],
                               reference.get("fit", "width")))

    times = [k.get("time") for k in keys if isinstance(k, dict)]
    first = -early_seconds(reference)
    if times and abs(times[0] - first) > TIME_TOLERANCE:
        problems.append("first key is at %r, not %r" % (times[0], first))
    if any(b <= a for a, b in zip(times, times[1:])):
        problems.append("times do not strictly increase")
    problems.extend(moment_problems(reference))
    return problems


def game_fov_degrees(ref, reference):
    """The game's horizontal angle for Blender's frame of one reference key,
    by the export's fit: width keeps Blender's horizontal angle, height its
    vertical angle at the game's aspect, crop the wider of the two."""
    across = math.tan(math.radians(ref["fov_degrees"]) / 2.0)
    up = math.tan(math.radians(ref["vertical_fov_degrees"]) / 2.0)
    fit = reference.get("fit", "width")
    aspect = reference.get("game_aspect", 16.0 / 9.0)
    if fit == "height":
        across = up * aspect
    elif fit == "crop":
        across = max(across, up * aspect)
    return math.degrees(2.0 * math.atan(across))


def key_rate(reference):
    """Keys per second the export must use, None for one key per frame:
    the rate asked for, else one key per frame unless the scene runs slower
    than the game, which then gets the game's rate."""
    if reference["rate"] is not None:
        return reference["rate"]
    fps = reference["render_fps"] / reference["fps_base"]
    game_fps = reference.get("game_fps", 60.0)
    return None if fps >= game_fps else game_fps


def early_seconds(reference):
    """How much earlier than its moment each key is timed: half a key
    interval when centred, else nothing."""
    if reference.get("timing", "CENTRED") != "CENTRED":
        return 0.0
    rate = key_rate(reference)
    fps = reference["render_fps"] / reference["fps_base"]
    return 0.5 / (fps if rate is None else rate)


def moment_problems(reference):
    """Check the sampled moments against the scene's frame rate.

    The exporter and the reference share their sampling code, so comparing
    their times alone would not notice a mistake in it. Here the moments are
    checked against the frame Blender reports having moved to and against
    the frame rate: one key per frame without a rate; with a rate, evenly
    spaced keys plus the end of the range when it falls between them.
    """
    problems = []
    keys = reference["keys"]
    start = reference["frame_start"]
    end = reference["frame_end"]
    seconds_per_frame = reference["fps_base"] / reference["render_fps"]
    duration = (end - start) * seconds_per_frame
    early = early_seconds(reference)
    # frame_current_final is a float32 inside Blender.
    moments = [(key["frame_current_final"] - start) * seconds_per_frame
               for key in keys]
    for index, key in enumerate(keys):
        # Centred, each key is on screen from halfway after the moment
        # before: half a key interval early, or half the last, shorter
        # interval when the range ends off the rate's grid.
        shift = early if index == 0 else min(
            early, (moments[index] - moments[index - 1]) / 2.0)
        expected = moments[index] - shift
        if abs(key["time"] - expected) > 1e-5 * max(1.0, abs(expected)):
            problems.append("moment %d: time %r but Blender is at frame %r, "
                            "%r s from frame %d, so the key belongs at %r s"
                            % (index, key["time"], key["frame_current_final"],
                               moments[index], start, expected))
    rate = key_rate(reference)
    if rate is None:
        if [k["frame_current_final"] for k in keys] != list(
                range(start, end + 1)):
            problems.append("moments are not the frames %d..%d"
                            % (start, end))
    else:
        whole = int(math.floor(duration * rate + 1e-9))
        on_grid = abs(whole / rate - duration) < 1e-9
        count = whole + 1 + (0 if on_grid else 1)
        if len(keys) != count:
            problems.append("%d moments for %g s at %g per second, "
                            "expected %d" % (len(keys), duration, rate, count))
        for index, key in enumerate(keys[:-1]):
            if abs(key["time"] - (index / rate - early)) > TIME_TOLERANCE:
                problems.append("moment %d at %r s, expected %r"
                                % (index, key["time"], index / rate - early))
        last = duration - (early if on_grid or len(keys) < 2 else min(
            early, (duration - (len(keys) - 2) / rate) / 2.0))
        if keys and abs(keys[-1]["time"] - last) > TIME_TOLERANCE:
            problems.append("last key at %r s, expected %r for the range's "
                            "end at %r s" % (keys[-1]["time"], last,
                                             duration))
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: check_export.py EXPORT.json REF.json", file=sys.stderr)
        return 2
    with open(argv[0], encoding="utf-8") as stream:
        export_text = stream.read()
    with open(argv[1], encoding="utf-8") as stream:
        reference = json.load(stream)
    problems = compare(export_text, reference)
    for problem in problems[:50]:
        print("check_export: %s" % problem)
    if len(problems) > 50:
        print("check_export: ... and %d more" % (len(problems) - 50))
    if problems:
        return 1
    print("check_export: %s matches %s (%d keys)"
          % (argv[0], argv[1], len(reference["keys"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
