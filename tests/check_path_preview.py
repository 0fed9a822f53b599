#!/usr/bin/env python3
"""Renders the host program's path preview as a user's viewer would and checks it.

Each case runs flycue-host with --plot, checks that the SVG is well-formed
XML, renders it to PNG with rsvg-convert (Debian librsvg2-bin) and counts the
pixels of the camera path's colour in the PNG, read with Pillow (Debian
python3-pil). Every label on the plot is rendered alone as well, and the ink
it leaves must lie inside its panel and apart from every other label's. The cases of a cut, a change of settings and
a large scale also look for the path's colour between two places no line
may join.

Usage: check_path_preview.py --host FLYCUE_HOST --source REPOSITORY --work DIR --case NAME
"""

import argparse
import functools
import os
import shutil
import subprocess
import sys
import xml.dom.minidom

try:
    from PIL import Image, ImageChops
except ImportError:
    sys.exit("Pillow is missing: run scripts/install-deps (Debian python3-pil)")

PATH_COLOUR = (0xC2, 0x18, 0x5B)

# The pictures are counted with Pillow's own operations on whole bands (a
# mask per condition, 255 where it holds), not pixel by pixel in Python: the
# same counts, some fifty times faster.


def read_png(path):
    """A PNG file decoded by Pillow, as RGBA."""
    with Image.open(path) as image:
        return image.convert("RGBA")


def rows(image, top, bottom=None):
    """The rows from top up to bottom (the last row, if None), as a list slice takes them."""
    height = image.size[1]
    bottom = height if bottom is None else bottom
    top, bottom = min(max(top, 0), height), min(max(bottom, 0), height)
    return image.crop((0, top, image.size[0], max(top, bottom)))


def where(band, test):
    """A mask of the band: 255 where test holds for the pixel's value, 0 elsewhere."""
    return band.point([255 if test(value) else 0 for value in range(256)])


def every(*masks):
    """The pixels set in every mask."""
    return functools.reduce(ImageChops.darker, masks)


def any_of(*masks):
    """The pixels set in any of the masks."""
    return functools.reduce(ImageChops.lighter, masks)


def counted(mask):
    return mask.histogram()[255]


def near(image, colour, tolerance):
    """The mask of the opaque pixels (alpha above 200) within the tolerance of the
    colour in each channel."""
    r, g, b, a = image.split()
    return every(where(a, lambda value: value > 200),
                 *(where(band, lambda value, wanted=wanted: abs(value - wanted) <= tolerance)
                   for band, wanted in zip((r, g, b), colour)))


def count_pixels(image):
    """(pixels that are not white, pixels close to the path colour)."""
    r, g, b, a = image.split()
    not_white = any_of(*(where(band, lambda value: value != 255) for band in (r, g, b)))
    drawn = counted(every(where(a, lambda value: value > 0), not_white))
    return drawn, counted(near(image, PATH_COLOUR, 40))


def ink_box(path):
    """The box (left, top, right, bottom) of the pixels that are not near white; None if none."""
    r, g, b, a = read_png(path).split()
    dark = any_of(*(where(band, lambda value: value < 225) for band in (r, g, b)))
    box = every(where(a, lambda value: value > 0), dark).getbbox()
    return None if box is None else [box[0], box[1], box[2] - 1, box[3] - 1]


DRAWN = ("line", "polyline", "polygon", "rect", "circle", "path", "text")


