"""File > Import > flycue camera animation: the operator and its menu entry."""

import bpy
from bpy.props import BoolProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

from .importer import import_camera
from .import_report import run_import


class IMPORT_ANIM_OT_flycue(bpy.types.Operator, ImportHelper):
    """Read a flycue camera animation as an animated camera"""

    bl_idname = "import_anim.flycue"
    bl_label = "Import flycue camera animation"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    set_frame_range: BoolProperty(
        name="Set Frame Range",
        description="Make the scene's frame range the file's keys",
        default=True)
    make_active: BoolProperty(
        name="Make Active Camera",
        description="Make the imported camera the scene's camera",
        default=True)
    bind_marker: BoolProperty(
        name="Bind Marker",
        description="With Make Active Camera, bind the imported camera to a "
                    "marker at its first frame (the marker there, else a new "
                    "one), so that markers bound to other cameras do not "
                    "switch back to theirs",
        default=False)

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "set_frame_range")
        layout.prop(self, "make_active")
        row = layout.row()
        row.enabled = self.make_active
        row.prop(self, "bind_marker")

    def execute(self, context):
        return run_import(self, lambda: import_camera(
            context.scene, self.filepath, set_frame_range=self.set_frame_range,
            make_active=self.make_active, bind_marker=self.bind_marker))


def _menu_import(self, context):
    self.layout.operator(IMPORT_ANIM_OT_flycue.bl_idname,
                         text="flycue camera animation (.json)")


def register():
    bpy.utils.register_class(IMPORT_ANIM_OT_flycue)
    bpy.types.TOPBAR_MT_file_import.append(_menu_import)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(_menu_import)
    bpy.utils.unregister_class(IMPORT_ANIM_OT_flycue)
