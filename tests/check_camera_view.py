#!/usr/bin/env python3
"""Renders the host program's camera view as a user would look at it and checks it.

Each case runs flycue-host with --view (and --view-video where ffmpeg is
installed), checks that the sheet is well-formed XML, renders it to PNG with
rsvg-convert and a video frame to PNG with ffmpeg, and counts the pixels of
the field's colour and of the orange goal's (read with Pillow, as
check_path_preview.py reads them).

Usage: check_camera_view.py --host FLYCUE_HOST --source REPOSITORY --work DIR --case NAME
"""

import argparse
import os
import shutil
import subprocess
import sys
import xml.dom.minidom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_path_preview import (check, counted, every, near, read_png, render,  # noqa: E402
                                rows, run_host, where)
from PIL import ImageChops  # noqa: E402

FIELD = (0x9C, 0xCC, 0x65)
ORANGE_GOAL = (0xFF, 0xA7, 0x26)

# A camera far behind the blue goal, looking away from the field.
LOOKING_AWAY = ('[{"time": 0, "location": [0, -100, 5], '
                '"rotation": [0.7071068, -0.7071068, 0, 0], "fov": 1.2},'
                ' {"time": 3, "location": [0, -100, 5], '
                '"rotation": [0.7071068, -0.7071068, 0, 0], "fov": 1.2}]')


def yellowish(image):
    """Pixels of the horizon's pale yellow, blended as thin lines are with the dark ground:
    opaque, red at least 110, green within 30 of red, blue at most 0.75 of red."""
    r, g, b, a = image.split()
    # For whole numbers, b <= 0.75 r is b <= floor(3 r / 4): nothing of b is left
    # above it.
    blue_above = ImageChops.subtract(b, r.point([3 * value // 4 for value in range(256)]))
    return counted(every(where(a, lambda value: value > 200), where(r, lambda value: value >= 110),
                         where(ImageChops.difference(r, g), lambda value: value <= 30),
                         where(blue_above, lambda value: value == 0)))


def field_pixels(image, tolerance):
    """Pixels of the field's green: near its colour and clearly green (green at least
    12 above red). Thin pale lines blended with the dark ground or with each other
    (the cross over the horizon) come within the tolerance of the green but are not
    green."""
    r, g, _, _ = image.split()
    # Pillow's subtract stops at 0, which is below 12 as g - r is.
    greener = where(ImageChops.subtract(g, r), lambda value: value >= 12)
    return counted(every(near(image, FIELD, tolerance), greener))


def count(image, colour, tolerance):
    return counted(near(image, colour, tolerance))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True, choices=["example", "looking-away"])
    options = parser.parse_args()
    options.host = os.path.abspath(options.host)
    options.source = os.path.abspath(options.source)

    work = os.path.join(os.path.abspath(options.work), options.case)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    svg = os.path.join(work, "view.svg")
    video = os.path.join(work, "view.mp4")
    ffmpeg = shutil.which("ffmpeg")
    outputs = ["--view", svg] + (["--view-video", video] if ffmpeg else [])

    if options.case == "example":
        data = os.path.join(options.source, "examples", "data")
        run_host(["--data-dir", data] + outputs +
                 [os.path.join(options.source, "examples", "session.txt")], options.host, work)
        moment = "5"
    else:
        folder = os.path.join(work, "data", "flycue")
        os.makedirs(folder)
        with open(os.path.join(folder, "away.json"), "w", encoding="utf-8") as stream:
            stream.write(LOOKING_AWAY)
        run_host(["--data-dir", os.path.join(work, "data")] + outputs +
                 ["-e", "flycue_load away.json", "-e", "flycue_activate", "-e", "replay_start",
                  "-e", "replay_play 3"], options.host, work)
        moment = "1"

    document = xml.dom.minidom.parse(svg)
    check(document.documentElement.tagName == "svg", "the sheet is well-formed SVG")
    png = os.path.join(work, "view.png")
    render(svg, png)
    picture = read_png(png)
    width, height = picture.size
    # The tiles, below the header and its key of the lines' colours.
    tiles_top = min(float(clip.getElementsByTagName("rect")[0].getAttribute("y"))
                    for clip in document.getElementsByTagName("clipPath"))
    key = rows(picture, 0, int(tiles_top))
    tiles = rows(picture, int(tiles_top))
    field = field_pixels(tiles, 40)
    goal = count(tiles, ORANGE_GOAL, 40)
    horizon = yellowish(tiles)
    print("sheet %d x %d pixels: %d of the field's colour, %d of the orange goal's, "
          "%d of the horizon's" % (width, height, field, goal, horizon))
    check(field_pixels(key, 48) > 20 and yellowish(key) > 20,
          "the key shows the field's and the horizon's lines")
    if options.case == "example":
        check(field > 500, "the field's lines are drawn in the tiles")
        check(goal > 100, "the orange goal is in view early in the orbit")
        check(horizon > 300, "the horizon is drawn in the tiles where it is in view")
    else:
        check(field == 0 and goal == 0, "nothing behind the camera is drawn")
        check(horizon > 300, "the horizon is drawn across a camera that looks level")

    if not ffmpeg:
        print("ffmpeg is not installed: the video is not checked")
        return
    frame = os.path.join(work, "frame.png")
    subprocess.run([ffmpeg, "-loglevel", "error", "-y", "-ss", moment, "-i", video,
                    "-frames:v", "1", frame], check=True)
    shown = read_png(frame)
    width, height = shown.size
    # The encoder's colour format blurs colours a little.
    field = field_pixels(shown, 48)
    print("video frame at %s s, %d x %d pixels: %d of the field's colour"
          % (moment, width, height, field))
    check((width, height) == (1280, 720), "the video is 1280 x 720 for a 16:9 window")
    if options.case == "example":
        check(field > 1000, "the video frame shows the field's lines")
    else:
        check(field == 0, "the video frame shows nothing behind the camera")


if __name__ == "__main__":
    main()
