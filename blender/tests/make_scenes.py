"""Build the camera scenes the exporter is checked against.

Run inside Blender:

    blender -b --factory-startup --python blender/tests/make_scenes.py -- --out DIR

Each scene stresses a different way a camera's view can come about, so a
mistake in one part of the export (constraints, rotation order and roll,
parenting, field of view) shows up in at least one of them:

    orbit.blend     60 fps, 2.5 s: circles the origin at 30 m while rising,
                    aimed by a Track To constraint at an empty; level horizon.
    roll.blend      24 fps, 2.5 s: keyframed quaternion rotation that rolls a
                    full turn (upside down in the middle) while pitching,
                    yawing and moving; the camera object is scaled by 2.
    parented.blend  60 fps, 3 s: camera child of an empty that moves, spins
                    and tilts; the camera also turns locally and its lens is
                    animated.
    portrait.blend  60 fps, 2 s: 1080x1920 with 1.2:1 pixels and vertical
                    sensor fit. Also holds cameras for the other fits
                    (CamAuto in lens_unit FOV, CamHorizontal), an
                    orthographic camera (CamOrtho) and a mesh (Cube), for
                    the exporter's error cases.
    markers.blend   24 fps, 240 frames: CamA bound to a marker at frame 1,
                    CamB at 121, the scene's camera CamB and the playhead at
                    150; CamStill and CamOrtho in no marker.
    losses.blend    60 fps, 31 frames: lens shift, a skewing rig, a
                    mirroring rig, and a rig scaled per axis but not turned.
    pan-FPS.blend   the same 10-second steady dolly at 24, 29.97, 30, 60 and
                    120 fps, for the judder count.
    keycut-FPS.blend  24 and 30 fps, 4 s: one camera keyed at one place on
                    the last frame of the first half and at another on the
                    next, a cut made by keys (Bezier keys, as Blender makes
                    them); the scene's "cuts_by_keys" names the frame cut to.
    negative.blend  24 fps: CamA (panning past a full turn), CamB and CamC
                    bound to markers at -30, -5 and 0, for an export from
                    frame -30 to 16 (a scene's own range starts at 0 or
                    later, so the range is given to the exporter).
    end-FPS.blend   23.976 and 59.94 fps: a short dolly whose range ends off
                    the game's 60 keys a second, a short last interval.
    two-scenes.blend  the active scene "Main" with a still camera and the
                    scene "Second" with a rolling one, for --scene.
"""

import argparse
import math
import os
import sys

import bpy
from mathutils import Quaternion

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir))
import flycue.blender.command_line  # noqa: E402  (needs the path above)
from flycue.blender.compat import animating_fcurves  # noqa: E402


def new_scene(fps, frame_start, frame_end, resolution=(1920, 1080),
              pixel_aspect=(1.0, 1.0)):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = fps
    scene.render.fps_base = 1.0
    scene.frame_start = frame_start
    scene.frame_end = frame_end
    scene.frame_set(frame_start)
    scene.render.resolution_x, scene.render.resolution_y = resolution
    scene.render.pixel_aspect_x, scene.render.pixel_aspect_y = pixel_aspect
    return scene


def add_object(scene, name, data=None):
    obj = bpy.data.objects.new(name, data)
    scene.collection.objects.link(obj)
    return obj


def add_camera(scene, name, lens=35.0):
    data = bpy.data.cameras.new(name)
    data.lens = lens
    return add_object(scene, name, data)


def set_linear(obj):
    """Linear keys keep the motion between frames predictable to the eye."""
    for datablock in (obj, getattr(obj, "data", None)):
        for curve in animating_fcurves(datablock) if datablock else ():
            for point in curve.keyframe_points:
                point.interpolation = 'LINEAR'


