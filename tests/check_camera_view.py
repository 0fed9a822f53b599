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
from check_path_preview import check, read_png, render, run_host  # noqa: E402

FIELD = (0x9C, 0xCC, 0x65)
ORANGE_GOAL = (0xFF, 0xA7, 0x26)

# A camera far behind the blue goal, looking away from the field.
LOOKING_AWAY = ('[{"time": 0, "location": [0, -100, 5], '
                '"rotation": [0.7071068, -0.7071068, 0, 0], "fov": 1.2},'
                ' {"time": 3, "location": [0, -100, 5], '
                '"rotation": [0.7071068, -0.7071068, 0, 0], "fov": 1.2}]')


def yellowish(pixels):
    """Pixels of the horizon's pale yellow, blended as thin lines are with the dark ground."""
    return sum(1 for row in pixels for r, g, b, a in row
               if a > 200 and r >= 110 and abs(r - g) <= 30 and b <= 0.75 * r)


def field_pixels(pixels, tolerance):
    """Pixels of the field's green: near its colour and clearly green. Thin pale
    lines blended with the dark ground or with each other (the cross over the
    horizon) come within the tolerance of the green but are not green."""
    return sum(1 for row in pixels for r, g, b, a in row
               if a > 200 and g - r >= 12 and
               all(abs(c - p) <= tolerance for c, p in zip((r, g, b), FIELD)))


def count(pixels, colour, tolerance):
    return sum(1 for row in pixels for r, g, b, a in row
               if a > 200 and all(abs(c - p) <= tolerance for c, p in zip((r, g, b), colour)))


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
    width, height, pixels = read_png(png)
    # The tiles, below the header and its key of the lines' colours.
    tiles_top = min(float(clip.getElementsByTagName("rect")[0].getAttribute("y"))
                    for clip in document.getElementsByTagName("clipPath"))
    key = pixels[:int(tiles_top)]
    pixels = pixels[int(tiles_top):]
    field = field_pixels(pixels, 40)
    goal = count(pixels, ORANGE_GOAL, 40)
    horizon = yellowish(pixels)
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
    width, height, pixels = read_png(frame)
    # The encoder's colour format blurs colours a little.
    field = field_pixels(pixels, 48)
    print("video frame at %s s, %d x %d pixels: %d of the field's colour"
          % (moment, width, height, field))
    check((width, height) == (1280, 720), "the video is 1280 x 720 for a 16:9 window")
    if options.case == "example":
        check(field > 1000, "the video frame shows the field's lines")
    else:
        check(field == 0, "the video frame shows nothing behind the camera")


if __name__ == "__main__":
    main()
