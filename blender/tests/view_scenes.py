"""Build the extra scenes the camera-view alignment test projects through.

Run inside Blender:

    blender -b --factory-startup --python blender/tests/view_scenes.py -- --out DIR

Each stresses a part of the projection the exporter's scenes leave easy:

    low.blend       half a metre over the floor, the horizon across the
                    middle of the frame and field lines running off it;
                    vertices close to the near plane.
    ceiling.blend   near a corner, looking up at the ceiling at 50 to 60
                    degrees while turning.
    rolled.blend    rolled a quarter turn about the view axis, then on to
                    100 degrees, so the field's up points sideways.
    wide.blend      a 12 mm lens (113 degrees across) circling low.
    narrow.blend    a 70 mm lens (29 degrees across) on the orange goal.
"""

import math
import os
import sys

import bpy
from mathutils import Quaternion

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_scenes import add_camera, new_scene, set_linear, write_scenes  # noqa: E402
import flycue.blender.command_line  # noqa: E402  (make_scenes put it on the path)


def keyed(camera, frame, location, rotation):
    camera.location = location
    camera.rotation_quaternion = rotation
    camera.keyframe_insert("location", frame=frame)
    camera.keyframe_insert("rotation_quaternion", frame=frame)


def view(yaw, tilt, roll=0.0):
    """A camera turned about world Z by yaw, tilted up from looking straight
    down by tilt and rolled about its view axis by roll (degrees)."""
    return (Quaternion((0.0, 0.0, 1.0), math.radians(yaw))
            @ Quaternion((1.0, 0.0, 0.0), math.radians(tilt))
            @ Quaternion((0.0, 0.0, 1.0), math.radians(roll)))


def shot(path, lens, keys, frames=61):
    scene = new_scene(30, 1, frames)
    camera = add_camera(scene, "Camera", lens=lens)
    camera.data.sensor_fit = 'HORIZONTAL'
    camera.data.sensor_width = 36.0
    camera.rotation_mode = 'QUATERNION'
    scene.camera = camera
    for frame, location, rotation in keys:
        keyed(camera, frame, location, rotation)
    set_linear(camera)
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_low(path):
    shot(path, 24.0, [(1, (5.0, -30.0, 0.5), view(-20.0, 88.0)),
                      (61, (-3.0, 5.0, 0.5), view(25.0, 91.0))])


def make_ceiling(path):
    # Near a corner, looking up past the wall's edge at the ceiling's.
    shot(path, 28.0, [(1, (-28.0, -26.0, 3.0), view(125.0, 140.0)),
                      (61, (-31.0, -31.0, 5.0), view(145.0, 150.0))])


def make_rolled(path):
    shot(path, 35.0, [(1, (20.0, -35.0, 6.0), view(30.0, 80.0, 90.0)),
                      (61, (25.0, -20.0, 4.0), view(60.0, 85.0, 100.0))])


def make_wide(path):
    scene_keys = []
    for frame in range(1, 62, 10):
        angle = math.radians(200.0 + 60.0 * (frame - 1) / 60.0)
        location = (20.0 * math.cos(angle), 20.0 * math.sin(angle), 2.0)
        # Facing the centre: the view's yaw is the bearing back to the origin.
        yaw = math.degrees(angle) + 90.0
        scene_keys.append((frame, location, view(yaw, 84.0)))
    shot(path, 12.0, scene_keys)


def make_narrow(path):
    shot(path, 70.0, [(1, (0.0, 0.0, 3.0), view(-8.0, 86.0)),
                      (61, (-4.0, 10.0, 2.0), view(8.0, 87.0))])


SCENES = {
    "low.blend": make_low,
    "ceiling.blend": make_ceiling,
    "rolled.blend": make_rolled,
    "wide.blend": make_wide,
    "narrow.blend": make_narrow,
}


def main(argv):
    return write_scenes(argv, SCENES, "view_scenes")


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