def make_orbit(path):
    scene = new_scene(60, 1, 151)
    target = add_object(scene, "Target")
    target.location = (0.0, 0.0, 1.0)
    camera = add_camera(scene, "Camera", lens=28.0)
    scene.camera = camera
    constraint = camera.constraints.new('TRACK_TO')
    constraint.target = target
    constraint.track_axis = 'TRACK_NEGATIVE_Z'
    constraint.up_axis = 'UP_Y'
    # A keyframe every 5 frames around 300 degrees of circle; Bezier
    # interpolation between them makes the path smooth but not exactly
    # circular, which the exporter has to follow as Blender evaluates it.
    for frame in range(1, 152, 5):
        u = (frame - 1) / 150.0
        angle = math.radians(300.0) * u
        camera.location = (30.0 * math.cos(angle), 30.0 * math.sin(angle),
                           3.0 + 9.0 * u)
        camera.keyframe_insert("location", frame=frame)
    scene.render.resolution_x, scene.render.resolution_y = 1920, 1080
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_roll(path):
    scene = new_scene(24, 1, 61)
    camera = add_camera(scene, "Camera", lens=50.0)
    scene.camera = camera
    camera.rotation_mode = 'QUATERNION'
    # Uniform object scale changes nothing in the render, so it must change
    # nothing in the export either.
    camera.scale = (2.0, 2.0, 2.0)
    previous = None
    for frame in range(1, 62, 4):
        u = (frame - 1) / 60.0
        yaw = math.radians(-30.0 + 90.0 * u)
        pitch = math.radians(80.0 + 25.0 * math.sin(2.0 * math.pi * u))
        roll = math.radians(360.0 * u)
        # Roll about the view axis first, then tilt up from looking straight
        # down, then turn about world Z.
        q = (Quaternion((0.0, 0.0, 1.0), yaw)
             @ Quaternion((1.0, 0.0, 0.0), pitch)
             @ Quaternion((0.0, 0.0, 1.0), roll))
        if previous is not None and q.dot(previous) < 0:
            q.negate()
        previous = q
        camera.rotation_quaternion = q
        camera.location = (-10.0 + 20.0 * u, -25.0 + 5.0 * u,
                           2.0 + 4.0 * math.sin(math.pi * u))
        camera.keyframe_insert("rotation_quaternion", frame=frame)
        camera.keyframe_insert("location", frame=frame)
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_parented(path):
    scene = new_scene(60, 1, 181)
    rig = add_object(scene, "Rig")
    rig.scale = (0.5, 0.5, 0.5)
    camera = add_camera(scene, "Camera", lens=30.0)
    scene.camera = camera
    camera.parent = rig
    # Local placement relative to the rig, in the rig's (halved) units.
    camera.location = (0.0, -12.0, 4.0)
    for frame, (loc, rot) in {
        1: ((-20.0, 0.0, 1.0), (0.0, 0.0, 0.0)),
        61: ((0.0, 10.0, 3.0), (math.radians(10.0), 0.0, math.radians(120.0))),
        121: ((15.0, 5.0, 6.0), (math.radians(-5.0), math.radians(15.0),
                                 math.radians(200.0))),
        181: ((25.0, -10.0, 2.0), (0.0, math.radians(-10.0),
                                   math.radians(330.0))),
    }.items():
        rig.location = loc
        rig.rotation_euler = rot
        rig.keyframe_insert("location", frame=frame)
        rig.keyframe_insert("rotation_euler", frame=frame)
    for frame, (rot, lens) in {
        1: ((math.radians(80.0), 0.0, 0.0), 30.0),
        91: ((math.radians(70.0), 0.0, math.radians(-20.0)), 60.0),
        181: ((math.radians(85.0), math.radians(10.0), math.radians(15.0)),
              24.0),
    }.items():
        camera.rotation_euler = rot
        camera.keyframe_insert("rotation_euler", frame=frame)
        camera.data.lens = lens
        camera.data.keyframe_insert("lens", frame=frame)
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_portrait(path):
    scene = new_scene(60, 1, 121, resolution=(1080, 1920),
                      pixel_aspect=(1.2, 1.0))
    camera = add_camera(scene, "Camera", lens=28.0)
    camera.data.sensor_fit = 'VERTICAL'
    camera.data.sensor_width = 36.0
    camera.data.sensor_height = 24.0
    scene.camera = camera
    camera.rotation_euler = (math.radians(75.0), 0.0, math.radians(20.0))
    camera.location = (5.0, -20.0, 3.0)
    camera.keyframe_insert("location", frame=1)
    camera.keyframe_insert("rotation_euler", frame=1)
    camera.rotation_euler = (math.radians(95.0), 0.0, math.radians(-25.0))
    camera.location = (-5.0, -10.0, 6.0)
    camera.keyframe_insert("location", frame=121)
    camera.keyframe_insert("rotation_euler", frame=121)
    set_linear(camera)

    # Same shot through the other sensor fits. AUTO in a portrait frame fits
    # the sensor width to the frame's height; set through the FOV unit so the
    # lens is derived from an angle, as a user working in degrees would.
    auto = add_camera(scene, "CamAuto")
    auto.data.sensor_fit = 'AUTO'
    auto.data.lens_unit = 'FOV'
    auto.data.sensor_width = 30.0
    auto.data.angle = math.radians(65.0)
    horizontal = add_camera(scene, "CamHorizontal", lens=20.0)
    horizontal.data.sensor_fit = 'HORIZONTAL'
    horizontal.data.sensor_width = 32.0
    horizontal.data.sensor_height = 18.0
    for extra in (auto, horizontal):
        extra.location = (2.0, -15.0, 4.0)
        extra.rotation_euler = (math.radians(85.0), math.radians(5.0),
                                math.radians(10.0))

    ortho = add_camera(scene, "CamOrtho")
    ortho.data.type = 'ORTHO'
    mesh = bpy.data.meshes.new("Cube")
    mesh.from_pydata([(x, y, z) for x in (-1, 1) for y in (-1, 1)
                      for z in (-1, 1)], [], [(0, 1, 3, 2), (4, 6, 7, 5),
                                              (0, 4, 5, 1), (2, 3, 7, 6),
                                              (0, 2, 6, 4), (1, 5, 7, 3)])
    add_object(scene, "Cube", mesh)
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_markers(path):
    """Two cameras cut by markers, as a user edits a shot: CamA bound at
    frame 1, CamB at 121, at Blender's default 24 fps (so the default
    export samples between frames), saved with the playhead inside CamB's
    part and the scene's camera set to CamB."""
    scene = new_scene(24, 1, 240)
    cameras = []
    for name, start, end, lens in (("CamA", (-20.0, -30.0, 4.0),
                                    (10.0, -30.0, 6.0), 35.0),
                                   ("CamB", (25.0, 10.0, 10.0),
                                    (15.0, 25.0, 3.0), 24.0)):
        camera = add_camera(scene, name, lens=lens)
        camera.rotation_euler = (math.radians(80.0), 0.0,
                                 math.radians(-30.0 if name == "CamA"
                                              else 130.0))
        camera.location = start
        camera.keyframe_insert("location", frame=1)
        camera.location = end
        camera.keyframe_insert("location", frame=240)
        camera.keyframe_insert("rotation_euler", frame=1)
        camera.rotation_euler[2] += math.radians(40.0)
        camera.keyframe_insert("rotation_euler", frame=240)
        set_linear(camera)
        cameras.append(camera)
    for frame, camera in ((1, cameras[0]), (121, cameras[1])):
        marker = scene.timeline_markers.new("F_%03d" % frame, frame=frame)
        marker.camera = camera
    scene.camera = cameras[1]
    scene.frame_set(150)
    # A camera in no marker, for the explicit choice to override them.
    still = add_camera(scene, "CamStill", lens=50.0)
    still.location = (0.0, -40.0, 8.0)
    still.rotation_euler = (math.radians(80.0), 0.0, 0.0)
    ortho = add_camera(scene, "CamOrtho")
    ortho.data.type = 'ORTHO'
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_losses(path):
    """What the game cannot carry: CamShift with lens shift 0.25, -0.1;
    CamSkew under a rig scaled (1, 3, 0.5) and turned against it;
    CamMirror under a rig scaled -1 in X; CamScaled under a rig scaled
    per axis but not turned, which skews nothing."""
    scene = new_scene(60, 1, 31)
    shift = add_camera(scene, "CamShift", lens=35.0)
    shift.data.shift_x = 0.25
    shift.data.shift_y = -0.1
    shift.location = (0.0, -20.0, 3.0)
    shift.rotation_euler = (math.radians(85.0), 0.0, 0.0)
    scene.camera = shift
    for name, scale, turn in (("CamSkew", (1.0, 3.0, 0.5), 35.0),
                              ("CamMirror", (-1.0, 1.0, 1.0), 20.0),
                              ("CamScaled", (1.0, 3.0, 0.5), None)):
        rig = add_object(scene, name + "Rig")
        rig.scale = scale
        rig.rotation_euler = (0.0, 0.0, math.radians(10.0))
        camera = add_camera(scene, name, lens=30.0)
        camera.parent = rig
        camera.location = (0.0, -6.0, 4.0)
        # A quarter turn about X keeps the camera's axes on the rig's.
        camera.rotation_euler = ((math.radians(90.0), 0.0, 0.0) if turn is None
                                 else (math.radians(70.0), math.radians(turn),
                                       math.radians(turn)))
        rig.keyframe_insert("rotation_euler", frame=1)
        rig.rotation_euler = (0.0, 0.0, math.radians(40.0))
        rig.keyframe_insert("rotation_euler", frame=31)
    bpy.ops.wm.save_as_mainfile(filepath=path)


