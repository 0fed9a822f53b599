"""The flycue tab of the 3D Viewport's sidebar: the imported capture, the
replay time at the current frame and the start time the export will print,
and the route's buttons (export, import the capture again, the arena guide
at the capture's scale, the shot templates, the console lines).
"""

import os

import bpy

from ..io.capture_route import capture_record, console_lines
from ..io.game import GAME_SCALE
from ..io.numbers import console_float
from .capture_import import NAME_PROPERTY, PATH_PROPERTY, RANGE_PROPERTY
from .capture_scene import find_capture
from .sampling import scene_fps

# The file the scene's last export wrote.
EXPORT_NAME_PROPERTY = "flycue_export_name"


def _replay_time(scene, frame):
    record = capture_record(scene)
    return None if record is None else record.replay_time(frame, scene_fps(scene))


def start_time(scene):
    """The replay time of the scene's first frame, as the export prints it;
    None without an imported capture."""
    return _replay_time(scene, scene.frame_start)


def replay_time_now(scene):
    return _replay_time(scene, scene.frame_current + scene.frame_subframe)


def capture_scale(scene):
    record = capture_record(scene)
    return record.scale if record is not None and record.scale else GAME_SCALE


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
    """The lines that play the scene's export on the captured replay, the
    scale set whatever it is; None without an imported capture."""
    record = capture_record(scene)
    if record is None:
        return None
    return console_lines(record, scene.frame_start, scene_fps(scene), export_name(scene),
                         scale_always=True)


class SCENE_OT_flycue_copy_console_lines(bpy.types.Operator):
    """Copy the console lines that play the export on the captured replay"""

    bl_idname = "scene.flycue_copy_console_lines"
    bl_label = "Copy Console Lines"

    @classmethod
    def poll(cls, context):
        return capture_record(context.scene) is not None

    def execute(self, context):
        lines = scene_console_lines(context.scene)
        context.window_manager.clipboard = "\n".join(lines) + "\n"
        self.report({'INFO'}, "flycue: copied %s" % "; ".join(lines))
        return {'FINISHED'}


class SCENE_OT_flycue_reimport_capture(bpy.types.Operator):
    """Import the scene's capture again from its file, at the scale it was
    imported at: the earlier import's objects get the new keys"""

    bl_idname = "scene.flycue_reimport_capture"
    bl_label = "Re-import Capture"
    bl_options = {'REGISTER', 'UNDO'}

    @classmethod
    def poll(cls, context):
        collection = find_capture(context.scene)
        return collection is not None and bool(collection.get(PATH_PROPERTY))

    def execute(self, context):
        collection = find_capture(context.scene)
        return bpy.ops.import_scene.flycue_capture(filepath=collection[PATH_PROPERTY],
                                                   scale=capture_scale(context.scene))


class VIEW3D_PT_flycue(bpy.types.Panel):
    bl_space_type = 'VIEW_3D'
    bl_region_type = 'UI'
    bl_category = "flycue"
    bl_label = "flycue"

    def draw(self, context):
        scene = context.scene
        layout = self.layout
        collection = find_capture(scene)
        record = capture_record(scene)
        box = layout.box()
        if collection is None or record is None:
            box.label(text="No capture imported", icon='INFO')
            box.operator("import_scene.flycue_capture", text="Import Capture...")
        else:
            box.label(text=collection.get(NAME_PROPERTY) or collection.name,
                      icon='SCENE_DATA')
            span = collection.get(RANGE_PROPERTY)
            if span is not None and len(span) == 2:
                box.label(text="Replay %s to %s s" % (console_float(span[0]),
                                                      console_float(span[1])))
            box.label(text="Imported at scale %s%s" % (
                console_float(capture_scale(scene)),
                ", %s fps" % console_float(record.fps) if record.fps else ""))
            box.label(text="Replay time here: %.3f s" % replay_time_now(scene))
            box.label(text="flycue_start_time %s" % console_float(start_time(scene)))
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
