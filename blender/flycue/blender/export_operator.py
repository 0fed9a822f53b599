"""File > Export > flycue camera animation: the operator and its menu entry.

Run from the menu, the export bakes in steps under a modal operator, with
progress in the window and the status bar, and Esc cancels it without a
file. Run from a script, it bakes at once and has written the file when it
returns. Game Frame Rate, Game Aspect and Fit start from the add-on's
preferences either way: the menu fills them in, and a script's call takes
them for any of the three it does not give.
"""

import bpy
from bpy.props import BoolProperty, FloatProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ExportHelper

from ..io.errors import FlycueError
from ..io.framing import parse_aspect
from ..io.wording import count
from .bake import Bake, ExportOptions
from .panel import remember_export
from .preferences import GameWindowProperties, Settings
from .sampling import CENTRED, START_OF_FRAME


def _camera_names(self, context, edit_text):
    """The search list of the Camera field: the scene's cameras only."""
    return sorted(obj.name for obj in context.scene.objects
                  if obj.type == 'CAMERA' and edit_text.lower()
                  in obj.name.lower())


# The bake that the modal operator runs next: a Bake object cannot pass
# through operator properties.
_next_bake = []


def _report_result(operator, result, filepath, scene):
    remember_export(scene, filepath)
    for warning in result.warnings:
        operator.report({'WARNING'}, "flycue export: %s" % warning)
    operator.report({'INFO'}, "flycue: %s" % result.summary(filepath))


# The options whose default is the add-on's preferences.
_PREFERENCE_OPTIONS = ("game_fps", "game_aspect", "fit")


class EXPORT_ANIM_OT_flycue(bpy.types.Operator, GameWindowProperties, ExportHelper):
    """Bake a camera animation into keys for the flycue replay plug-in"""

    bl_idname = "export_anim.flycue"
    # The help a script's author reads too (bpy.ops' documentation).
    bl_description = ("Bake a camera animation into keys for the flycue "
                      "replay plug-in. Game Frame Rate, Game Aspect and Fit "
                      "not given take the add-on's preferences")
    bl_label = "Export flycue camera animation"
    bl_options = {'REGISTER'}

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    camera: StringProperty(
        name="Camera",
        description="Camera to export for the whole range; empty exports "
                    "the scene's active camera frame by frame, following "
                    "the cameras bound to markers as a render does",
        default="", options={'SKIP_SAVE'}, search=_camera_names)
    use_scene_range: BoolProperty(
        name="Scene Frame Range",
        description="Export the scene's frame range; off to choose the range",
        default=True,
    )
    frame_start: IntProperty(
        name="Start", description="First frame to export", default=1)
    frame_end: IntProperty(
        name="End", description="Last frame to export (included)",
        default=250)
    use_rate: BoolProperty(
        name="Fixed Key Rate",
        description="Sample a fixed number of keys per second, between "
                    "frames if needed; off: one key per frame, or the "
                    "game's frame rate for a slower scene",
        default=False,
    )
    rate: FloatProperty(
        name="Keys per Second",
        description="Keys per second when sampling at a fixed rate",
        default=60.0, min=0.01, soft_max=240.0,
    )
    centre_keys: BoolProperty(
        name="Centre Keys on Frames",
        description="Time each key half a key interval early, so the key "
                    "the game holds is always the one nearest in time; off: "
                    "each key at the start of its frame",
        default=True,
    )

    def invoke(self, context, event):
        # Start from the scene's range, so switching the scene range off
        # begins with numbers that make sense for this file.
        if self.use_scene_range:
            self.frame_start = context.scene.frame_start
            self.frame_end = context.scene.frame_end
        settings = Settings(context)
        self.game_fps = settings.game_fps
        self.game_aspect = settings.game_aspect_text
        self.fit = settings.fit
        return ExportHelper.invoke(self, context, event)

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        layout.prop(self, "camera")
        if not self.camera:
            scene = context.scene
            bound = sorted({m.camera.name for m in scene.timeline_markers
                            if m.camera})
            active = scene.camera.name if scene.camera else "none"
            layout.label(text="Markers: " + ", ".join(bound) if bound
                         else "Active camera: " + active)
        layout.prop(self, "use_scene_range")
        column = layout.column(align=True)
        column.enabled = not self.use_scene_range
        column.prop(self, "frame_start")
        column.prop(self, "frame_end")
        layout.prop(self, "use_rate")
        row = layout.row()
        row.enabled = self.use_rate
        row.prop(self, "rate")
        layout.prop(self, "game_fps")
        layout.prop(self, "centre_keys")
        layout.prop(self, "game_aspect")
        layout.prop(self, "fit")

    def options_from_fields(self):
        return ExportOptions(
            camera_name=self.camera or None,
            frame_start=None if self.use_scene_range else self.frame_start,
            frame_end=None if self.use_scene_range else self.frame_end,
            rate=self.rate if self.use_rate else None,
            game_fps=self.game_fps,
            timing=CENTRED if self.centre_keys else START_OF_FRAME,
            game_aspect=parse_aspect(self.game_aspect),
            fit=self.fit)

    def execute(self, context):
        # A script's call, which has no invoke(), starts from the
        # preferences too; what it gives wins.
        given = [name for name in _PREFERENCE_OPTIONS
                 if self.properties.is_property_set(name)]
        if len(given) < len(_PREFERENCE_OPTIONS):
            settings = Settings(context)
            for name, value in zip(_PREFERENCE_OPTIONS, (
                    settings.game_fps, settings.game_aspect_text,
                    settings.fit)):
                if name not in given:
                    setattr(self, name, value)
        try:
            bake = Bake(context.scene, self.filepath,
                        self.options_from_fields(), context.view_layer)
        except FlycueError as error:
            self.report({'ERROR'}, "flycue export: %s" % error)
            return {'CANCELLED'}
        if self.options.is_invoke and context.window is not None:
            # Chosen in the file browser: bake in the background of the UI.
            _next_bake[:] = [bake]
            return bpy.ops.export_anim.flycue_bake('INVOKE_DEFAULT')
        try:
            result = bake.run()
        except FlycueError as error:
            self.report({'ERROR'}, "flycue export: %s" % error)
            return {'CANCELLED'}
        _report_result(self, result, self.filepath, bake.scene)
        return {'FINISHED'}