# Scene frame rates of the pan shot: film, NTSC, PAL's double, the game's
# usual and a fast one.
PAN_RATES = (24.0, 30.0 / 1.001, 30.0, 60.0, 120.0)
PAN_SECONDS = 10.0


def pan_name(fps):
    return "pan-%g.blend" % round(fps, 2)


def make_pan(path, fps):
    """A 10-second dolly at a steady 3 m/s along X, the same shot at every
    frame rate: each moment has its own camera position, so the key a game
    frame shows can be told from the camera's place alone."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = round(fps)
    scene.render.fps_base = round(fps) / fps
    last = 1 + round(PAN_SECONDS * fps)
    scene.frame_start, scene.frame_end = 1, last
    camera = add_camera(scene, "Camera", lens=35.0)
    scene.camera = camera
    camera.rotation_euler = (math.radians(90.0), 0.0, 0.0)
    seconds = (last - 1) / fps
    for frame, x in ((1, -15.0), (last, -15.0 + 3.0 * seconds)):
        camera.location = (x, -30.0, 5.0)
        camera.keyframe_insert("location", frame=frame)
    set_linear(camera)
    bpy.ops.wm.save_as_mainfile(filepath=path)


KEYCUT_RATES = (24, 30)


def keycut_name(fps):
    return "keycut-%d.blend" % fps


def make_keycut(path, fps):
    """Place A on frames 1 to 2 s, place B from the frame after: keyed on
    the frame before the cut and on the cut, with Blender's default Bezier
    keys, so the curve runs from A to B in between."""
    half = 2 * fps
    scene = new_scene(fps, 1, 2 * half)
    camera = add_camera(scene, "Camera", lens=30.0)
    scene.camera = camera
    for frame, location, turn in ((1, (-20.0, -30.0, 4.0), -30.0),
                                  (half, (-12.0, -31.0, 5.0), -18.0),
                                  (half + 1, (25.0, 12.0, 9.0), 135.0),
                                  (2 * half, (18.0, 22.0, 7.0), 160.0)):
        camera.location = location
        camera.rotation_euler = (math.radians(80.0), 0.0, math.radians(turn))
        camera.keyframe_insert("location", frame=frame)
        camera.keyframe_insert("rotation_euler", frame=frame)
    scene["cuts_by_keys"] = [half + 1]
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_negative(path):
    """Markers cut at negative frames, where Blender truncates sub-frames
    toward zero. CamA pans 400 degrees, so its last quaternion is in the
    other hemisphere from CamB's."""
    scene = new_scene(24, 0, 16)
    for name, frame, start, end, turn in (
            ("CamA", -30, (-20.0, -30.0, 4.0), (-15.0, -30.0, 5.0),
             (0.0, 400.0)),
            ("CamB", -5, (25.0, 10.0, 10.0), (22.0, 12.0, 9.0),
             (120.0, 130.0)),
            ("CamC", 0, (0.0, -40.0, 6.0), (4.0, -38.0, 6.0),
             (-10.0, 10.0))):
        camera = add_camera(scene, name, lens=30.0)
        for key, location, yaw in ((-30, start, turn[0]), (16, end, turn[1])):
            camera.location = location
            camera.rotation_euler = (math.radians(85.0), 0.0,
                                     math.radians(yaw))
            camera.keyframe_insert("location", frame=key)
            camera.keyframe_insert("rotation_euler", frame=key)
        set_linear(camera)
        marker = scene.timeline_markers.new("M_%s" % name, frame=frame)
        marker.camera = camera
    scene.camera = scene.objects["CamC"]
    bpy.ops.wm.save_as_mainfile(filepath=path)


