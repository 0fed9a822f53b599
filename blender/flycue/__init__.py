"""flycue: bake a Blender camera animation for the flycue replay plug-in.

The plug-in replays the camera inside Rocket League's replay viewer, where
nothing of Blender's scene exists any more: no constraints, no parents, no
drivers, no sensor settings. So the exporter bakes everything the camera
shows into plain keys -- world-space location, world orientation and the
horizontal field of view -- sampled at a fixed set of moments, and the game
shows the latest key at or before each moment.

The file is a JSON array of keys, one per line:

    {"time": 0, "location": [x, y, z], "rotation": [w, x, y, z], "fov": 1.2}

time in seconds from the first sampled moment, location in Blender units
(metres), rotation a unit quaternion of the camera's world orientation in
Blender's own camera convention (looking down local -Z, local +Y up), fov the
horizontal field of view of the rendered frame in radians.

This folder is the add-on: installed from a zip of it (blender/make_zip.py)
as a legacy add-on (bl_info below) or, in Blender 4.2 and later, as an
extension (blender_manifest.toml beside this file). Every module with user
interface has register() and unregister(); this file calls them in the order
of _modules(), and backwards on unregister. The modules that import Blender
are in blender/, the plain ones (numbers, framing, the file's reader, ...) in
io/; those in blender/ are imported in _modules(), not here, so that the
plain ones import without Blender, for their tests.
"""

bl_info = {
    "name": "flycue camera export",
    "author": "flycue",
    "version": (1, 1, 0),
    "blender": (3, 4, 0),
    "location": "File > Export / Import > flycue camera animation (.json); "
                "File > Import > flycue capture (.json); "
                "Add > flycue arena guide, flycue Shot; "
                "3D Viewport > Sidebar > flycue",
    "description": "Bake a camera animation into keys for the flycue "
                   "Rocket League replay plug-in",
    "category": "Import-Export",
}


def _modules():
    from .blender import (arena_guide, capture_operator, export_operator, import_operator,
                          panel, preferences, shot_operators)
    return (preferences, export_operator, import_operator, capture_operator, arena_guide,
            shot_operators, panel)


def register():
    for module in _modules():
        module.register()


def unregister():
    for module in reversed(_modules()):
        module.unregister()
