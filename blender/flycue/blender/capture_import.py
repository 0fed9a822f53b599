"""Bringing a capture into the scene: a collection with the ball and a car
per player, keyed at every sample (capture_plan works out what).

Keys are linear, as the game moves its actors straight from one tick's pose
to the next; the last key of a segment holds, and an actor off the field is
hidden (in the viewport and the render) until it comes back, so that a car
that left and came back is a gap, not a leap across the field.
"""

import dataclasses
import os

import bpy

from ..io.capture_file import read_capture
from ..io.capture_plan import (REPLAY_FRAME_PROPERTY, REPLAY_TIME_PROPERTY, ball_mesh,
                               car_mesh, colour_of, plan_capture)
from .sampling import scene_fps


@dataclasses.dataclass
class CaptureImportResult:
    collection: object
    objects: list
    samples: int
    first_time: float
    frame_start: int

    def summary(self, filepath):
        return ("imported %d samples of %d actors from '%s' into collection '%s'; "
                "frame %d shows replay time %.6g s"
                % (self.samples, len(self.objects), filepath, self.collection.name,
                   self.frame_start, self.first_time))


def _name(text):
    # A name that is not UTF-8 reaches Python with surrogates, which
    # Blender's names cannot hold.
    return text.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def _material(name, colour):
    material = bpy.data.materials.get(name)
    if material is None:
        material = bpy.data.materials.new(name)
        material.diffuse_color = colour
        material.use_nodes = True
        principled = material.node_tree.nodes.get("Principled BSDF")
        if principled is not None:
            principled.inputs["Base Color"].default_value = colour
    return material


def _key_fcurves(action, path, frames, values, holds=()):
    """One F-Curve per component of the values, a key per frame."""
    count = len(values[0])
    hold = set(holds)
    for index in range(count):
        curve = action.fcurves.new(path, index=index)
        curve.keyframe_points.add(len(frames))
        coordinates = []
        for frame, value in zip(frames, values):
            coordinates += (frame, value[index])
        curve.keyframe_points.foreach_set("co", coordinates)
        for number, point in enumerate(curve.keyframe_points):
            point.interpolation = 'CONSTANT' if number in hold else 'LINEAR'
        curve.update()


def _make_object(plan, scale, collection, meshes):
    obj = bpy.data.objects.new(_name(plan.name), meshes[plan.actor])
    obj.rotation_mode = 'QUATERNION'
    material = _material("flycue %s" % ("ball" if plan.actor == "ball" else
                                        "team %d" % plan.team), colour_of(plan))
    # The mesh is shared: each object holds its own material.
    slot = obj.material_slots[0]
    slot.link = 'OBJECT'
    slot.material = material
    obj.color = colour_of(plan)
    obj.location = plan.locations[0]
    obj.rotation_quaternion = plan.rotations[0]
    obj["flycue_scale"] = scale
    if plan.actor == "car":
        obj["flycue_player"] = plan.name
        obj["flycue_team"] = plan.team
    collection.objects.link(obj)
    obj.animation_data_create()
    action = bpy.data.actions.new(obj.name + " capture")
    obj.animation_data.action = action
    _key_fcurves(action, "location", plan.frames, plan.locations, plan.holds)
    _key_fcurves(action, "rotation_quaternion", plan.frames, plan.rotations, plan.holds)
    if plan.visibility:
        frames = [frame for frame, hidden in plan.visibility]
        hidden = [(1.0 if hide else 0.0,) for frame, hide in plan.visibility]
        for path in ("hide_viewport", "hide_render"):
            _key_fcurves(action, path, frames, hidden, range(len(frames)))
    return obj


def import_capture(scene, filepath, scale, set_frame_range=True):
    """Imports the capture into scene; FlycueError, with the scene as it
    was, when the file is not one."""
    capture = read_capture(filepath)
    fps = scene_fps(scene)
    plan = plan_capture(capture, scale, fps, scene.frame_start)
    # Nothing is made before this point: a file refused leaves the scene as it was.
    title = capture.replay_name or os.path.splitext(os.path.basename(filepath))[0]
    collection = bpy.data.collections.new(_name("flycue capture %s" % title))
    scene.collection.children.link(collection)
    meshes = {}
    for actor, name, (vertices, faces) in (("ball", "flycue ball", ball_mesh(scale)),
                                           ("car", "flycue car hitbox", car_mesh(scale))):
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata(vertices, [], faces)
        mesh.update()
        mesh.materials.append(None)
        meshes[actor] = mesh
    objects = [_make_object(p, scale, collection, meshes) for p in plan.objects]
    scene[REPLAY_TIME_PROPERTY] = plan.first_time
    scene[REPLAY_FRAME_PROPERTY] = plan.frame_start
    if set_frame_range:
        scene.frame_end = plan.frame_end
    return CaptureImportResult(collection, objects, capture.sample_count(), plan.first_time,
                               plan.frame_start)
