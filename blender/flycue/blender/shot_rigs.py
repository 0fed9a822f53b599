"""The shot templates as live rigs in the scene: a named camera, the empties
and constraints that move it, and a few keys to edit.

Each rig is built from the imported capture (capture_scene) and the
geometry in shot_templates, in a collection of its own inside "flycue
shots". Helpers that follow the play (the smoothed ball, the direction of
travel, the rail's dolly) are keyed at the capture's samples, as the
capture's own objects are; everything else follows the capture's objects
through constraints, so moving or re-keying them moves the shot. Each
camera is bound to a new timeline marker at its first frame: shots placed
one after another cut there, as the export follows markers' cuts.
"""

import dataclasses
import math

import bpy

from ..io import shot_templates
from ..io.game_axes import game_to_blender
from . import rig_keys

SHOTS_COLLECTION = "flycue shots"
# Game units the guard keeps a camera inside the field's walls, floor and
# ceiling (the goals' boxes are left out: only the goal's own shot goes in).
GUARD = 50.0
# The camera's sensor: Blender's default, fitted across the frame.
SENSOR_WIDTH = 36.0


@dataclasses.dataclass
class Shot:
    camera: object
    marker: object
    first_frame: int
    last_frame: int


class RigError(Exception):
    """A template that cannot be built on this capture; the message says why."""


def blender_heading(angle):
    """A direction in the game's axes (radians from +x toward +y) as a turn
    about Blender's Z from +X: Blender's X is the game's mirrored."""
    return math.pi - angle


