"""What an import has made and changed in Blender so far, to take it all
back when the import fails on the way: data-blocks made are removed, values
and custom properties changed are put back, in the reverse order."""

import bpy


class Changes:
    """What an import has made and changed so far, to take back."""

    def __init__(self):
        self.made = []    # (bpy.data collection, data-block), in the order made
        self.undos = []   # functions that put a change back, in the order changed

    def make(self, blocks, *args):
        block = blocks.new(*args)
        self.made.append((blocks, block))
        return block

    def assign(self, owner, name, value):
        old = getattr(owner, name)
        if not isinstance(old, (str, bpy.types.ID)) and hasattr(old, "__len__"):
            # A vector or an array is a view of the owner's own numbers.
            old = tuple(old)
        setattr(owner, name, value)
        self.undos.append(lambda: setattr(owner, name, old))

    def put(self, owner, key, value):
        """owner[key] = value, a custom property."""
        had = key in owner.keys()
        old = owner[key] if had else None
        for convert in ("to_dict", "to_list"):
            if hasattr(old, convert):
                old = getattr(old, convert)()
        owner[key] = value
        self.undos.append(lambda: owner.__setitem__(key, old) if had else owner.pop(key, None))

    def then(self, undo):
        self.undos.append(undo)

    def undo(self):
        for undo in reversed(self.undos):
            try:
                undo()
            except Exception:
                pass
        for blocks, block in reversed(self.made):
            try:
                blocks.remove(block)
            except (ReferenceError, RuntimeError):
                pass
