"""Project the arena guide's vertices through Blender's own camera.

Run inside Blender:

    blender -b SCENE.blend --python blender/tests/view_reference.py -- \
        --out REF.json [--scale S]

Registers the add-on, adds the guide with its "Add > flycue arena guide"
operator at scale S (100 by default), then at every moment the exporter
samples by default (the sampling code is the add-on's) puts each of the
guide's vertices through world_to_camera_view with the scene's render
resolution and pixel aspect. The output is one JSON object:

    {"half_tangents": [h, v], "clip_start": c,
     "frames": [[[x, y, depth] per vertex] per moment]}

x runs from 0 at the frame's left edge to 1 at its right, y from 0 at the
bottom to 1 at the top, depth along the view in Blender metres;
half_tangents are those of half Blender's horizontal and vertical angles,
from the camera frame Blender draws.
"""

import argparse
import json
import os
import sys

import bpy
from bpy_extras.object_utils import world_to_camera_view

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir))
import flycue.blender.command_line  # noqa: E402  (needs the path above)


def half_tangents(scene, camera):
    corners = camera.data.view_frame(scene=scene)
    depth = abs(corners[0].z)
    return (max(abs(c.x) for c in corners) / depth,
            max(abs(c.y) for c in corners) / depth)


def main(argv):
    parser = argparse.ArgumentParser(
        prog="blender -b SCENE.blend --python view_reference.py --")
    parser.add_argument("--out", required=True)
    parser.add_argument("--scale", type=float, default=100.0)
    args = parser.parse_args(argv)

    flycue.register()
    scene = bpy.context.scene
    result = bpy.ops.object.flycue_arena_guide(scale=args.scale)
    if result != {'FINISHED'}:
        raise SystemExit("view_reference: the arena guide operator returned %r"
                         % (result,))
    guide = bpy.context.view_layer.objects.active
    if guide is None or guide.name != flycue.blender.arena_guide.GUIDE_NAME:
        raise SystemExit("view_reference: the operator did not make the guide "
                         "the active object")
    camera = scene.camera
    frames = []
    for moment in flycue.blender.sampling.sample_moments(scene):
        scene.frame_set(moment.frame, subframe=moment.subframe)
        world = guide.matrix_world
        frames.append([list(world_to_camera_view(scene, camera, world @ v.co))
                       for v in guide.data.vertices])
    with open(args.out, "w", encoding="utf-8") as stream:
        json.dump({"half_tangents": half_tangents(scene, camera),
                   "clip_start": camera.data.clip_start,
                   "vertices": len(guide.data.vertices),
                   "frames": frames}, stream)
    print("view_reference: %d frames of %d vertices"
          % (len(frames), len(guide.data.vertices)))
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
