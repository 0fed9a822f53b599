#!/usr/bin/env python3
"""Renders the host program's path preview as a user's viewer would and checks it.

Each case runs flycue-host with --plot, checks that the SVG is well-formed
XML, renders it to PNG with rsvg-convert (Debian librsvg2-bin) and counts the
pixels of the camera path's colour in the PNG.

Usage: check_path_preview.py --host FLYCUE_HOST --source REPOSITORY --work DIR --case NAME
"""

import argparse
import os
import shutil
import struct
import subprocess
import xml.dom.minidom
import zlib

PATH_COLOUR = (0xC2, 0x18, 0x5B)


def read_png(path):
    """Returns (width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    position = 8
    compressed = b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError("unexpected PNG format %d/%d/%d" % (depth, colour_type, interlace))
            channels = 4 if colour_type == 6 else 3
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    offset = 0
    for _ in range(height):
        filter_type = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                estimate = left + up - upper_left
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - upper_left))
                predictor = (left, up, upper_left)[distances.index(min(distances))]
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = [[tuple(row[i:i + channels]) + ((255,) if channels == 3 else ())
               for i in range(0, stride, channels)] for row in rows]
    return width, height, pixels


def count_pixels(pixels):
    """(pixels that are not white, pixels close to the path colour)."""
    drawn = 0
    path = 0
    for row in pixels:
        for r, g, b, a in row:
            if a > 0 and (r, g, b) != (255, 255, 255):
                drawn += 1
            if a > 200 and all(abs(c - p) <= 40 for c, p in zip((r, g, b), PATH_COLOUR)):
                path += 1
    return drawn, path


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
    parser.add_argument("--case", required=True, choices=["example", "no-camera", "odd-input"])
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
    width, height, pixels = read_png(png)
    # Below the legend, whose key shows a piece of path in the same colour.
    drawn, path = count_pixels(pixels[150:])
    print("%d x %d pixels, %d drawn, %d of the path's colour" % (width, height, drawn, path))
    check(drawn > width * (height - 150) // 5, "the arena and the axes cover the picture")
    if options.case == "example":
        check(path > 2000, "the camera path is drawn")
    else:
        check(path == 0, "no camera path is drawn where no location was set")
    if options.case == "odd-input":
        text = "".join(node.data for node in document.getElementsByTagName("tspan")
                       for node in node.childNodes if node.nodeType == node.TEXT_NODE)
        check("a&b<c>'d\ufffd.json" in text, "the file name is shown, its stray byte replaced")


if __name__ == "__main__":
    main()