def label_boxes(svg, work):
    """Each plot label's text and the box of its ink on the page, each rendered alone."""
    document = xml.dom.minidom.parse(svg)
    count = sum(1 for node in document.getElementsByTagName("text")
                if node.getAttribute("class") == "plot-label")
    boxes = []
    for index in range(count):
        single = xml.dom.minidom.parse(svg)
        labels = [node for node in single.getElementsByTagName("text")
                  if node.getAttribute("class") == "plot-label"]
        keep = labels[index]
        for tag in DRAWN:
            for node in list(single.getElementsByTagName(tag)):
                if node is not keep:
                    node.parentNode.removeChild(node)
        text = "".join(child.data for child in keep.childNodes if child.nodeType == child.TEXT_NODE)
        # Only the window around the label is rendered, which keeps this quick.
        left = float(keep.getAttribute("x")) - 30
        top = float(keep.getAttribute("y")) - 40
        width = 60 + 12 * len(text)
        height = 70
        root = single.documentElement
        root.setAttribute("width", str(width))
        root.setAttribute("height", str(height))
        root.setAttribute("viewBox", "%g %g %g %g" % (left, top, width, height))
        alone = os.path.join(work, "label.svg")
        with open(alone, "w", encoding="utf-8") as stream:
            single.writexml(stream)
        png = os.path.join(work, "label.png")
        render(alone, png)
        box = ink_box(png)
        if box is None:
            raise SystemExit("FAILED: the label %r leaves no ink" % text)
        if box[0] == 0 or box[1] == 0 or box[2] == width - 1 or box[3] == height - 1:
            raise SystemExit("FAILED: the label %r is wider than its window" % text)
        boxes.append((text, (left + box[0], top + box[1], left + box[2], top + box[3])))
    return boxes


def panel_boxes(document):
    """The top and the side panel, as their clip paths bound them."""
    panels = []
    for clip in document.getElementsByTagName("clipPath"):
        rect = clip.getElementsByTagName("rect")[0]
        left, top = float(rect.getAttribute("x")), float(rect.getAttribute("y"))
        panels.append((left, top, left + float(rect.getAttribute("width")),
                       top + float(rect.getAttribute("height"))))
    return panels


def check_labels(svg, document, work):
    boxes = label_boxes(svg, work)
    panels = panel_boxes(document)
    print("%d labels on the plot: %s" % (len(boxes), ", ".join(text for text, _ in boxes)))
    for text, box in boxes:
        inside = any(box[0] >= p[0] and box[1] >= p[1] and box[2] <= p[2] and box[3] <= p[3]
                     for p in panels)
        check(inside, "the label %r lies inside its panel (ink %s)" % (text, box))
    for i, (text, box) in enumerate(boxes):
        for other, second in boxes[i + 1:]:
            apart = (box[2] < second[0] or second[2] < box[0] or box[3] < second[1] or
                     second[3] < box[1])
            check(apart, "the labels %r and %r do not touch" % (text, other))
    return [text for text, _ in boxes]


def marks(document, panels, cls):
    """Centres of the marks of a class drawn in the panels (the key's are left out)."""
    found = []
    for node in document.getElementsByTagName("*"):
        if node.getAttribute("class") != cls:
            continue
        if node.tagName == "circle":
            x, y = float(node.getAttribute("cx")), float(node.getAttribute("cy"))
        else:  # a diamond drawn from its top corner: "Mx y-6l6 6..."
            x, y = (float(v) for v in node.getAttribute("d")[1:].split("l")[0].split())
            y += 6
        if any(p[0] <= x <= p[2] and p[1] <= y <= p[3] for p in panels):
            found.append((x, y))
    return found