# Frame rate and last frame: 50 frames at 24/1.001 fps are 125.125 keys'
# intervals at 60 per second, 120 frames at 60/1.001 are 120.12.
END_SCENES = ((24.0 / 1.001, 51), (60.0 / 1.001, 121))


def end_name(fps):
    return "end-%g.blend" % round(fps, 3)


def make_end(path, fps, last):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = round(fps)
    scene.render.fps_base = round(fps) / fps
    scene.frame_start, scene.frame_end = 1, last
    camera = add_camera(scene, "Camera", lens=35.0)
    scene.camera = camera
    for frame, x, yaw in ((1, -10.0, -20.0), (last, 10.0, 20.0)):
        camera.location = (x, -30.0, 5.0)
        camera.rotation_euler = (math.radians(85.0), 0.0, math.radians(yaw))
        camera.keyframe_insert("location", frame=frame)
        camera.keyframe_insert("rotation_euler", frame=frame)
    set_linear(camera)
    bpy.ops.wm.save_as_mainfile(filepath=path)


def make_two_scenes(path):
    """--scene names a scene other than the file's active one."""
    scene = new_scene(24, 1, 48)
    scene.name = "Main"
    still = add_camera(scene, "Still")
    still.location = (0.0, -20.0, 3.0)
    still.rotation_euler = (math.radians(85.0), 0.0, 0.0)
    scene.camera = still
    second = bpy.data.scenes.new("Second")
    second.render.fps, second.render.fps_base = 60, 1.0
    second.frame_start, second.frame_end = 1, 90
    camera = add_camera(second, "Spinner", lens=40.0)
    second.camera = camera
    for frame, roll in ((1, 0.0), (90, 200.0)):
        camera.location = (frame / 10.0, -25.0, 4.0)
        camera.rotation_euler = (math.radians(80.0), math.radians(roll), 0.0)
        camera.keyframe_insert("location", frame=frame)
        camera.keyframe_insert("rotation_euler", frame=frame)
    bpy.ops.wm.save_as_mainfile(filepath=path)


