"""Keys of the shot rigs and of the captured actors they read: made and read
through here only, so that where a Blender keeps an action's F-curves is
known in one place."""

from . import compat


def _new_fcurves(id_block, name):
    """The F-curves to add to for id_block, its action made if it has none."""
    animation = id_block.animation_data
    if animation is None or animation.action is None:
        compat.new_action(id_block, name)
    return compat.action_fcurves(id_block.animation_data.action,
                                 getattr(id_block.animation_data, "action_slot", None))


def _fcurves(id_block):
    return compat.animating_fcurves(id_block)


def set_keys(id_block, path, frames, values, interpolation='LINEAR', components=None,
             action_name=None):
    """Keys on a property: values[i] (a tuple, or a number for one
    component) at frames[i], on the property's components in order, or on
    those components lists. Replaces those components' earlier keys."""
    values = [v if isinstance(v, (tuple, list)) else (v,) for v in values]
    components = components or list(range(len(values[0])))
    curves = _new_fcurves(id_block, action_name or id_block.name + " shot")
    for column, index in enumerate(components):
        for old in [c for c in curves if c.data_path == path and c.array_index == index]:
            curves.remove(old)
        curve = curves.new(path, index=index)
        curve.keyframe_points.add(len(frames))
        coordinates = []
        for frame, value in zip(frames, values):
            coordinates += (frame, value[column])
        curve.keyframe_points.foreach_set("co", coordinates)
        for point in curve.keyframe_points:
            point.interpolation = interpolation
            if interpolation == 'BEZIER':
                point.handle_left_type = point.handle_right_type = 'AUTO_CLAMPED'
        curve.update()


def keys_of(id_block, path):
    """{component index: [(frame, value), ...]} of a property's keys."""
    found = {}
    for curve in _fcurves(id_block):
        if curve.data_path == path:
            points = [0.0] * (2 * len(curve.keyframe_points))
            curve.keyframe_points.foreach_get("co", points)
            found[curve.array_index] = list(zip(points[0::2], points[1::2]))
    return found
