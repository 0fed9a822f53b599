"""What differs between the Blenders the add-on supports (3.4 to 5.2), in
the one place that knows which Blender has which.

Actions: Blender 4.4 made them layered: an action animates each data-block
through a slot of its own, and the F-curves of a slot are in its channel
bag, in a keyframe strip of a layer. Before 4.4 the F-curves were the
action's own (action.fcurves); 5.0 removed that list. The add-on makes its
actions and finds their F-curves here.

The sequencer: 4.4 named its top-level strips strips, and 5.0 removed their
old name, sequences.
"""

import bpy

# Blender 4.4 and later: slots, layers, strips and channel bags; the
# sequencer's strips by that name.
LAYERED_ACTIONS = bpy.app.version >= (4, 4, 0)
STRIPS_NAMED_STRIPS = bpy.app.version >= (4, 4, 0)


def new_action(id_block, name):
    """A new, empty action animating id_block (an object, a camera's data,
    ...), whose animation data is made if it has none. From 4.4 on the
    action has one slot, for id_block, and its keyframe strip."""
    action = bpy.data.actions.new(name)
    animation = id_block.animation_data_create()
    animation.action = action
    if LAYERED_ACTIONS:
        slot = action.slots.new(id_type=id_block.id_type, name=id_block.name)
        animation.action_slot = slot
        action.layers.new("Layer").strips.new(type='KEYFRAME')
    return action


def prepare_action(action, id_type, name):
    """From 4.4 on, gives a new action the slot for a data-block of id_type
    ('OBJECT', 'CAMERA', ...) and a keyframe strip, so that action_fcurves
    and assign_slot find them; before 4.4 an action needs neither."""
    if LAYERED_ACTIONS:
        action.slots.new(id_type=id_type, name=name)
        action.layers.new("Layer").strips.new(type='KEYFRAME')


def keys_filled(curve):
    """What a curve needs once its keys are set in bulk, in frame order:
    its handles worked out. update() also sorts the keys, which in order
    stay as they are; 4.x can skip that pass (handles_recalc)."""
    points = curve.keyframe_points
    if hasattr(points, "handles_recalc"):
        points.handles_recalc()
    else:
        curve.update()


def slot_property(animation_data):
    """The name of the property of animation data that says which of its
    action's slots it plays, or None before 4.4, which has no slots."""
    return "action_slot" if LAYERED_ACTIONS else None


def action_fcurves(action, slot=None):
    """The F-curves of action for slot (by default its first slot), to add
    curves to with new(data_path, index=...) or to read: the action's own
    before 4.4, the slot's channel bag (made if missing) from 4.4 on."""
    if not LAYERED_ACTIONS:
        return action.fcurves
    slot = slot or action.slots[0]
    if not action.layers:
        action.layers.new("Layer")
    layer = action.layers[0]
    strip = layer.strips[0] if layer.strips else layer.strips.new(type='KEYFRAME')
    return strip.channelbag(slot, ensure=True).fcurves


def animating_fcurves(id_block):
    """The F-curves that animate id_block now (its action's, in its slot), as a
    list; empty if nothing animates it. Changes nothing."""
    animation = id_block.animation_data
    action = animation.action if animation is not None else None
    if action is None:
        return []
    if not LAYERED_ACTIONS:
        return list(action.fcurves)
    slot = animation.action_slot
    if slot is None:
        return []
    for layer in action.layers:
        for strip in layer.strips:
            channelbag = strip.channelbag(slot)
            if channelbag is not None:
                return list(channelbag.fcurves)
    return []


def sequencer_strips(editor):
    """The top-level strips of a scene's sequence editor."""
    return editor.strips if STRIPS_NAMED_STRIPS else editor.sequences