class BakeProgress:
    """What the modal operator does on each tick and on Esc, apart from
    Blender's events, so that it can be driven in a test."""

    def __init__(self, bake, window_manager, workspace):
        self.bake = bake
        self.window_manager = window_manager
        self.workspace = workspace
        window_manager.progress_begin(0, bake.total)
        self._status()

    def _status(self):
        if self.workspace is not None:
            self.workspace.status_text_set(
                "flycue: baking %d of %s (Esc cancels)"
                % (self.bake.index, count(self.bake.total, "key")))

    def tick(self, seconds=0.05):
        """Bake a slice; the ExportResult once written, else None."""
        try:
            done = self.bake.step(seconds)
        except BaseException:
            self.cancel()
            raise
        self.window_manager.progress_update(self.bake.index)
        if not done:
            self._status()
            return None
        try:
            return self.bake.finish()
        finally:
            self._end()

    def cancel(self):
        self.bake.cancel()
        self._end()

    def _end(self):
        self.window_manager.progress_end()
        if self.workspace is not None:
            self.workspace.status_text_set(None)


class EXPORT_ANIM_OT_flycue_bake(bpy.types.Operator):
    """Bake the export chosen in the file browser, Esc to cancel"""

    bl_idname = "export_anim.flycue_bake"
    bl_label = "Bake flycue camera animation"
    bl_options = {'INTERNAL'}

    def invoke(self, context, event):
        if not _next_bake:
            return {'CANCELLED'}
        bake = _next_bake.pop()
        self.progress = BakeProgress(bake, context.window_manager,
                                     context.workspace)
        self.timer = context.window_manager.event_timer_add(
            0.001, window=context.window)
        context.window_manager.modal_handler_add(self)
        return {'RUNNING_MODAL'}

    def modal(self, context, event):
        if event.type == 'ESC':
            self.progress.cancel()
            self._stop(context)
            self.report({'WARNING'}, "flycue export cancelled; no file "
                        "written")
            return {'CANCELLED'}
        if event.type != 'TIMER':
            # Hold the user's other input until the bake is done.
            return {'RUNNING_MODAL'}
        try:
            result = self.progress.tick()
        except FlycueError as error:
            self._stop(context)
            self.report({'ERROR'}, "flycue export: %s" % error)
            return {'CANCELLED'}
        except BaseException:
            self._stop(context)
            raise
        if result is None:
            return {'RUNNING_MODAL'}
        self._stop(context)
        _report_result(self, result, self.progress.bake.filepath, self.progress.bake.scene)
        return {'FINISHED'}

    def _stop(self, context):
        context.window_manager.event_timer_remove(self.timer)


def _menu_export(self, context):
    self.layout.operator(EXPORT_ANIM_OT_flycue.bl_idname,
                         text="flycue camera animation (.json)")


def register():
    bpy.utils.register_class(EXPORT_ANIM_OT_flycue)
    bpy.utils.register_class(EXPORT_ANIM_OT_flycue_bake)
    bpy.types.TOPBAR_MT_file_export.append(_menu_export)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(_menu_export)
    bpy.utils.unregister_class(EXPORT_ANIM_OT_flycue_bake)
    bpy.utils.unregister_class(EXPORT_ANIM_OT_flycue)
