"""Write Blender's own view of a camera, as a reference for the exporter.

Run inside Blender:

    blender -b SCENE.blend --python blender/tests/dump_reference.py -- \
        --out REF.json [the exporter's options]

The moments are the ones the exporter samples (the sampling code is imported
from the add-on, so both files always describe the same instants), but
everything measured at those moments is derived here by another route than
the exporter takes, so comparing the two catches a mistake in either:

    camera       the camera that renders the moment: the one named, else the
                 camera the markers bind for the frame a render shows then
                 (worked out here from the markers, checked against the
                 scene's camera where Blender's switching agrees), else the
                 scene's camera
    location     the world position of the camera's origin
    view         the camera's local -Z axis in world space, normalized
                 (the exporter writes a quaternion instead)
    up           the camera's local +Y axis in world space, normalized
    fov_degrees  horizontal field of view from the corners Blender itself
                 draws for the camera frame (Camera.view_frame with the
                 scene's resolution and pixel aspect), in degrees; the
                 exporter works it out from lens, sensor and sensor fit
    vertical_fov_degrees   the same frame's vertical angle

Numbers are written at full double precision: the reference should not share
the exporter's rounding.

The output is one JSON object:

    {"scene": ..., "camera": ..., "render_fps": ..., "fps_base": ...,
     "frame_start": ..., "frame_end": ..., "rate": R or null,
     "keys": [{"time", "frame", "subframe", "frame_current_final",
               "location", "view", "up", "fov_degrees"}, ...]}

frame_current_final is the scene's frame as Blender reports it after moving
there, so the moments themselves can be checked against the frame rate
without trusting the shared sampling code.
"""

import argparse
import json
import math
import os
import sys

import bpy
from mathutils import Vector

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir))
import flycue.blender.command_line  # noqa: E402  (needs the path above)


def frame_angles_degrees(camera_data, scene):
    """Horizontal and vertical field of view from the camera frame Blender
    draws.

    view_frame() returns the four corners of the rendered frame in camera
    space on a plane in front of the camera, already fitted to the render
    aspect (pixel aspect included) and to the sensor fit. The angles are
    then just the frame's width and height seen from the camera's origin
    (lens shift moves the frame, not its size).
    """
    corners = camera_data.view_frame(scene=scene)
    xs = [c.x for c in corners]
    ys = [c.y for c in corners]
    depth = abs(corners[0].z)
    half_width = (max(xs) - min(xs)) / 2.0
    half_height = (max(ys) - min(ys)) / 2.0
    return (math.degrees(2.0 * math.atan2(half_width, depth)),
            math.degrees(2.0 * math.atan2(half_height, depth)))


def angle_fov_degrees(camera_data, scene):
    """The horizontal angle from Blender's angle_x/angle_y, to check the
    above.

    angle_x spans the sensor width and angle_y the sensor height; which of
    them spans the frame's width or height depends on the sensor fit.
    """
    render = scene.render
    width = render.resolution_x * render.pixel_aspect_x
    height = render.resolution_y * render.pixel_aspect_y
    fit = camera_data.sensor_fit
    if fit == 'HORIZONTAL' or (fit == 'AUTO' and width >= height):
        return math.degrees(camera_data.angle_x)
    vertical = camera_data.angle_x if fit == 'AUTO' else camera_data.angle_y
    return math.degrees(
        2.0 * math.atan(math.tan(vertical / 2.0) * width / height))


def marker_camera(scene):
    """The camera Blender's markers choose for the frame a render shows now,
    worked out here from the markers themselves: the latest bound marker at
    or before the frame, else the earliest one, the first in the list of
    several on one frame; a camera hidden from rendering is passed over.
    None when no marker is bound. Between two frames a render still shows
    the earlier one (Blender's own switching truncates toward zero, a frame
    late between negative frames)."""
    frame = math.floor(scene.frame_current_final)
    bound = [(m.frame, m.camera) for m in scene.timeline_markers
             if m.camera is not None and not m.camera.hide_render]
    if not bound:
        return None
    before = [pair for pair in bound if pair[0] <= frame]
    if before:
        return max(before, key=lambda pair: pair[0])[1]
    return min(bound, key=lambda pair: pair[0])[1]


