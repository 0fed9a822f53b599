"""Bringing a capture into the scene: a collection with the ball and a car
per player, keyed at every sample (capture_plan works out what).

Keys are linear, as the game moves its actors straight from one tick's pose
to the next; the last key of a segment holds, and an actor off the field is
hidden (in the viewport and the render) until it comes back, so that a car
that left and came back is a gap, not a leap across the field.

Importing a capture of the same replay into a scene that holds one already
updates what the earlier import made there: its objects keep their names
and whatever the user gave them (constraints, parents, modifiers, a mesh of
their own), and get the new keys; a player new to the capture gets a new
object in the same collection. The scene changes only when the import
succeeds: everything is read, checked and worked out first, then made; on
any failure on the way, a lack of memory included, what was made is removed
and what was changed is put back. The import uses no data-block it did not
make (a material of the user's with the name it would give one is left
alone).
"""

import dataclasses
import gc
import os

import bpy

from ..io.capture_file import read_capture
from ..io.capture_plan import (REPLAY_END_PROPERTY, REPLAY_FPS_PROPERTY, REPLAY_FRAME_PROPERTY,
                               REPLAY_SCALE_PROPERTY, REPLAY_TIME_PROPERTY, ball_mesh,
                               car_mesh, colour_of, frame_of, plan_capture)
from ..io.errors import FlycueError
from ..io.numbers import console_float
from ..io.wording import count, shown_text
from .changes import Changes
from .event_markers import place_event_markers
from .keying import (KEY_BYTES, animate, fill_keys, interpolation, key_kinds, new_action,
                     new_fcurve, reserve_keys)
from .sampling import scene_fps

# What the import puts on what it makes: the capture it came from (on the
# collection, its objects, their actions and the meshes), the actor an
# object shows, and what a material is for ("ball", "team 0").
CAPTURE_TAG = "flycue_capture"
ACTOR_TAG = "flycue_actor"
MATERIAL_TAG = "flycue_material"
MESH_NAMES = {"ball": "flycue ball", "car": "flycue car hitbox"}


# What the import records on the capture's collection besides the scene's
# record (capture_route): the file, for importing it again, and what the
# flycue tab shows of it.
PATH_PROPERTY = "flycue_capture_path"
NAME_PROPERTY = "flycue_replay_name"
RANGE_PROPERTY = "flycue_time_range"


def record_import(collection, capture, filepath, changes=None):
    # A path that is not UTF-8 reaches Python with surrogates, which
    # Blender's properties cannot hold.
    filepath = filepath.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    for name, value in ((PATH_PROPERTY, filepath), (NAME_PROPERTY, capture.replay_name),
                        (RANGE_PROPERTY, list(capture.time_range()))):
        if changes is not None:
            changes.put(collection, name, value)
        else:
            collection[name] = value


@dataclasses.dataclass
class CaptureImportResult:
    collection: object
    objects: list
    samples: int
    first_time: float
    last_time: float
    frame_start: int
    capture_end: int       # the frame the capture ends on
    frame_end: tuple       # the scene's end frame before and after
    set_frame_range: bool
    updated: list          # the names of the earlier import's objects given the new keys
    notes: list

    def summary(self, filepath):
        if self.updated:
            added = len(self.objects) - len(self.updated)
            made = "updated collection '%s' from '%s' (%s%s)" % (
                shown_text(self.collection.name), shown_text(filepath),
                count(len(self.updated), "object") + " given new keys",
                ", %s added" % count(added, "object") if added else "")
        else:
            made = "imported '%s' into collection '%s'" % (
                shown_text(filepath), shown_text(self.collection.name))
        before, after = self.frame_end
        if not self.set_frame_range:
            end = ("the scene's end frame stays %d (Set Frame Range is off); the capture "
                   "ends on frame %d" % (after, self.capture_end))
        elif before != after:
            end = "the scene's end frame goes from %d to %d" % (before, after)
        else:
            end = "the scene's end frame stays %d" % after
        return ("%s: %s, replay time %s to %s s, of %s; frame %d shows replay time %s s; %s"
                % (made, count(self.samples, "sample"), console_float(self.first_time),
                   console_float(self.last_time), count(len(self.objects), "actor"),
                   self.frame_start, console_float(self.first_time), end))


def capture_key(capture, filepath):
    """What makes two captures the same play for an update: the replay's id
    (a capture of the same replay updates the earlier one), else its name,
    else the file's name."""
    return capture.replay_id or capture.replay_name or os.path.basename(filepath)


