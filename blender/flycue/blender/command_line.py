"""The exporter's command line, for Blender run in the background:

    blender -b SCENE.blend --python blender/flycue_export.py -- --output OUT.json

Problems the user has to fix are one line on standard error and exit status
1; bad usage is argparse's message and status 2.
"""

import argparse
import sys

import bpy

from ..io.errors import FlycueError
from ..io.framing import FIT_WIDTH, FITS, parse_aspect
from ..io.game import GAME_ASPECT_TEXT
from .bake import export
from .sampling import CENTRED, DEFAULT_GAME_FPS, START_OF_FRAME


def main(argv):
    """Export from the command line; return the process exit status."""
    parser = argparse.ArgumentParser(
        prog="blender -b SCENE.blend --python flycue_export.py --",
        description="Bake a camera animation into a flycue .json file.")
    parser.add_argument("--output", "-o", required=True,
                        help="file to write")
    parser.add_argument("--camera",
                        help="camera object for the whole range (default: "
                             "the scene's active camera, frame by frame, as "
                             "the cameras bound to markers switch it)")
    parser.add_argument("--frame-start", type=int,
                        help="first frame (default: the scene's start)")
    parser.add_argument("--frame-end", type=int,
                        help="last frame, included (default: the scene's "
                             "end)")
    parser.add_argument("--rate", type=float,
                        help="keys per second, sampled between frames if "
                             "needed (default: one key per frame, or the "
                             "game's frame rate for a slower scene)")
    parser.add_argument("--game-fps", type=float, default=DEFAULT_GAME_FPS,
                        help="frames per second the game renders (default: "
                             "%(default)g)")
    parser.add_argument("--start-of-frame", action="store_true",
                        help="time each key at the start of its frame "
                             "instead of half a key interval early")
    parser.add_argument("--game-aspect", default=GAME_ASPECT_TEXT,
                        help="width to height of the game's window, as 16:9 "
                             "or 1.7778 (default: %(default)s)")
    parser.add_argument("--fit", choices=FITS, default=FIT_WIDTH,
                        help="which of Blender's angles the game keeps: "
                             "width (its horizontal angle), height (its "
                             "vertical angle at the game's aspect) or crop "
                             "(the game's frame covers Blender's whole frame)"
                             " (default: %(default)s)")
    parser.add_argument("--scene",
                        help="scene to export (default: the file's active "
                             "scene)")
    args = parser.parse_args(argv)

    try:
        if args.scene:
            scene = bpy.data.scenes.get(args.scene)
            if scene is None:
                raise FlycueError("no scene named '%s' (scenes: %s)" % (
                    args.scene, ", ".join(s.name for s in bpy.data.scenes)))
        else:
            scene = bpy.context.scene
        result = export(
            scene, args.output, camera_name=args.camera,
            frame_start=args.frame_start, frame_end=args.frame_end,
            rate=args.rate, game_fps=args.game_fps,
            timing=START_OF_FRAME if args.start_of_frame else CENTRED,
            game_aspect=parse_aspect(args.game_aspect), fit=args.fit)
    except FlycueError as error:
        print("flycue export: error: %s" % error, file=sys.stderr)
        return 1
    for warning in result.warnings:
        print("flycue export: warning: %s" % warning, file=sys.stderr)
    print("flycue export: %s" % result.summary(args.output))
    return 0


def run_script(script_main):
    """Runs a command-line script's main with the words after "--" and exits.

    Blender keeps running after a --python script unless told to stop;
    exiting here also makes an unexpected exception a failed run instead of
    a printed traceback and a zero status.
    """
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    try:
        status = script_main(argv)
    except SystemExit:
        raise
    except BaseException:
        import traceback
        traceback.print_exc()
        status = 1
    sys.stdout.flush()
    sys.exit(status)
