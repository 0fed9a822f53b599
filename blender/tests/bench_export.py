"""How long a long export takes: the orbit scene stretched to 36,000 frames.

    blender -b --factory-startup --python blender/tests/bench_export.py -- [--frames N]

Builds examples/orbit_scene.py over N frames (36,000 by default: 10 minutes
at 60 fps) and saves it, then times the export as a user runs it, the
README's command line in a Blender of its own (`blender -b long.blend
--python blender/flycue_export.py -- --output long.json`), from the process's
start to its end: Blender's start and the file's loading included. Then, in
this session, the same export by parts (bake, write) and the exact
one-number-at-a-time writer against the bulk one for the same numbers, with
the ratio, and the file's size. Figures, not a test: the machine decides
them.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORTER = os.path.join(os.path.dirname(HERE), "flycue_export.py")
sys.path.insert(0, os.path.join(HERE, os.pardir))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "examples"))
import flycue.blender.command_line  # noqa: E402
import orbit_scene  # noqa: E402


def command_line_seconds(blend, output, runs):
    """The fastest of runs wall-clock times of the README's command line."""
    best = None
    for _ in range(runs):
        began = time.perf_counter()
        result = subprocess.run(
            [bpy.app.binary_path, "-b", blend, "--python", EXPORTER, "--",
             "--output", output], stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, universal_newlines=True)
        seconds = time.perf_counter() - began
        if result.returncode != 0:
            raise RuntimeError("the command line failed: %s"
                               % result.stdout.strip().splitlines()[-1:])
        best = seconds if best is None else min(best, seconds)
    return best


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python bench_export.py --")
    parser.add_argument("--frames", type=int, default=36000)
    parser.add_argument("--runs", type=int, default=3,
                        help="command-line runs, the fastest counts "
                             "(default: %(default)s)")
    args = parser.parse_args(argv)
    scene = orbit_scene.build_scene(last_frame=args.frames)
    work = tempfile.mkdtemp(prefix="flycue-bench-")
    try:
        blend = os.path.join(work, "long.blend")
        bpy.ops.wm.save_as_mainfile(filepath=blend)
        scene = bpy.context.scene
        by_command = os.path.join(work, "command.json")
        command = command_line_seconds(blend, by_command, args.runs)

        path = os.path.join(work, "long.json")
        began = time.perf_counter()
        bake = flycue.blender.bake.Bake(scene, path)
        while not bake.step(1.0):
            pass
        baked = time.perf_counter()
        result = bake.finish()
        ended = time.perf_counter()
        size = os.path.getsize(path)
        with open(path, "rb") as a, open(by_command, "rb") as b:
            if a.read() != b.read():
                print("bench_export: the command line wrote another file",
                      file=sys.stderr)
                return 1

        numbers = bake.numbers
        exact_began = time.perf_counter()
        exact = [flycue.io.numbers.format_float32(value) for value in numbers]
        exact_ended = time.perf_counter()
        bulk_began = time.perf_counter()
        bulk = flycue.io.numbers.format_float32_many(numbers)
        bulk_ended = time.perf_counter()
        if exact != bulk:
            print("bench_export: the bulk writer's text differs",
                  file=sys.stderr)
            return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("bench_export: %d frames, %d keys, %d numbers, %.1f MB (%d bytes)"
          % (args.frames, result.key_count, len(numbers), size / 1e6, size))
    print("  command line  %.2f s  (Blender's start and the scene's loading "
          "included, fastest of %d)" % (command, args.runs))
    print("  in Blender    %.2f s  (bake %.2f s, write %.2f s)"
          % (ended - began, baked - began, ended - baked))
    print("  numbers %.2f s in bulk, %.2f s one at a time: %.1fx faster, "
          "same text" % (bulk_ended - bulk_began, exact_ended - exact_began,
                         (exact_ended - exact_began)
                         / (bulk_ended - bulk_began)))
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
