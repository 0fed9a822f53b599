"""Builds the bundled example shot in Blender and exports it with the add-on.

    blender -b --factory-startup --python examples/orbit_scene.py -- \
        [--output examples/data/flycue/orbit.json] [--save orbit.blend]

A camera orbits the centre spot once in 10 seconds (60 fps, frames 1 to
601), easing in and out, rising from 2 m to 15 m and zooming from an 80 to
a 60 degree horizontal field of view, while a Track To constraint keeps it
aimed at the centre with a level horizon. It is made the way a user would
make it: the camera rides on an empty ("Pivot") that turns about the centre,
its height and focal length are keyed, and the field and the arena's walls
are drawn for reference (they are not exported).

At the plug-in's default scale of 100 game units per metre the 30 m radius
becomes 3000 units, inside the side walls (x = +-4096) and the back walls
(y = +-5120), and the highest point 1500 units, under the ceiling (2044).
The shot starts on Blender's -Y side, which stays the game's -Y side.

--output defaults to examples/data/flycue/orbit.json; --save also writes the
scene as a .blend file to look at or change.
"""

import argparse
import math
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "blender"))
import flycue.blender.command_line  # noqa: E402  (needs the path above)

FPS = 60
FIRST_FRAME = 1
LAST_FRAME = 601  # 10 seconds
RADIUS = 30.0  # metres
START_HEIGHT = 2.0
END_HEIGHT = 15.0
START_FOV = 80.0  # degrees, horizontal
END_FOV = 60.0
SENSOR_WIDTH = 36.0  # mm; a landscape frame fits the sensor to its width

# The arena in metres at scale 100: half widths and the ceiling.
ARENA_HALF_X = 40.96
ARENA_HALF_Y = 51.20
ARENA_HEIGHT = 20.44


def lens_for(fov_degrees):
    """Focal length giving this horizontal field of view on the sensor."""
    return SENSOR_WIDTH / 2.0 / math.tan(math.radians(fov_degrees) / 2.0)


def add_object(scene, name, data=None):
    obj = bpy.data.objects.new(name, data)
    scene.collection.objects.link(obj)
    return obj


def add_box(scene, name, half_x, half_y, bottom, top):
    """A box mesh (a flat one when bottom == top), for reference only."""
    corners = [(x, y, z) for z in (bottom, top) for y in (-half_y, half_y)
               for x in (-half_x, half_x)]
    faces = [(0, 1, 3, 2)] if bottom == top else [
        (0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3),
        (0, 4, 6, 2), (1, 3, 7, 5)]
    if bottom == top:
        corners = corners[:4]
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(corners, [], faces)
    obj = add_object(scene, name, mesh)
    obj.hide_render = True
    return obj


def build_scene(last_frame=LAST_FRAME):
    """The scene, stretched over frames 1 to last_frame (601 by default)."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.name = "Orbit"
    scene.render.fps = FPS
    scene.render.fps_base = 1.0
    scene.frame_start = FIRST_FRAME
    scene.frame_end = last_frame
    scene.render.resolution_x, scene.render.resolution_y = 1920, 1080

    add_box(scene, "Field", ARENA_HALF_X, ARENA_HALF_Y, 0.0, 0.0)
    arena = add_box(scene, "Arena", ARENA_HALF_X, ARENA_HALF_Y, 0.0,
                    ARENA_HEIGHT)
    arena.display_type = 'WIRE'

    centre = add_object(scene, "Centre")
    centre.empty_display_type = 'SPHERE'

    # One full turn of the pivot carries the camera round the centre; two
    # Bezier keys (Blender's default) ease the turn in and out.
    pivot = add_object(scene, "Pivot")
    pivot.rotation_euler = (0.0, 0.0, 0.0)
    pivot.keyframe_insert("rotation_euler", index=2, frame=FIRST_FRAME)
    pivot.rotation_euler = (0.0, 0.0, 2.0 * math.pi)
    pivot.keyframe_insert("rotation_euler", index=2, frame=last_frame)

    data = bpy.data.cameras.new("Camera")
    data.sensor_fit = 'AUTO'
    data.sensor_width = SENSOR_WIDTH
    camera = add_object(scene, "Camera", data)
    camera.parent = pivot
    scene.camera = camera
    constraint = camera.constraints.new('TRACK_TO')
    constraint.target = centre
    constraint.track_axis = 'TRACK_NEGATIVE_Z'
    constraint.up_axis = 'UP_Y'
    for frame, height, fov in ((FIRST_FRAME, START_HEIGHT, START_FOV),
                               (last_frame, END_HEIGHT, END_FOV)):
        camera.location = (0.0, -RADIUS, height)
        camera.keyframe_insert("location", frame=frame)
        data.lens = lens_for(fov)
        data.keyframe_insert("lens", frame=frame)

    scene.frame_set(FIRST_FRAME)
    return scene


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b --factory-startup --python examples/orbit_scene.py "
             "--")
    parser.add_argument("--output", default=os.path.join(
        HERE, "data", "flycue", "orbit.json"))
    parser.add_argument("--save", help="also save the scene to this .blend")
    args = parser.parse_args(argv)
    build_scene()
    if args.save:
        bpy.ops.wm.save_as_mainfile(filepath=os.path.abspath(args.save))
    # The add-on's own command line, as a user would run it on the .blend.
    return flycue.blender.command_line.main(["--output", args.output])


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
