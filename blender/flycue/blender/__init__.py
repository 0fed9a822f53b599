"""The add-on's modules that work in Blender (they import bpy): the bake,
the import of an animation or a capture, the arena guide, the operators,
the preferences and the command line, over the plain modules in io/."""
