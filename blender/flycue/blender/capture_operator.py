"""File > Import > flycue capture: the operator and its menu entry."""

import bpy
from bpy.props import BoolProperty, FloatProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

from ..io.game import GAME_SCALE
from .capture_import import import_capture
from .import_report import run_import


class IMPORT_SCENE_OT_flycue_capture(bpy.types.Operator, ImportHelper):
    """Read the ball and the cars a flycue capture recorded in a replay, as
    animated objects on the export's axes, scale and clock"""

    bl_idname = "import_scene.flycue_capture"
    bl_label = "Import flycue capture"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    scale: FloatProperty(
        name="Scale",
        description="Game units per Blender metre, as flycue_scale in the "
                    "game (100 by default)",
        default=GAME_SCALE, min=0.001, soft_max=1000.0)
    set_frame_range: BoolProperty(
        name="Set Frame Range",
        description="End the scene's frame range where the capture ends",
        default=True)
    event_markers: BoolProperty(
        name="Event Markers",
        description="Mark the play's kickoffs, goals and demolitions on the "
                    "timeline, named after who was in them",
        default=True)

    def execute(self, context):
        return run_import(self, lambda: import_capture(
            context.scene, self.filepath, self.scale, set_frame_range=self.set_frame_range,
            event_markers=self.event_markers))


def _menu_import(self, context):
    self.layout.operator(IMPORT_SCENE_OT_flycue_capture.bl_idname,
                         text="flycue capture (.json)")


def register():
    bpy.utils.register_class(IMPORT_SCENE_OT_flycue_capture)
    bpy.types.TOPBAR_MT_file_import.append(_menu_import)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(_menu_import)
    bpy.utils.unregister_class(IMPORT_SCENE_OT_flycue_capture)
