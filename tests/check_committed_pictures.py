#!/usr/bin/env python3
"""Holds each committed picture to what its recipe makes today.

PICTURES is the table: a picture in the repository, the recipe that makes it
and whether the recipe needs Blender. Each recipe runs in a folder of its own,
and its PNG is compared with the committed one by pixels (read with Pillow):
the same size, and within TOLERANCE, so that a renderer's rounding passes and
a changed drawing (a line, a label, a figure) does not. A picture the table
does not know (a PNG under examples/ or docs/) fails the check, so a new one
cannot go unchecked.

Usage: check_committed_pictures.py --host FLYCUE_HOST --source REPOSITORY --work DIR
                                   [--blender BLENDER]
  without --blender the rows that need Blender are left to a run with it, and
  with it only those rows run.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys

# A pixel differs when a channel differs by more than CHANNEL; the pictures
# match when at most SHARE of the pixels differ (8 of the README's picture's
# 388,000: the ball and the cars added to the sheet's key change 161).
CHANNEL = 24
SHARE = 0.00002

TEMPLATES = ["behind-goal", "broadcast", "follow-ball", "goal-replay", "orbit-player"]


def camera_view(options, work):
    """The README's first picture: the example session's camera view, 800 wide."""
    sheet = os.path.join(work, "view.svg")
    run([options.host, "--data-dir", os.path.join(options.source, "examples", "data"),
         "--view", sheet, os.path.join(options.source, "examples", "session.txt")])
    made = os.path.join(work, "camera-view.png")
    run(["rsvg-convert", "-b", "white", "-w", "800", "-o", made, sheet])
    return {"examples/camera-view.png": made}


def template_sheets(options, work):
    """The shot templates' camera views on the simulated play, as the add-on's
    end-to-end run renders them."""
    sheets = os.path.join(work, "shots")
    run([sys.executable, os.path.join(options.source, "blender", "tests", "shots_end_to_end.py"),
         "--blender", options.blender, "--host", options.host, "--sheets", sheets])
    return {"docs/shots/shot-%s.png" % name: os.path.join(sheets, "shot-%s.png" % name)
            for name in TEMPLATES}


# (the pictures, the recipe, whether it needs Blender)
PICTURES = [
    (["examples/camera-view.png"], camera_view, False),
    (["docs/shots/shot-%s.png" % name for name in TEMPLATES], template_sheets, True),
]


def run(command):
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, timeout=1200)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (os.path.basename(command[0]),
                                                   result.returncode, result.stderr.strip()))


def difference(committed, made):
    """None when the two PNGs match within the tolerance, else how they differ."""
    from PIL import Image, ImageChops
    a = Image.open(committed).convert("RGB")
    b = Image.open(made).convert("RGB")
    if a.size != b.size:
        return "%d x %d, the recipe makes %d x %d" % (a.size + b.size)
    # Pixel by pixel in Pillow's own code: each channel's difference, 255 where
    # it is above CHANNEL, the brightest of the three, the pixels left at 255.
    above = [band.point([255 if value > CHANNEL else 0 for value in range(256)])
             for band in ImageChops.difference(a, b).split()]
    differing = ImageChops.lighter(ImageChops.lighter(*above[:2]), above[2]).histogram()[255]
    total = a.size[0] * a.size[1]
    if differing > SHARE * total:
        return "%d of %d pixels differ from what the recipe makes" % (differing, total)
    return None


def unknown_pictures(source):
    """The PNGs under examples/ and docs/ that no row of the table makes."""
    known = {name for names, _, _ in PICTURES for name in names}
    found = set()
    for folder in ("examples", "docs"):
        for path in glob.glob(os.path.join(source, folder, "**", "*.png"), recursive=True):
            found.add(os.path.relpath(path, source).replace(os.sep, "/"))
    return sorted(found - known)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--blender")
    options = parser.parse_args()
    options.host = os.path.abspath(options.host)
    options.source = os.path.abspath(options.source)
    shutil.rmtree(options.work, ignore_errors=True)
    failures = 0
    for name in unknown_pictures(options.source):
        failures += 1
        print("FAILED: %s: no recipe in the table makes it" % name, file=sys.stderr)
    for index, (names, recipe, needs_blender) in enumerate(PICTURES):
        if needs_blender != bool(options.blender):
            continue
        work = os.path.join(options.work, str(index))
        os.makedirs(work)
        try:
            made = recipe(options, work)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            failures += 1
            print("FAILED: %s: %s" % (", ".join(names), error), file=sys.stderr)
            continue
        for name in names:
            problem = difference(os.path.join(options.source, name), made[name])
            if problem:
                failures += 1
                print("FAILED: %s: %s (made: %s)" % (name, problem, made[name]), file=sys.stderr)
            else:
                print("ok: " + name)
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
