"""The standard arena as a wireframe guide object in Blender.

Add > flycue arena guide builds it from io/arena.json, the
description of the arena the host program draws too, vertex for vertex, read
as the host reads it (arena_description). It is placed and sized the way
the exporter's shots play: a game point
(x, y, z) lies at Blender (-x / s, y / s, z / s), s being the game units per
Blender metre (the plug-in's flycue_scale), so a shot designed around the
guide lands on the field in the game.
"""

import bpy
from bpy.props import FloatProperty

from ..io.arena_description import ArenaError, read_arena
from ..io.game import GAME_SCALE
from ..io.game_axes import game_to_blender

GUIDE_NAME = "flycue arena guide"
DEFAULT_SCALE = GAME_SCALE


def add_arena_guide(context, scale=DEFAULT_SCALE):
    """Adds the guide to the active collection and returns the object."""
    if not scale > 0.0:
        raise ArenaError("the scale must be positive, not %r" % scale)
    vertices, edges = read_arena()
    mesh = bpy.data.meshes.new(GUIDE_NAME)
    mesh.from_pydata([game_to_blender(v, scale) for v in vertices], edges, [])
    mesh.update()
    guide = bpy.data.objects.new(GUIDE_NAME, mesh)
    guide["flycue_scale"] = scale
    # A guide for the eye only: it never renders.
    guide.hide_render = True
    guide.display_type = 'WIRE'
    context.collection.objects.link(guide)
    return guide


class OBJECT_OT_flycue_arena_guide(bpy.types.Operator):
    """Add the standard Rocket League arena as a wireframe, placed and sized as
    flycue plays a shot at this scale"""

    bl_idname = "object.flycue_arena_guide"
    bl_label = "flycue arena guide"
    bl_options = {'REGISTER', 'UNDO'}

    scale: FloatProperty(
        name="Scale",
        description="Game units per Blender metre, as flycue_scale in the "
                    "game (100 by default)",
        default=DEFAULT_SCALE, min=0.001, soft_max=1000.0)

    def execute(self, context):
        try:
            guide = add_arena_guide(context, self.scale)
        except ArenaError as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}
        for other in context.view_layer.objects:
            other.select_set(False)
        guide.select_set(True)
        context.view_layer.objects.active = guide
        return {'FINISHED'}


def _menu_add(self, context):
    self.layout.operator(OBJECT_OT_flycue_arena_guide.bl_idname,
                         text="flycue arena guide", icon='MESH_GRID')


def register():
    bpy.utils.register_class(OBJECT_OT_flycue_arena_guide)
    bpy.types.VIEW3D_MT_add.append(_menu_add)


def unregister():
    bpy.types.VIEW3D_MT_add.remove(_menu_add)
    bpy.utils.unregister_class(OBJECT_OT_flycue_arena_guide)
