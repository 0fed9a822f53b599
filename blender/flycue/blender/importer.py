"""Reading a flycue file back into Blender as an animated camera.

The file's conventions are Blender's own (metres, the camera's world
orientation looking down its -Z with +Y up, the horizontal angle), so the
keys go in as they are: location and quaternion keys, and a focal length on
a horizontally fitted sensor that gives the file's angle. The plug-in holds
each key until the next, so the keys are constant between them, as the game
shows them. Each key goes on the frame the exporter samples for it in this
scene: exporting the imported camera again with the options it was made
with gives the same file.

Everything is worked out first (import_plan), so a file that is refused
leaves the scene as it was.
"""

import dataclasses

import bpy

from ..io.errors import FlycueError
from ..io.wording import shown_text
from .changes import Changes
from .import_plan import SENSOR_WIDTH, plan_import
from .keying import (KEY_BYTES, animate, fill_keys, interpolation, key_kinds, new_action,
                     new_fcurve, reserve_keys)


@dataclasses.dataclass
class ImportResult:
    camera: object
    key_count: int
    # What the user should know: keys the game never shows, markers.
    notes: list

    def summary(self, filepath):
        return "imported %d %s from '%s' as camera '%s'" % (
            self.key_count, "key" if self.key_count == 1 else "keys",
            shown_text(filepath), shown_text(self.camera.name))


def _object_name(filepath, name):
    name = name or bpy.path.display_name_from_filepath(filepath) or "flycue"
    # A file name that is not UTF-8 reaches Python with surrogates, which
    # Blender's names cannot hold; a name shows no control characters.
    return shown_text(name)


def _make_camera(scene, plan, name, changes):
    """The animated camera, linked to the scene."""
    data = changes.make(bpy.data.cameras, name)
    data.sensor_fit = 'HORIZONTAL'
    data.sensor_width = SENSOR_WIDTH
    data.lens = plan.lenses[0]
    camera = changes.make(bpy.data.objects, name, data)
    camera.rotation_mode = 'QUATERNION'
    action = new_action(changes, name + "Action")
    lens_action = new_action(changes, name + "LensAction", 'CAMERA')
    animate(changes, camera, action)
    animate(changes, data, lens_action)
    keys = plan.keys
    channels = ([(action, "location", i, [k.location[i] for k in keys])
                 for i in range(3)]
                + [(action, "rotation_quaternion", i,
                    [k.rotation[i] for k in keys]) for i in range(4)]
                + [(lens_action, "lens", 0, plan.lenses)])
    kinds = key_kinds(len(plan.frames), interpolation('CONSTANT'))
    for owner, path, index, values in channels:
        fill_keys(new_fcurve(owner, path, index), plan.frames, values, kinds)
    scene.collection.objects.link(camera)
    return camera


def bound_markers(scene):
    """The markers that choose the scene's camera, as a render follows them:
    bound to a camera that renders."""
    return [marker for marker in scene.timeline_markers
            if marker.camera is not None and not marker.camera.hide_render]


def marker_at(markers, frame):
    """The marker whose camera Blender shows at frame: the latest at or
    before it, else the earliest."""
    before = [m for m in markers if m.frame <= frame]
    if before:
        return max(before, key=lambda marker: marker.frame)
    return min(markers, key=lambda marker: marker.frame, default=None)


def _marker_notes(scene, camera, start, end, bound, changes):
    """Bind a marker at start to camera when bound is set (the marker on
    that frame, else a new one, as Bind Camera to Markers does); the notes
    that say what the scene's markers then do to the imported camera."""
    markers = bound_markers(scene)
    notes = []
    if bound:
        marker = next((m for m in scene.timeline_markers if m.frame == start),
                      None)
        if marker is None:
            marker = scene.timeline_markers.new(camera.name, frame=start)
            changes.then(lambda: scene.timeline_markers.remove(marker))
        replaced = marker.camera
        changes.assign(marker, "camera", camera)
        notes.append("bound marker '%s' at frame %d to camera '%s'%s"
                     % (shown_text(marker.name), start, shown_text(camera.name),
                        " instead of '%s'" % shown_text(replaced.name) if replaced
                        else ""))
    elif markers:
        marker = marker_at(markers, start)
        notes.append(
            "the scene's markers choose its camera: marker '%s' at frame %d "
            "brings back camera '%s' at the next frame change; import with "
            "Bind Marker to bind a marker at frame %d to camera '%s'"
            % (shown_text(marker.name), marker.frame, shown_text(marker.camera.name),
               start, shown_text(camera.name)))
    else:
        return notes
    for later in sorted((m for m in markers if start < m.frame <= end),
                        key=lambda m: m.frame):
        if later.camera != camera:
            notes.append("marker '%s' at frame %d switches to camera '%s' "
                         "within the imported frames %d-%d"
                         % (shown_text(later.name), later.frame,
                            shown_text(later.camera.name), start, end))
    return notes


def import_camera(scene, filepath, name=None, set_frame_range=True,
                  make_active=True, bind_marker=False):
    """Make a camera animated by the file's keys; return an ImportResult.
    make_active makes it the scene's camera and, with bind_marker, binds it
    to a marker at the import's first frame, so that markers bound to other
    cameras do not switch it away. On FlycueError the scene is as it was:
    everything is checked first, and on any failure while it is made (a
    lack of memory included) what was made goes and what was changed comes
    back."""
    try:
        return _import_camera(scene, filepath, name, set_frame_range, make_active,
                              bind_marker)
    except MemoryError:
        pass
    # Out of the handler, the file's numbers are freed before the report.
    raise FlycueError("not enough memory to import '%s'; nothing was imported"
                      % shown_text(filepath))


def _import_camera(scene, filepath, name, set_frame_range, make_active, bind_marker):
    plan = plan_import(scene, filepath)
    # Seven curves of the camera's and one of its lens.
    keys = 8 * len(plan.keys)
    if not reserve_keys(keys):
        raise FlycueError("not enough memory for the %d keys of '%s' (Blender needs about "
                          "%d MB for them); nothing was imported"
                          % (keys, shown_text(filepath), keys * KEY_BYTES // 2 ** 20 + 1))
    changes = Changes()
    try:
        camera = _make_camera(scene, plan, _object_name(filepath, name), changes)
        start, end = plan.frame_range
        notes = list(plan.notes)
        if set_frame_range:
            changes.assign(scene, "frame_start", start)
            changes.assign(scene, "frame_end", end)
        if make_active:
            changes.assign(scene, "camera", camera)
            notes += _marker_notes(scene, camera, start, end, bind_marker, changes)
    except BaseException:
        changes.undo()
        raise
    return ImportResult(camera, len(plan.keys), notes)
