"""The flycue tab of the 3D Viewport's sidebar: the imported capture, the
replay time at the current frame and the start time the export will print,
and the route's buttons (export, import the capture again, the arena guide
at the capture's scale, the shot templates, the console lines).
"""

import os

import bpy

from ..io.capture_plan import REPLAY_FRAME_PROPERTY, REPLAY_TIME_PROPERTY, replay_time_at
from ..io.console_lines import console_lines
from ..io.game import GAME_SCALE
from ..io.numbers import format_float32
from .capture_scene import find_capture
from .sampling import scene_fps

# The file name the last export from the panel's scene wrote.
EXPORT_NAME_PROPERTY = "flycue_export_name"


def start_time(scene):
    """The replay time of the scene's first frame, as the export prints it;
    None without an imported capture."""
    if REPLAY_TIME_PROPERTY not in scene.keys() or REPLAY_FRAME_PROPERTY not in scene.keys():
        return None
    return replay_time_at(scene.frame_start, scene[REPLAY_FRAME_PROPERTY],
                          scene[REPLAY_TIME_PROPERTY], scene_fps(scene))


def replay_time_now(scene):
    if REPLAY_TIME_PROPERTY not in scene.keys() or REPLAY_FRAME_PROPERTY not in scene.keys():
        return None
    frame = scene.frame_current + scene.frame_subframe
    return replay_time_at(frame, scene[REPLAY_FRAME_PROPERTY], scene[REPLAY_TIME_PROPERTY],
                          scene_fps(scene))


def capture_scale(scene):
    collection = find_capture(scene)
    if collection is not None and "flycue_scale" in collection.keys():
        return float(collection["flycue_scale"])
    return GAME_SCALE


def remember_export(scene, filepath):
    """Records the file an export wrote, for the console lines' flycue_load."""
    name = os.path.basename(filepath)
    scene[EXPORT_NAME_PROPERTY] = name.encode("utf-8", "surrogateescape").decode(
        "utf-8", "replace")


def export_name(scene):
    """The file the console lines load: the last export's, else the name the
    export proposes (the .blend file's, with .json)."""
    name = scene.get(EXPORT_NAME_PROPERTY)
    if name:
        return name
    blend = bpy.data.filepath
    return (os.path.splitext(os.path.basename(blend))[0] if blend else "untitled") + ".json"


def scene_console_lines(scene):
    start = start_time(scene)
    return console_lines(export_name(scene), capture_scale(scene),
                         start if start is not None else 0.0)


class SCENE_OT_flycue_copy_console_lines(bpy.types.Operator):
    """Copy the console lines that play the export on the captured replay"""

    bl_idname = "scene.flycue_copy_console_lines"
    bl_label = "Copy Console Lines"

    def execute(self, context):
        lines = scene_console_lines(context.scene)
        context.window_manager.clipboard = "\n".join(lines) + "\n"
        self.report({'INFO'}, "flycue: copied %s" % "; ".join(lines))
        return {'FINISHED'}


class SCENE_OT_flycue_reimport_capture(bpy.types.Operator):
    """Import the scene's capture again from its file, at the scale it was
    imported at"""

    bl_idname = "scene.flycue_reimport_capture"
    bl_label = "Re-import Capture"
    bl_options = {'REGISTER', 'UNDO'}

    @classmethod
    def poll(cls, context):
        collection = find_capture(context.scene)
        return collection is not None and collection.get("flycue_capture_path")

    def execute(self, context):
        collection = find_capture(context.scene)
        return bpy.ops.import_scene.flycue_capture(
            filepath=collection["flycue_capture_path"],
            scale=float(collection.get("flycue_scale", GAME_SCALE)))


class VIEW3D_PT_flycue(bpy.types.Panel):
    bl_space_type = 'VIEW_3D'
    bl_region_type = 'UI'
    bl_category = "flycue"
    bl_label = "flycue"

    def draw(self, context):
        scene = context.scene
        layout = self.layout
        collection = find_capture(scene)
        box = layout.box()
        if collection is None:
            box.label(text="No capture imported", icon='INFO')
            box.operator("import_scene.flycue_capture", text="Import Capture...")
        else:
            box.label(text=collection.get("flycue_replay_name") or collection.name,
                      icon='SCENE_DATA')
            span = collection.get("flycue_time_range")
            if span is not None:
                box.label(text="Replay %s to %s s" % (format_float32(span[0]),
                                                      format_float32(span[1])))
            fps = collection.get("flycue_fps")
            box.label(text="Imported at scale %s%s" % (
                format_float32(capture_scale(scene)),
                ", %s fps" % format_float32(fps) if fps else ""))
            now = replay_time_now(scene)
            if now is not None:
                box.label(text="Replay time here: %.3f s" % now)
            start = start_time(scene)
            if start is not None:
                box.label(text="flycue_start_time %s" % format_float32(start))
        column = layout.column(align=True)
        column.operator("export_anim.flycue", text="Export...", icon='EXPORT')
        column.operator(SCENE_OT_flycue_reimport_capture.bl_idname, icon='FILE_REFRESH')
        guide = column.operator("object.flycue_arena_guide", text="Add Arena Guide",
                                icon='MESH_GRID')
        guide.scale = capture_scale(scene)
        column.menu("VIEW3D_MT_flycue_shot", text="Add Shot", icon='CAMERA_DATA')
        column.operator(SCENE_OT_flycue_copy_console_lines.bl_idname, icon='COPYDOWN')


CLASSES = (SCENE_OT_flycue_copy_console_lines, SCENE_OT_flycue_reimport_capture,
           VIEW3D_PT_flycue)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)


def unregister():
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
