"""The captured play's events as timeline markers, named after what
happened and who was in it (play_events), placed by the capture's import.

The scene keeps the names of the markers it placed, so that a capture
imported again replaces them instead of piling up a second set; a marker
bound to a camera since is the user's and stays.
"""

import math

from ..io.play_events import play_events

EVENT_MARKERS_PROPERTY = "flycue_event_markers"


def marker_frame(frame):
    """The whole frame a marker at a fractional frame goes on: the nearest."""
    return int(math.floor(frame + 0.5))


def remove_event_markers(scene, changes=None):
    """Removes the markers an import placed (not one bound to a camera since);
    changes, when given, learns how to put them back."""
    names = set(scene.get(EVENT_MARKERS_PROPERTY, []))
    for marker in [m for m in scene.timeline_markers
                   if m.name in names and m.camera is None]:
        name, frame = marker.name, marker.frame
        scene.timeline_markers.remove(marker)
        if changes is not None:
            changes.then(lambda name=name, frame=frame: scene.timeline_markers.new(
                name, frame=frame))
    if EVENT_MARKERS_PROPERTY in scene.keys():
        if changes is not None:
            changes.put(scene, EVENT_MARKERS_PROPERTY, [])
        del scene[EVENT_MARKERS_PROPERTY]


def place_event_markers(scene, capture, frame_of, changes=None):
    """Markers for the capture's events, at frame_of(replay time); returns
    the events. changes, when given (the import's), learns how to take them
    back."""
    remove_event_markers(scene, changes)
    events = play_events(capture)
    names = []
    for event in events:
        marker = scene.timeline_markers.new(event.marker_name(),
                                            frame=marker_frame(frame_of(event.time)))
        names.append(marker.name)
        if changes is not None:
            changes.then(lambda marker=marker: scene.timeline_markers.remove(marker))
    if changes is not None:
        changes.put(scene, EVENT_MARKERS_PROPERTY, names)
    else:
        scene[EVENT_MARKERS_PROPERTY] = names
    return events