def _actor_key(actor, player, team):
    return (actor, shown_text(player), team if actor == "car" else -1)


def _ours(block, key):
    return block is not None and block.library is None and block.get(CAPTURE_TAG) == key


def _earlier_import(scene, key):
    """The collection an earlier import of this capture made in the scene,
    and its objects by actor; (None, {}) when there is none."""
    for collection in _children(scene.collection):
        if _ours(collection, key):
            objects = {}
            for obj in collection.all_objects:
                if _ours(obj, key) and obj.get(ACTOR_TAG) in ("ball", "car"):
                    actor = obj[ACTOR_TAG]
                    found = _actor_key(actor, obj.get("flycue_player", ""),
                                       obj.get("flycue_team", -1))
                    objects.setdefault(found, obj)
            return collection, objects
    return None, {}


def _children(collection):
    for child in collection.children:
        yield child
        yield from _children(child)


def _material(role, colour, changes, made):
    """The import's own material for role: one an import made, else a new
    one; never one of the user's."""
    if role in made:
        return made[role]
    material = next((m for m in bpy.data.materials
                     if m.library is None and m.get(MATERIAL_TAG) == role), None)
    if material is None:
        material = changes.make(bpy.data.materials, "flycue %s" % role)
        material[MATERIAL_TAG] = role
        material.diffuse_color = colour
        material.use_nodes = True
        principled = material.node_tree.nodes.get("Principled BSDF")
        if principled is not None:
            principled.inputs["Base Color"].default_value = colour
    made[role] = material
    return material


def _keyed_action(plan, key, changes):
    """A new action with the object's keys."""
    action = new_action(changes, plan.name + " capture")
    action[CAPTURE_TAG] = key
    linear, constant = interpolation('LINEAR'), interpolation('CONSTANT')
    kinds = key_kinds(len(plan.frame_column), linear, plan.holds, constant)
    for path, columns in (("location", plan.location_columns),
                          ("rotation_quaternion", plan.rotation_columns)):
        for index, values in enumerate(columns):
            fill_keys(new_fcurve(action, path, index), plan.frame_column, values, kinds)
    if plan.visibility:
        frames = [frame for frame, hidden in plan.visibility]
        hidden = [1.0 if hide else 0.0 for frame, hide in plan.visibility]
        kinds = key_kinds(len(frames), constant)
        for path in ("hide_viewport", "hide_render"):
            fill_keys(new_fcurve(action, path, 0), frames, hidden, kinds)
    return action


def _show_object(obj, plan, scale, mesh, material, key, changes):
    """Gives the object the plan's action, pose and look; an object of an
    earlier import keeps what is not the import's own."""
    if obj.data is None or _ours(obj.data, key):
        changes.assign(obj, "data", mesh)
    if _ours(obj.data, key):
        # The mesh is shared: each object holds its own material.
        slot = obj.material_slots[0]
        if slot.material is None or slot.material.get(MATERIAL_TAG):
            changes.assign(slot, "link", 'OBJECT')
            changes.assign(slot, "material", material)
    changes.assign(obj, "color", colour_of(plan))
    # Shown unless the keys hide it: an earlier import's keys may have left
    # it hidden.
    changes.assign(obj, "hide_viewport", False)
    changes.assign(obj, "hide_render", False)
    changes.assign(obj, "rotation_mode", 'QUATERNION')
    changes.assign(obj, "location", plan.first_key(plan.location_columns))
    changes.assign(obj, "rotation_quaternion", plan.first_key(plan.rotation_columns))
    changes.put(obj, CAPTURE_TAG, key)
    changes.put(obj, ACTOR_TAG, plan.actor)
    changes.put(obj, "flycue_scale", scale)
    if plan.actor == "car":
        changes.put(obj, "flycue_player", shown_text(plan.player))
        changes.put(obj, "flycue_team", plan.team)


def _meshes(plan, scale, key, changes):
    meshes = {}
    for actor, (vertices, faces) in (("ball", ball_mesh(scale)), ("car", car_mesh(scale))):
        if any(p.actor == actor for p in plan.objects):
            mesh = changes.make(bpy.data.meshes, MESH_NAMES[actor])
            mesh[CAPTURE_TAG] = key
            mesh.from_pydata(vertices, [], faces)
            mesh.update()
            mesh.materials.append(None)
            meshes[actor] = mesh
    return meshes