def path_pixels_between(image, a, b):
    """Pixels of the path's colour on the line from a to b, leaving out 12 pixels at each end."""
    pixels = image.load()
    length = ((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5
    hits = 0
    steps = int(length)
    for i in range(steps):
        along = i / max(steps, 1)
        if along * length < 12 or (1 - along) * length < 12:
            continue
        x = int(round(a[0] + (b[0] - a[0]) * along))
        y = int(round(a[1] + (b[1] - a[1]) * along))
        r, g, bl, alpha = pixels[x, y]
        if alpha > 200 and all(abs(c - p) <= 40 for c, p in zip((r, g, bl), PATH_COLOUR)):
            hits += 1
    return hits


def run_host(args, host, work):
    result = subprocess.run([host] + args, cwd=work, capture_output=True)
    if result.returncode != 0:
        raise SystemExit("flycue-host %s failed with %d:\n%s" %
                         (" ".join(args), result.returncode, result.stderr.decode(errors="replace")))
    return result


def render(svg, png):
    rsvg = shutil.which("rsvg-convert")
    if rsvg is None:
        raise SystemExit("rsvg-convert is missing: run scripts/install-deps (Debian librsvg2-bin)")
    subprocess.run([rsvg, "--background-color=white", "-o", png, svg], check=True)


def check(condition, message):
    if not condition:
        raise SystemExit("FAILED: " + message)
    print("ok: " + message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True, choices=["example", "no-camera", "odd-input", "cut",
                                                   "settings-change", "scale-250"])
    options = parser.parse_args()
    options.host = os.path.abspath(options.host)
    options.source = os.path.abspath(options.source)

    work = os.path.join(os.path.abspath(options.work), options.case)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = os.path.join(options.source, "examples", "data")
    svg = os.path.join(work, "path.svg")
    png = os.path.join(work, "path.png")

    if options.case == "example":
        # The bundled session, as scripts/demo plays it.
        run_host(["--data-dir", data, "--plot", svg,
                  os.path.join(options.source, "examples", "session.txt")], options.host, work)
    elif options.case == "no-camera":
        # Loaded and played but never activated: the arena without a path.
        run_host(["--data-dir", data, "--plot", svg, "-e", "flycue_load orbit.json",
                  "-e", "replay_start", "-e", "replay_play 2"], options.host, work)
    elif options.case == "cut":
        # Two still cameras and a cut from one to the other at 3 s, as a
        # marker makes it: the second holds from 3 s to 8 s, so the time
        # labels of 4 s and 6 s fall on one spot.
        folder = os.path.join(work, "data", "flycue")
        os.makedirs(folder)
        with open(os.path.join(folder, "cut.json"), "w") as stream:
            stream.write('[{"time": 0, "location": [0, -30, 5], "rotation": [0.7071068, 0, 0, '
                         '0.7071068], "fov": 1.2},\n'
                         ' {"time": 3, "location": [20, 25, 12], "rotation": [0.7071068, 0, 0, '
                         '-0.7071068], "fov": 1.2},\n'
                         ' {"time": 8, "location": [20, 25, 12], "rotation": [0.7071068, 0, 0, '
                         '-0.7071068], "fov": 1.2}]\n')
        run_host(["--data-dir", os.path.join(work, "data"), "--plot", svg, "-e", "flycue_load cut.json",
                  "-e", "flycue_activate", "-e", "replay_start 0", "-e", "replay_play 8.1"],
                 options.host, work)
    elif options.case == "settings-change":
        # A camera that stands still, its scale and then its rotation changed
        # while the replay plays: three parts, no line between them.
        folder = os.path.join(work, "data", "flycue")
        os.makedirs(folder)
        with open(os.path.join(folder, "still.json"), "w") as stream:
            stream.write('[{"time": 0, "location": [10, 20, 5], "rotation": [1, 0, 0, 0], "fov": 1},'
                         ' {"time": 9, "location": [10, 20, 5], "rotation": [1, 0, 0, 0], "fov": 1}]')
        run_host(["--data-dir", os.path.join(work, "data"), "--plot", svg,
                  "-e", "flycue_load still.json", "-e", "flycue_activate", "-e", "replay_start 0",
                  "-e", "replay_play 3", "-e", "flycue_scale 250", "-e", "replay_play 3",
                  "-e", "flycue_rotation 0 16384 0", "-e", "replay_play 3"], options.host, work)
    elif options.case == "scale-250":
        # The bundled orbit, two and a half times larger: the path leaves the
        # arena on every side and its ends lie at the picture's edge.
        run_host(["--data-dir", data, "--plot", svg, "-e", "flycue_load orbit.json",
                  "-e", "flycue_scale 250", "-e", "flycue_activate", "-e", "replay_start 0",
                  "-e", "replay_play 10.1"], options.host, work)
    else:
        # A file name with XML's special characters (a double quote cannot be
        # typed on the console: it groups words) and a byte that is not
        # UTF-8, and a scale that turns every location into NaN.
        odd = b"a&b<c>'d\xff.json"
        folder = os.path.join(work, "data", "flycue")
        os.makedirs(folder)
        shutil.copy(os.path.join(data, "flycue", "orbit.json"),
                    os.path.join(os.fsencode(folder), odd))
        script = os.path.join(work, "session.txt")
        with open(script, "wb") as stream:
            stream.write(b"flycue_load " + odd + b"\nflycue_scale nan\nflycue_activate\n"
                         b"replay_start\nreplay_play 1\n")
        run_host(["--data-dir", os.path.join(work, "data"), "--plot", svg, script],
                 options.host, work)

    document = xml.dom.minidom.parse(svg)
    check(document.documentElement.tagName == "svg", "the preview is well-formed SVG")
    render(svg, png)
    picture = read_png(png)
    width, height = picture.size
    # Below the legend, whose key shows a piece of path in the same colour.
    drawn, path = count_pixels(rows(picture, 150))
    print("%d x %d pixels, %d drawn, %d of the path's colour" % (width, height, drawn, path))
    check(drawn > width * (height - 150) // 5, "the arena and the axes cover the picture")
    if options.case in ("example", "scale-250"):
        check(path > 2000, "the camera path is drawn")
    elif options.case in ("no-camera", "odd-input"):
        check(path == 0, "no camera path is drawn where no location was set")
    labels = check_labels(svg, document, work)
    panels = panel_boxes(document)
    if options.case == "cut":
        cuts = marks(document, panels, "cut-mark")
        check(len(cuts) == 4, "the cut is marked at both places in both panels")
        for a, b in zip(cuts[0::2], cuts[1::2]):
            check(path_pixels_between(picture, a, b) == 0,
                  "no line joins the two sides of the cut, %s to %s" % (a, b))
        check(labels.count("cut 3.00 s") == 2, "the cut's time is shown in both panels")
        check(labels.count("4, 6 s") == 2, "the times of one spot share one label")
    if options.case == "settings-change":
        starts = marks(document, panels, "start-mark")
        changes = marks(document, panels, "settings-mark")
        check(len(starts) == 2 and len(changes) == 4, "each new part is marked in both panels")
        for panel in range(2):
            places = [starts[panel]] + changes[2 * panel:2 * panel + 2]
            for a, b in zip(places, places[1:]):
                check(path_pixels_between(picture, a, b) == 0,
                      "no line joins two parts of the path, %s to %s" % (a, b))
        check(labels.count("settings 2") == 2 and labels.count("settings 3") == 2,
              "each new part is numbered in both panels")
        legend = ["".join(node.data for span in text.getElementsByTagName("tspan")
                          for node in span.childNodes if node.nodeType == node.TEXT_NODE)
                  for text in document.getElementsByTagName("text")]
        for row in ("settings1fileshot.jsonscale100.0rotationPitch=0, Yaw=0, Roll=0",
                    "settings2fileshot.jsonscale250.0rotationPitch=0, Yaw=0, Roll=0",
                    "settings3fileshot.jsonscale250.0rotationPitch=0, Yaw=16384, Roll=0"):
            row = row.replace("shot.json", "still.json")
            check(any(line.startswith(row) for line in legend), "the legend has " + row)
    if options.case == "odd-input":
        text = "".join(node.data for node in document.getElementsByTagName("tspan")
                       for node in node.childNodes if node.nodeType == node.TEXT_NODE)
        check("a&b<c>'d\ufffd.json" in text, "the file name is shown, its stray byte replaced")


if __name__ == "__main__":
    main()
