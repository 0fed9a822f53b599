"""Actions, F-curves and their keys, made in bulk: the one place the
importers make an action or an F-curve, give an action to what it animates,
and fill a curve.

The keys go in as Blender's API takes them fastest: keyframe_points.add,
then foreach_set of the frames and values from a buffer of 32-bit floats,
the type Blender keeps them in (from a list without numpy), and of the
interpolations from a list.
"""

import bpy

from . import compat

# Blender keeps a key in a BezTriple of 72 bytes, and keyframe_points.add
# stops Blender when it cannot get them; so does the copy of them its
# evaluation makes, and the undo step's. Four times that is asked of the
# system first (see reserve_keys).
KEY_BYTES = 4 * 72


def interpolation(name):
    """The number Blender keeps for a key's interpolation ('LINEAR', ...)."""
    return (bpy.types.Keyframe.bl_rna.properties["interpolation"]
            .enum_items[name].value)


def new_action(changes, name, id_type='OBJECT'):
    """A new action for a data-block of id_type, made through changes
    (removed with them)."""
    action = changes.make(bpy.data.actions, name)
    compat.prepare_action(action, id_type, name)
    return action


def animate(changes, id_block, action):
    """id_block animated by action: its animation data made when it has
    none, and the action assigned, both through changes."""
    if id_block.animation_data is None:
        id_block.animation_data_create()
        changes.then(id_block.animation_data_clear)
    changes.assign(id_block.animation_data, "action", action)
    slot = compat.slot_property(id_block.animation_data)
    if slot is not None:
        changes.assign(id_block.animation_data, slot, action.slots[0])


def new_fcurve(action, data_path, index):
    """A new F-curve of the action for data_path[index]."""
    return compat.action_fcurves(action).new(data_path, index=index)


def _numpy():
    try:
        import numpy
    except ImportError:
        return None
    return numpy


def key_kinds(count, kind, holds=(), hold_kind=None):
    """The interpolations of count keys for fill_keys: kind (a number of
    interpolation()), hold_kind at the indices holds. A list: Blender keeps
    the interpolation in a signed byte (3.4) or an unsigned one (4.3), and
    takes a buffer of the other type one key at a time, slower than a list.
    Made once for the curves that share them."""
    kinds = [kind] * count
    for index in holds:
        kinds[index] = hold_kind
    return kinds


def fill_keys(curve, frames, values, kinds):
    """Keys at the frames with the values and the interpolations kinds
    (key_kinds) on a curve with none yet."""
    count = len(frames)
    curve.keyframe_points.add(count)
    numpy = _numpy()
    if numpy is not None:
        points = numpy.empty(2 * count, dtype=numpy.float32)
        points[0::2] = frames
        points[1::2] = values
    else:
        points = [number for pair in zip(frames, values) for number in pair]
    curve.keyframe_points.foreach_set("co", points)
    curve.keyframe_points.foreach_set("interpolation", kinds)
    compat.keys_filled(curve)


def reserve_keys(count):
    """Whether the system gives the memory that count keys take in Blender:
    asked for as address space, not touched, and given back at once."""
    import mmap
    size = count * KEY_BYTES
    if size <= 0:
        return True
    try:
        mmap.mmap(-1, size).close()
    except (OSError, OverflowError, ValueError):
        return False
    return True
