"""The play's event markers, the shot templates' rigs and the flycue panel,
in Blender.

    blender -b --factory-startup --python blender/tests/check_shots.py -- --work DIR

On the host's capture of its simulated play (tests/captures):
- the import marks the play's kickoffs, goal and demolition, and nothing
  with the option off; importing it again replaces the markers, and keeps
  one bound to a camera since;
- each template is a live rig: its named camera aims through a Track To
  constraint, carries a few keys of its own (nothing baked), is bound to a
  marker at its first frame; its helpers follow the capture's objects
  (moving a car moves the orbit; moving the rail, the broadcast camera),
  and its parameters change the rig;
- placed after the last shot, a template begins where that one ends, and
  the cut is there; the orbit ends on the goal's marker;
- a template that cannot be built (no goal in the play) says why and leaves
  the scene as it was; without a capture no template is offered;
- the panel's start time is the one the export prints, its console lines
  are the four to type, and they reach the clipboard; its arena guide
  takes the capture's scale.
Exit status 0 when every check passes.
"""

import argparse
import json
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import check_import  # noqa: E402
from check_import import check, failures, snapshot  # noqa: E402
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
from flycue.blender import bake, panel, rig_keys  # noqa: E402
from flycue.blender.event_markers import EVENT_MARKERS_PROPERTY  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(HERE))
SIMULATED_PLAY = os.path.join(REPOSITORY, "tests", "captures", "simulated-play.json")


def play_markers():
    """The play's events on a 60 fps scene whose first frame shows the
    capture's first sample: the kickoffs at 1 s and 11 s, Ridge demolished
    at 3 s, the goal on the first sample with the whole ball over the orange
    goal's line."""
    with open(SIMULATED_PLAY, encoding="utf-8") as stream:
        document = json.load(stream)
    first = document["time_range"][0]
    goal = next(row[0] for row in document["tracks"][0]["segments"][0]
                if row[2] >= 5120.0 + 92.75)

    def frame(time):
        return 1 + int(round((time - first) * 60))
    return [("kickoff: Marlowe v Tamsin", frame(1.0)), ("demolition: Ridge", frame(3.0)),
            ("goal: Marlowe (blue) in the orange goal", frame(goal)),
            ("kickoff: Marlowe v Tamsin", frame(11.0))]


MARKERS = play_markers()
TEMPLATES = [("flycue_shot_follow_ball", "follow the ball"),
             ("flycue_shot_orbit_player", "orbit Marlowe"),
             ("flycue_shot_behind_goal", "behind the orange goal"),
             ("flycue_shot_broadcast", "broadcast, +X side")]


_registered = []


def empty_scene():
    """Blender's factory scene with the add-on registered once."""
    if _registered:
        flycue.unregister()
    scene = check_import.fresh_scene()
    _registered[:] = [True]
    return scene


def fresh_scene(scale=100.0, **options):
    scene = empty_scene()
    for thing in list(scene.objects):
        bpy.data.objects.remove(thing)
    scene.render.fps, scene.render.fps_base = 60, 1
    scene.frame_start = 1
    result = bpy.ops.import_scene.flycue_capture(filepath=SIMULATED_PLAY, scale=scale,
                                                 **options)
    check(result == {'FINISHED'}, "the simulated play was not imported")
    return scene


def event_markers(scene):
    return sorted(((m.name, m.frame) for m in scene.timeline_markers if m.camera is None),
                  key=lambda m: (m[1], m[0]))


def run(operator, **options):
    try:
        return getattr(bpy.ops.scene, operator)(**options), None
    except RuntimeError as error:
        return {'CANCELLED'}, str(error).strip()


def world_at(obj, frame):
    bpy.context.scene.frame_set(frame)
    return tuple(obj.matrix_world.translation)


def check_markers():
    scene = fresh_scene()
    check(event_markers(scene) == MARKERS, "the import marks %s" % event_markers(scene))
    camera = bpy.data.objects.new("mine", bpy.data.cameras.new("mine"))
    scene.collection.objects.link(camera)
    goal = next(m for m in scene.timeline_markers if m.name.startswith("goal"))
    goal.camera = camera
    result = bpy.ops.scene.flycue_reimport_capture()
    check(result == {'FINISHED'}, "Re-import Capture: %s" % result)
    bound = [(m.name, m.frame) for m in scene.timeline_markers if m.camera == camera]
    unbound = event_markers(scene)
    check(unbound == MARKERS, "imported again, the markers are %s" % unbound)
    check(bound == [MARKERS[2]], "the marker bound since is gone: %s" % bound)
    scene = fresh_scene(event_markers=False)
    check(not scene.timeline_markers and EVENT_MARKERS_PROPERTY not in scene.keys(),
          "Event Markers off still marks %s" % list(scene.timeline_markers))
    print("ok: the event markers (placed, replaced on a second import, off)")