SCENES = {
    "orbit.blend": make_orbit,
    "roll.blend": make_roll,
    "parented.blend": make_parented,
    "portrait.blend": make_portrait,
    "markers.blend": make_markers,
    "losses.blend": make_losses,
}
for _fps in PAN_RATES:
    SCENES[pan_name(_fps)] = (lambda path, fps=_fps: make_pan(path, fps))
for _fps in KEYCUT_RATES:
    SCENES[keycut_name(_fps)] = (lambda path, fps=_fps: make_keycut(path, fps))
SCENES["negative.blend"] = make_negative
for _fps, _last in END_SCENES:
    SCENES[end_name(_fps)] = (lambda path, fps=_fps, last=_last:
                              make_end(path, fps, last))
SCENES["two-scenes.blend"] = make_two_scenes


def write_scenes(argv, scenes, script):
    """The command line of a scene script: builds each of scenes into --out."""
    parser = argparse.ArgumentParser(
        prog=f"blender -b --factory-startup --python {script}.py --")
    parser.add_argument("--out", required=True, help="folder for the .blend files")
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name, build in scenes.items():
        path = os.path.abspath(os.path.join(args.out, name))
        build(path)
        print(f"{script}: wrote", path)
    return 0


def main(argv):
    return write_scenes(argv, SCENES, "make_scenes")


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