def _make(scene, filepath, capture, plan, scale, key, set_frame_range, event_markers,
          changes):
    """Makes and changes everything; returns the result and the data-blocks
    the update took the place of."""
    collection, earlier = _earlier_import(scene, key)
    meshes = _meshes(plan, scale, key, changes)
    materials = {}
    if collection is None:
        title = capture.replay_name or os.path.splitext(os.path.basename(filepath))[0]
        collection = changes.make(bpy.data.collections,
                                  "flycue capture %s" % shown_text(title))
        collection[CAPTURE_TAG] = key
        scene.collection.children.link(collection)
    replaced = {}
    objects, updated = [], []
    for p in plan.objects:
        obj = earlier.pop(_actor_key(p.actor, p.player, p.team), None)
        action = _keyed_action(p, key, changes)
        if obj is None:
            obj = changes.make(bpy.data.objects, p.name, meshes[p.actor])
            collection.objects.link(obj)
        else:
            updated.append(obj.name)
            old = obj.animation_data.action if obj.animation_data else None
            if _ours(old, key):
                replaced[old.as_pointer()] = (bpy.data.actions, old, action)
            if _ours(obj.data, key) and obj.data != meshes[p.actor]:
                replaced[obj.data.as_pointer()] = (bpy.data.meshes, obj.data, meshes[p.actor])
        role = "ball" if p.actor == "ball" else "team %d" % p.team
        _show_object(obj, p, scale, meshes[p.actor], _material(role, colour_of(p), changes,
                                                                materials), key, changes)
        animate(changes, obj, action)
        objects.append(obj)
    for name, value in ((REPLAY_TIME_PROPERTY, plan.first_time),
                        (REPLAY_FRAME_PROPERTY, plan.frame_start),
                        (REPLAY_FPS_PROPERTY, scene_fps(scene)),
                        (REPLAY_END_PROPERTY, plan.frame_end),
                        (REPLAY_SCALE_PROPERTY, scale)):
        changes.put(scene, name, value)
    before = scene.frame_end
    if set_frame_range:
        changes.assign(scene, "frame_end", plan.frame_end)
    record_import(collection, capture, filepath, changes)
    if event_markers:
        fps = scene_fps(scene)
        place_event_markers(scene, capture, lambda time: frame_of(
            time, plan.first_time, plan.frame_start, fps), changes)
    notes = ["'%s' of the earlier import is not in this capture: it keeps its earlier "
             "keys" % shown_text(obj.name) for obj in earlier.values()]
    result = CaptureImportResult(collection, objects, capture.sample_count(), plan.first_time,
                                 plan.last_time, plan.frame_start, plan.frame_end,
                                 (before, scene.frame_end), set_frame_range, updated, notes)
    return result, list(replaced.values())


def _tidy(replaced):
    """What an update took the place of goes, when nothing else uses it, and
    its replacement takes its name."""
    for blocks, old, new in replaced:
        if old.name in blocks and old.users == 0:
            name = old.name
            blocks.remove(old)
            new.name = name


def _import(scene, filepath, scale, set_frame_range, event_markers):
    capture = read_capture(filepath)
    last = bpy.types.Scene.bl_rna.properties["frame_end"].hard_max
    try:
        plan = plan_capture(capture, scale, scene_fps(scene), scene.frame_start, last)
    except FlycueError as error:
        raise FlycueError("'%s': %s" % (shown_text(filepath), error)) from None
    keys = sum(p.key_count() for p in plan.objects)
    if not reserve_keys(keys):
        raise FlycueError("not enough memory for the %d keys of '%s' (Blender needs about "
                          "%d MB for them); nothing was imported"
                          % (keys, shown_text(filepath), keys * KEY_BYTES // 2 ** 20 + 1))
    changes = Changes()
    try:
        result, replaced = _make(scene, filepath, capture, plan, scale,
                                 capture_key(capture, filepath), set_frame_range,
                                 event_markers, changes)
    except BaseException:
        changes.undo()
        raise
    _tidy(replaced)
    return result


def import_capture(scene, filepath, scale, set_frame_range=True, event_markers=True):
    """Imports the capture into scene; FlycueError, with the scene as it
    was, when the file is not one or Blender cannot hold it."""
    # The file's rows are hundreds of thousands of lists that make no
    # cycles: the cycle collector would walk them again and again.
    collecting = gc.isenabled()
    gc.disable()
    try:
        return _import(scene, filepath, scale, set_frame_range, event_markers)
    except MemoryError:
        pass
    finally:
        if collecting:
            gc.enable()
    # Out of the handler, the file's numbers are freed before the report.
    raise FlycueError("not enough memory to import '%s'; nothing was imported"
                      % shown_text(filepath))
