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

from .import_plan import SENSOR_WIDTH, plan_import


@dataclasses.dataclass
class ImportResult:
    camera: object
    key_count: int
    # What the user should know: keys the game never shows, markers.
    notes: list

    def summary(self, filepath):
        return "imported %d %s from '%s' as camera '%s'" % (
            self.key_count, "key" if self.key_count == 1 else "keys",
            filepath, self.camera.name)


def _object_name(filepath, name):
    name = name or bpy.path.display_name_from_filepath(filepath) or "flycue"
    # A file name that is not UTF-8 reaches Python with surrogates, which
    # Blender's names cannot hold.
    return name.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def _make_camera(scene, plan, name):
    """The animated camera, linked to the scene; nothing left behind if
    Blender refuses a step."""
    made = []
    try:
        data = bpy.data.cameras.new(name)
        made.append((bpy.data.cameras, data))
        data.sensor_fit = 'HORIZONTAL'
        data.sensor_width = SENSOR_WIDTH
        data.lens = plan.lenses[0]
        camera = bpy.data.objects.new(name, data)
        made.append((bpy.data.objects, camera))
        camera.rotation_mode = 'QUATERNION'
        action = bpy.data.actions.new(name + "Action")
        made.append((bpy.data.actions, action))
        lens_action = bpy.data.actions.new(name + "LensAction")
        made.append((bpy.data.actions, lens_action))
        camera.animation_data_create().action = action
        data.animation_data_create().action = lens_action
        keys = plan.keys
        channels = ([(action, "location", i, [k.location[i] for k in keys])
                     for i in range(3)]
                    + [(action, "rotation_quaternion", i,
                        [k.rotation[i] for k in keys]) for i in range(4)]
                    + [(lens_action, "lens", 0, plan.lenses)])
        constant = (bpy.types.Keyframe.bl_rna.properties["interpolation"]
                    .enum_items["CONSTANT"].value)
        for owner, path, index, values in channels:
            curve = owner.fcurves.new(path, index=index)
            curve.keyframe_points.add(len(values))
            flat = [number for pair in zip(plan.frames, values)
                    for number in pair]
            curve.keyframe_points.foreach_set("co", flat)
            curve.keyframe_points.foreach_set("interpolation",
                                              [constant] * len(values))
            curve.update()
        scene.collection.objects.link(camera)
    except BaseException:
        for collection, datablock in reversed(made):
            collection.remove(datablock)
        raise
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


def _marker_notes(scene, camera, start, end, bound):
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
        replaced = marker.camera
        marker.camera = camera
        notes.append("bound marker '%s' at frame %d to camera '%s'%s"
                     % (marker.name, start, camera.name,
                        " instead of '%s'" % replaced.name if replaced
                        else ""))
    elif markers:
        marker = marker_at(markers, start)
        notes.append(
            "the scene's markers choose its camera: marker '%s' at frame %d "
            "brings back camera '%s' at the next frame change; import with "
            "Bind Marker to bind a marker at frame %d to camera '%s'"
            % (marker.name, marker.frame, marker.camera.name, start,
               camera.name))
    else:
        return notes
    for later in sorted((m for m in markers if start < m.frame <= end),
                        key=lambda m: m.frame):
        if later.camera != camera:
            notes.append("marker '%s' at frame %d switches to camera '%s' "
                         "within the imported frames %d-%d"
                         % (later.name, later.frame, later.camera.name,
                            start, end))
    return notes


def import_camera(scene, filepath, name=None, set_frame_range=True,
                  make_active=True, bind_marker=False):
    """Make a camera animated by the file's keys; return an ImportResult.
    make_active makes it the scene's camera and, with bind_marker, binds it
    to a marker at the import's first frame, so that markers bound to other
    cameras do not switch it away. On FlycueError the scene is as it was."""
    plan = plan_import(scene, filepath)
    camera = _make_camera(scene, plan, _object_name(filepath, name))
    start, end = plan.frame_range
    notes = list(plan.notes)
    if set_frame_range:
        scene.frame_start, scene.frame_end = start, end
    if make_active:
        scene.camera = camera
        notes += _marker_notes(scene, camera, start, end, bind_marker)
    return ImportResult(camera, len(plan.keys), notes)