def dump(scene, camera, moments):
    """Blender's camera at each moment. A scene's "cuts_by_keys" lists the
    frames it cuts to by keys: between such a frame and the one before, a
    render shows the frame before, so that frame's camera is recorded."""
    cuts = set(scene.get("cuts_by_keys", []))
    keys = []
    for moment in moments:
        scene.frame_set(moment.frame, subframe=moment.subframe)
        final = scene.frame_current_final
        shown = camera
        if shown is None:
            shown = scene.camera
            by_markers = marker_camera(scene)
            if by_markers is not None:
                if (by_markers != shown
                        and math.floor(final) == int(final)):
                    raise RuntimeError(
                        "at frame %g the scene's camera is %s but its "
                        "markers choose %s"
                        % (final, shown.name, by_markers.name))
                shown = by_markers
        if moment.subframe and moment.frame + 1 in cuts:
            scene.frame_set(moment.frame)
        depsgraph = bpy.context.evaluated_depsgraph_get()
        evaluated = shown.evaluated_get(depsgraph)
        matrix = evaluated.matrix_world
        # Transform points, not the matrix's columns: directions are the
        # difference between the image of a unit step and the origin.
        location = matrix @ Vector((0.0, 0.0, 0.0))
        view = (matrix @ Vector((0.0, 0.0, -1.0)) - location).normalized()
        up = (matrix @ Vector((0.0, 1.0, 0.0)) - location).normalized()
        fov, vertical = frame_angles_degrees(evaluated.data, scene)
        check = angle_fov_degrees(evaluated.data, scene)
        if abs(fov - check) > 1e-3:
            raise RuntimeError(
                "camera frame gives %.6f degrees but angle_x/angle_y "
                "give %.6f at frame %g" % (fov, check,
                                           scene.frame_current_final))
        keys.append({
            "time": moment.time,
            "frame": moment.frame,
            "subframe": moment.subframe,
            # Where Blender says it is, to check the sampling itself.
            "frame_current_final": final,
            "camera": shown.name,
            "location": list(location),
            "view": list(view),
            "up": list(up),
            "fov_degrees": fov,
            "vertical_fov_degrees": vertical,
        })
    return keys


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b SCENE.blend --python dump_reference.py --")
    parser.add_argument("--out", required=True)
    parser.add_argument("--camera")
    parser.add_argument("--rate", type=float)
    parser.add_argument("--frame-start", type=int)
    parser.add_argument("--frame-end", type=int)
    parser.add_argument("--game-fps", type=float, default=60.0)
    parser.add_argument("--start-of-frame", action="store_true")
    parser.add_argument("--game-aspect", default="16:9")
    parser.add_argument("--fit", default="width")
    parser.add_argument("--scene")
    args = parser.parse_args(argv)

    if args.scene:
        # Blender's own view of another scene: the window shows it.
        bpy.context.window.scene = bpy.data.scenes[args.scene]
    scene = bpy.context.scene
    timing = "START" if args.start_of_frame else "CENTRED"
    try:
        camera = (flycue.blender.cameras.find_camera(scene, args.camera)
                  if args.camera else None)
        moments = flycue.blender.sampling.sample_moments(
            scene, args.frame_start, args.frame_end, args.rate,
            args.game_fps, timing)
        aspect = flycue.io.framing.parse_aspect(args.game_aspect)
    except flycue.io.errors.FlycueError as error:
        print("dump_reference: error: %s" % error, file=sys.stderr)
        return 1
    result = {
        "scene": scene.name,
        "camera": camera.name if camera else None,
        "render_fps": scene.render.fps,
        "fps_base": scene.render.fps_base,
        "frame_start": (scene.frame_start if args.frame_start is None
                        else args.frame_start),
        "frame_end": (scene.frame_end if args.frame_end is None
                      else args.frame_end),
        "rate": args.rate,
        "game_fps": args.game_fps,
        "timing": timing,
        "game_aspect": aspect,
        "fit": args.fit,
        "keys": dump(scene, camera, moments),
    }
    with open(args.out, "w", encoding="utf-8") as stream:
        json.dump(result, stream, indent=1)
        stream.write("\n")
    print("dump_reference: wrote %d moments to %s"
          % (len(result["keys"]), args.out))
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
