"""The add-on's preferences: the game window the keys are made for."""

import bpy
from bpy.props import EnumProperty, FloatProperty, StringProperty

from ..io.framing import FIT_WIDTH, FITS
from ..io.game import GAME_ASPECT_TEXT
from .sampling import DEFAULT_GAME_FPS

FIT_ITEMS = [
    ('width', "Width", "The game's horizontal angle is Blender's horizontal "
     "angle"),
    ('height', "Height", "The game's vertical angle is Blender's vertical "
     "angle, at the game's aspect"),
    ('crop', "Crop", "The game's frame just covers Blender's whole frame, "
     "for a frame cut out of a capture of the game's window"),
]
assert tuple(item[0] for item in FIT_ITEMS) == FITS


class GameWindowProperties:
    """The game window the keys are made for, declared once for the
    preferences and the export operator, which starts from them."""

    game_fps: FloatProperty(
        name="Game Frame Rate",
        description="Frames per second the game renders; a scene slower "
                    "than this is sampled between its frames at this rate",
        default=DEFAULT_GAME_FPS, min=1.0, soft_max=360.0)
    game_aspect: StringProperty(
        name="Game Aspect",
        description="Width to height of the game's window, as 16:9 or 1.7778",
        default=GAME_ASPECT_TEXT)
    fit: EnumProperty(
        name="Fit", items=FIT_ITEMS, default=FIT_WIDTH,
        description="Which of Blender's angles the game's window keeps")


# The add-on's package, this one's parent: flycue, or as an extension
# bl_ext.<repository>.flycue.
ADDON_PACKAGE = __package__.rpartition(".")[0]


class FlycuePreferences(bpy.types.AddonPreferences, GameWindowProperties):
    bl_idname = ADDON_PACKAGE

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.prop(self, "game_fps")
        layout.prop(self, "game_aspect")
        layout.prop(self, "fit")


class Settings:
    """The preferences' values, or the defaults when the add-on is not
    enabled (a test or script that imports it directly)."""

    def __init__(self, context):
        addon = context.preferences.addons.get(ADDON_PACKAGE)
        prefs = addon.preferences if addon else None
        self.game_fps = prefs.game_fps if prefs else DEFAULT_GAME_FPS
        self.game_aspect_text = prefs.game_aspect if prefs else GAME_ASPECT_TEXT
        self.fit = prefs.fit if prefs else FIT_WIDTH


def register():
    bpy.utils.register_class(FlycuePreferences)


def unregister():
    bpy.utils.unregister_class(FlycuePreferences)
