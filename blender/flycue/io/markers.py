"""Timeline markers bound to cameras, as Blender's render switches them.

Blender renders frame F through the object of the latest bound marker at or
before F, passing over markers whose object is hidden from rendering; of
several markers on one frame the first in the scene's list wins, and before
every marker the earliest one's object renders. A marker that never wins is
dead: the export names it, since the user meant a cut there.
"""

import collections

# A marker with an object bound: its name, frame, the object and its place
# in the scene's list of markers.
BoundMarker = collections.namedtuple("BoundMarker", "name frame object order")


def bound_markers(scene):
    """Every marker with an object bound, in the scene's list order."""
    return [BoundMarker(marker.name, marker.frame, marker.camera, order)
            for order, marker in enumerate(scene.timeline_markers)
            if marker.camera is not None]


def live_markers(markers):
    """The markers Blender can switch to: their object renders."""
    return [marker for marker in markers if not marker.object.hide_render]


def marker_for_frame(markers, frame):
    """The live marker whose object renders whole frame `frame`, or None."""
    live = live_markers(markers)
    if not live:
        return None
    before = [marker for marker in live if marker.frame <= frame]
    if before:
        latest = max(marker.frame for marker in before)
        return min((m for m in before if m.frame == latest),
                   key=lambda m: m.order)
    earliest = min(marker.frame for marker in live)
    return min((m for m in live if m.frame == earliest), key=lambda m: m.order)


def dead_marker_warnings(markers, start, end):
    """One sentence for each bound marker that would switch the camera in
    frames start..end but never does."""
    live = live_markers(markers)
    texts = []
    for marker in markers:
        later = [m.frame for m in live if m.frame > marker.frame]
        # Alive, it would render from its frame (or the range's start) until
        # the next live marker's frame.
        until = min(later) if later else end + 1
        if marker.frame > end or until <= max(marker.frame, start):
            continue
        if marker.object.hide_render:
            texts.append(
                "marker '%s' at frame %d binds '%s', which is hidden from "
                "rendering (Disable in Renders): Blender passes over the "
                "marker, and so does the export"
                % (marker.name, marker.frame, marker.object.name))
            continue
        first = marker_for_frame(markers, marker.frame)
        if first is not marker and first.frame == marker.frame \
                and first.object is not marker.object:
            texts.append(
                "markers '%s' and '%s' are both at frame %d: Blender renders "
                "through '%s' of '%s', the first in the list of markers, so "
                "marker '%s' (binding '%s') never comes up"
                % (first.name, marker.name, marker.frame, first.object.name,
                   first.name, marker.name, marker.object.name))
    return texts