class Builder:
    """Builds rigs for one scene's capture."""

    def __init__(self, scene, capture, room):
        self.scene = scene
        self.capture = capture
        self.room = room
        self.scale = capture.scale

    # -- places and times

    def place(self, point):
        return game_to_blender(point, self.scale)

    def length(self, units):
        return units / self.scale

    def frame(self, time):
        return self.capture.frame_of(time)

    def whole_frame(self, time):
        return int(math.floor(self.frame(time) + 0.5))

    # -- objects

    def collection(self, title):
        shots = bpy.data.collections.get(SHOTS_COLLECTION)
        if shots is None or shots.name not in self.scene.collection.children:
            shots = bpy.data.collections.new(SHOTS_COLLECTION)
            self.scene.collection.children.link(shots)
        own = bpy.data.collections.new("flycue shot: " + title)
        shots.children.link(own)
        return own

    def empty(self, name, collection, display='PLAIN_AXES', size=1.0):
        obj = bpy.data.objects.new(name, None)
        obj.empty_display_type = display
        obj.empty_display_size = size
        collection.objects.link(obj)
        return obj

    def camera(self, name, collection, lens):
        data = bpy.data.cameras.new(name)
        data.sensor_width = SENSOR_WIDTH
        data.sensor_fit = 'AUTO'
        data.lens = lens
        data.clip_start = 0.1
        data.clip_end = max(1000.0, self.length(20000.0))
        obj = bpy.data.objects.new(name, data)
        collection.objects.link(obj)
        return obj

    def guard(self, camera):
        """Keeps the camera inside the field's box, GUARD units in: the rig's
        helpers are free to go anywhere, the camera never leaves the room
        (the box's corners are not the arena's cut ones: the templates'
        defaults keep clear of them)."""
        limit = camera.constraints.new('LIMIT_LOCATION')
        limit.name = "flycue: inside the arena"
        xs = [x for x, _ in self.room.outline]
        ys = [y for _, y in self.room.outline]
        low = self.place((max(xs) - GUARD, min(ys) + GUARD, self.room.floor + GUARD))
        high = self.place((min(xs) + GUARD, max(ys) - GUARD, self.room.ceiling - GUARD))
        for axis, a, b in zip("xyz", low, high):
            setattr(limit, "use_min_" + axis, True)
            setattr(limit, "use_max_" + axis, True)
            setattr(limit, "min_" + axis, min(a, b))
            setattr(limit, "max_" + axis, max(a, b))
        limit.owner_space = 'WORLD'
        return limit

    def aim(self, camera, target):
        track = camera.constraints.new('TRACK_TO')
        track.name = "flycue: aim"
        track.target = target
        track.track_axis = 'TRACK_NEGATIVE_Z'
        track.up_axis = 'UP_Y'
        return track

    def finish(self, camera, template, first_frame, last_frame, marker_name, subject):
        camera["flycue_shot"] = template
        camera["flycue_shot_subject"] = subject
        camera["flycue_shot_frames"] = (first_frame, last_frame)
        marker = self.scene.timeline_markers.new(marker_name, frame=first_frame)
        marker.camera = camera
        return Shot(camera, marker, first_frame, last_frame)

    def key_frames(self, times):
        return [self.frame(t) for t in times]

    # -- the templates

    def follow_ball(self, start, end, distance, height, smoothing, lead, heading_smoothing,
                    lens):
        plan = shot_templates.follow_ball(self._ball(), start, end, smoothing, lead,
                                          heading_smoothing)
        if len(plan.times) < 2:
            raise RigError("the ball is not on the field from %.2f to %.2f s" % (start, end))
        first, last = self.whole_frame(start), self.whole_frame(end)
        collection = self.collection("follow the ball")
        frames = self.key_frames(plan.times)
        target = self.empty("follow: ball smoothed", collection, 'SPHERE', self.length(93.0))
        rig_keys.set_keys(target, "location", frames, [self.place(p) for p in plan.targets])
        heading = self.empty("follow: direction of travel", collection, 'SINGLE_ARROW',
                             self.length(400.0))
        heading.rotation_mode = 'XYZ'
        copy = heading.constraints.new('COPY_LOCATION')
        copy.target = target
        rig_keys.set_keys(heading, "rotation_euler", frames,
                          [(0.0, 0.0, blender_heading(a)) for a in plan.headings])
        camera = self.camera("follow the ball", collection, lens)
        camera.parent = heading
        # Behind the ball along its travel (the heading empty's -X), above it.
        offset = (-self.length(distance), 0.0, self.length(height))
        rig_keys.set_keys(camera, "location", [first, last], [offset, offset])
        rig_keys.set_keys(camera.data, "lens", [first], [lens])
        self.guard(camera)
        self.aim(camera, target)
        return self.finish(camera, "follow the ball", first, last, "shot: follow the ball",
                           "ball")

    def orbit_player(self, player, start, end, radius, height, degrees, start_angle, lens):
        path = self.capture.path_of(player)
        car = self.capture.cars.get(player)
        if path is None or car is None:
            raise RigError("the capture has no car of %r" % player)
        plan = shot_templates.orbit(path, start, degrees, start_angle)
        first, last = self.whole_frame(start), self.whole_frame(end)
        collection = self.collection("orbit " + player)
        pivot = self.empty("orbit: %s, height locked" % player, collection, 'CIRCLE',
                           self.length(radius))
        pivot.rotation_mode = 'XYZ'
        pivot.location = (0.0, 0.0, self.length(plan.aim_height))
        copy = pivot.constraints.new('COPY_LOCATION')
        copy.target = car
        copy.use_z = False
        rig_keys.set_keys(pivot, "rotation_euler", [first, last],
                          [(0.0, 0.0, blender_heading(a)) for a in plan.angles])
        camera = self.camera("orbit " + player, collection, lens)
        camera.parent = pivot
        # The pivot's +X points from the car to the camera.
        rig_keys.set_keys(camera, "location", [first],
                          [(self.length(radius), 0.0, self.length(height - plan.aim_height))])
        rig_keys.set_keys(camera.data, "lens", [first], [lens])
        self.guard(camera)
        self.aim(camera, pivot)
        return self.finish(camera, "orbit a player", first, last, "shot: orbit " + player,
                           player)

    def behind_goal(self, goal, ball_end, start, end, lens_start, lens_end, inset, side,
                    height, lens_change_end):
        place = shot_templates.behind_goal_camera(goal, ball_end, inset, side, height)
        first, last = self.whole_frame(start), self.whole_frame(end)
        collection = self.collection("behind the " + goal.name)
        camera = self.camera("behind the " + goal.name, collection, lens_start)
        rig_keys.set_keys(camera, "location", [first], [self.place(place)])
        change = max(first + 1, min(last, self.whole_frame(lens_change_end)))
        rig_keys.set_keys(camera.data, "lens", [first, change], [lens_start, lens_end],
                          interpolation='BEZIER')
        self.aim(camera, self.capture.ball)
        return self.finish(camera, "behind the goal", first, last,
                           "shot: behind the " + goal.name, "ball")

    def broadcast(self, start, end, side, inset, height, rail_half, lag, ball_size,
                  lens_every, lens_range):
        # Blender's +X side is the game's -x.
        xs = [x for x, _ in self.room.outline]
        wall = min(xs) if side > 0 else max(xs)
        rail_x = wall + inset if side > 0 else wall - inset
        plan = shot_templates.broadcast(self._ball(), start, end, rail_x, rail_half, height,
                                        lag, ball_size, lens_every, lens_range)
        first, last = self.whole_frame(start), self.whole_frame(end)
        name = "broadcast, %s side" % ("+X" if side > 0 else "-X")
        collection = self.collection(name)
        # The rail, a line along the field at its height: moving it moves the
        # shot. The dolly runs along it, keyed to where the lagged ball is.
        reach = self.length(rail_half)
        mesh = bpy.data.meshes.new("broadcast: rail")
        mesh.from_pydata([(0.0, -reach, 0.0), (0.0, reach, 0.0)], [(0, 1)], [])
        rail = bpy.data.objects.new("broadcast: rail", mesh)
        rail.display_type = 'WIRE'
        rail.hide_render = True
        rail.location = self.place((rail_x, 0.0, height))
        collection.objects.link(rail)
        dolly = self.empty("broadcast: rail dolly", collection, 'CUBE', self.length(60.0))
        dolly.parent = rail
        rig_keys.set_keys(dolly, "location", self.key_frames(plan.times),
                          [self.length(y) for y in plan.rail_ys], components=[1])
        camera = self.camera(name, collection, plan.lenses[0])
        camera.parent = dolly
        rig_keys.set_keys(camera, "location", [first], [(0.0, 0.0, 0.0)])
        rig_keys.set_keys(camera.data, "lens", self.key_frames(plan.lens_times), plan.lenses,
                          interpolation='BEZIER')
        self.guard(camera)
        self.aim(camera, self.capture.ball)
        return self.finish(camera, "broadcast side view", first, last,
                           "shot: broadcast, %s side" % ("+X" if side > 0 else "-X"), "ball")

    # -- helpers

    def _ball(self):
        return self.capture.paths[0]