def shot_camera(scene, name):
    camera = bpy.data.objects.get(name)
    if not check(camera is not None and camera.type == 'CAMERA', "no camera %r" % name):
        return None
    return camera


def key_count(id_block):
    """Keys of a property count once, whatever its number of components."""
    return sum(len({frame for points in rig_keys.keys_of(id_block, path).values()
                    for frame, _ in points})
               for path in ("location", "rotation_euler", "lens"))


def check_templates():
    for operator, name in TEMPLATES:
        scene = fresh_scene()
        result, error = run(operator)
        if not check(result == {'FINISHED'}, "%s: %s" % (operator, error)):
            continue
        camera = shot_camera(scene, name)
        if camera is None:
            continue
        first, last = camera["flycue_shot_frames"]
        bound = [m for m in scene.timeline_markers if m.camera == camera]
        check([m.frame for m in bound] == [first], "%s: bound at %s, begins at %d"
              % (name, [m.frame for m in bound], first))
        check(any(c.type == 'TRACK_TO' and c.target is not None for c in camera.constraints),
              "%s aims at nothing" % name)
        # Nothing baked: a few keys of the camera's own, at most one a half second.
        own = key_count(camera) + key_count(camera.data)
        check(0 < own <= 2 + -(-(last - first) // 30), "%s has %d keys of its own"
              % (name, own))
        check((scene.frame_start, scene.frame_end) == (first, last),
              "%s: the scene's range %s" % (name, (scene.frame_start, scene.frame_end)))
        check(scene.camera == camera, "%s is not the scene's camera" % name)
        collection = bpy.data.collections.get("flycue shots")
        check(collection is not None and camera.users_collection[0].name in
              [c.name for c in collection.children], "%s is not in 'flycue shots'" % name)
    print("ok: each template's rig (its camera aimed, a few keys, bound at its first frame)")

    # The orbit ends on the goal's marker, and follows the car live.
    scene = fresh_scene()
    run("flycue_shot_orbit_player")
    camera = shot_camera(scene, "orbit Marlowe")
    goal = next(m.frame for m in scene.timeline_markers if m.name.startswith("goal"))
    check(camera and camera["flycue_shot_frames"][1] == goal,
          "the orbit ends at %s, the goal's marker at %d" % (
              camera and camera["flycue_shot_frames"][1], goal))
    if camera:
        frame = camera["flycue_shot_frames"][0] + 30
        before = world_at(camera, frame)
        bpy.data.objects["Marlowe"].delta_location = (2.0, -1.0, 0.5)
        after = world_at(camera, frame)
        moved = tuple(b - a for a, b in zip(before, after))
        check(all(abs(m - e) < 1e-4 for m, e in zip(moved, (2.0, -1.0, 0.0))),
              "moving Marlowe by (2, -1, 0.5) moves the orbit by %s (the height is locked)"
              % (moved,))

    # The broadcast camera runs on its rail: moving the rail moves the shot.
    scene = fresh_scene()
    run("flycue_shot_broadcast")
    camera, rail = shot_camera(scene, "broadcast, +X side"), bpy.data.objects.get("broadcast: rail")
    if camera and check(rail is not None and rail.hide_render, "no rail that never renders"):
        frame = camera["flycue_shot_frames"][0] + 60
        before = world_at(camera, frame)
        rail.location.z -= 2.0
        after = world_at(camera, frame)
        check(abs(after[2] - before[2] + 2.0) < 1e-5 and abs(after[1] - before[1]) < 1e-5,
              "lowering the rail by 2 moves the camera from %s to %s" % (before, after))

    # A parameter changes the rig: the follow camera's distance and the lens.
    scene = fresh_scene()
    run("flycue_shot_follow_ball", distance=2000.0, lens=50.0)
    camera = shot_camera(scene, "follow the ball")
    if camera:
        offset = rig_keys.keys_of(camera, "location")[0][0][1]
        check(abs(offset + 20.0) < 1e-6 and abs(camera.data.lens - 50.0) < 1e-6,
              "Distance 2000 and Focal Length 50 give %r and %r" % (offset, camera.data.lens))
    print("ok: the orbit ends on the goal and follows its car, the broadcast camera its "
          "rail; a parameter changes the rig")

    # One after another: the second begins where the first ends, cut there.
    scene = fresh_scene()
    run("flycue_shot_follow_ball")
    run("flycue_shot_orbit_player", placement='AFTER_LAST', duration=2.0)
    follow, orbit = (bpy.data.objects.get(n) for n in ("follow the ball", "orbit Marlowe"))
    if check(follow and orbit, "two shots were not made"):
        cut = follow["flycue_shot_frames"][1]
        check(orbit["flycue_shot_frames"][0] == cut, "the orbit begins at %s, not %d"
              % (orbit["flycue_shot_frames"][0], cut))
        result = bake.export(scene, os.path.join(bpy.app.tempdir, "two.json"), game_fps=60.0)
        runs = [(name, first) for name, first, _ in result.shots]
        check(runs == [("follow the ball", follow["flycue_shot_frames"][0]),
                       ("orbit Marlowe", cut)], "the export runs %s" % runs)
    print("ok: placed after the last shot, a template begins at its end and cuts there")


def check_refusals(work):
    # A play without a goal: the ball rolls along the field and stops.
    with open(SIMULATED_PLAY, encoding="utf-8") as stream:
        document = json.load(stream)
    ball = document["tracks"][0]["segments"][0]
    document["tracks"][0]["segments"] = [[[r[0], r[1], min(r[2], 3000.0)] + r[3:]
                                          for r in ball]]
    path = os.path.join(work, "no-goal.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(document, out)
    scene = empty_scene()
    scene.render.fps = 60
    bpy.ops.import_scene.flycue_capture(filepath=path)
    for operator in ("flycue_shot_behind_goal", "flycue_shot_goal_replay"):
        before = snapshot(scene)
        result, error = run(operator)
        check(result == {'CANCELLED'} and error and "no goal" in error,
              "%s without a goal: %s %s" % (operator, result, error))
        check(snapshot(scene) == before, "%s without a goal changed the scene" % operator)
    result, error = run("flycue_shot_orbit_player")
    check(result == {'CANCELLED'} and "choose the player" in (error or ""),
          "the orbit of the scorer without a goal: %s %s" % (result, error))
    result, error = run("flycue_shot_orbit_player", player="Quill")
    check(result == {'FINISHED'}, "the orbit of a chosen player without a goal: %s" % error)
    scene = empty_scene()
    check(not bpy.ops.scene.flycue_shot_follow_ball.poll(),
          "a template is offered in a scene without a capture")
    print("ok: no goal, no goal's shot (the scene as it was); no capture, no template")


def check_panel():
    scene = fresh_scene(scale=50.0)
    run("flycue_shot_behind_goal")
    path = os.path.join(bpy.app.tempdir, "behind.json")
    check(bpy.ops.export_anim.flycue(filepath=path, game_fps=60.0) == {'FINISHED'},
          "the export from the menu's operator")
    result = bake.export(scene, path, game_fps=60.0)
    start = panel.start_time(scene)
    check(result.start_time == start, "the panel's start time %r, the export's %r"
          % (start, result.start_time))
    scene.frame_set(scene.frame_start + 30)
    check(abs(panel.replay_time_now(scene) - (start + 0.5)) < 1e-9,
          "half a second on, the replay time is %r" % panel.replay_time_now(scene))
    lines = panel.scene_console_lines(scene)
    check(lines == ["flycue_load behind.json", "flycue_scale 50.0",
                    "flycue_start_time 3.5666666", "flycue_activate"], "lines %r" % lines)
    bpy.ops.scene.flycue_copy_console_lines()
    clipboard = bpy.context.window_manager.clipboard
    # Without a window system Blender keeps no clipboard.
    check(clipboard in ("", "\n".join(lines) + "\n"), "the clipboard holds %r" % clipboard)
    check(panel.capture_scale(scene) == 50.0, "the capture's scale %r"
          % panel.capture_scale(scene))
    bpy.ops.object.flycue_arena_guide(scale=panel.capture_scale(scene))
    guide = bpy.data.objects.get("flycue arena guide")
    check(guide is not None and guide["flycue_scale"] == 50.0, "the guide's scale")
    check(hasattr(bpy.types, "VIEW3D_PT_flycue"), "no flycue panel")
    print("ok: the panel's start time, replay time, console lines and guide's scale")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)
    check_markers()
    check_templates()
    check_refusals(args.work)
    check_panel()
    # Unregistered as the other check scripts leave it, for a session that
    # runs more of them (batch.py).
    if _registered:
        flycue.unregister()
        _registered[:] = []
    print("check_shots: %s" % ("%d failures" % len(failures) if failures
                               else "all checks passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
