"""Add > flycue shot: one operator per template, its parameters in the redo
panel (Adjust Last Operation), each building its rig from the scene's
imported capture (shot_rigs). An operator that cannot build its shot on
this capture reports why and leaves the scene as it was.

Lengths are game units, so that a template means the same shot at any
flycue_scale the capture was imported at; times are seconds of the replay.
"""

import bpy
from bpy.props import BoolProperty, EnumProperty, FloatProperty, IntProperty

from ..io.arena_room import read_room
from ..io.play_events import GOAL, KICKOFF, events_of_paths
from ..io.shot_templates import goal_replay, segment_at
from .capture_scene import find_capture, read_scene_capture
from .shot_rigs import Builder, RigError

PLACEMENTS = [
    ('PLAY', "From the Play",
     "Where the captured play puts the shot (its kickoff, its goal)"),
    ('AFTER_LAST', "After the Last Shot",
     "Begin where the latest flycue shot in the scene ends, as long as from the play"),
    ('CURRENT', "At the Current Frame",
     "Begin at the current frame, as long as from the play"),
]
SIDES = [('POSITIVE_X', "+X Side", "The sideline on Blender's +X side (the game's -x)"),
         ('NEGATIVE_X', "-X Side", "The sideline on Blender's -X side (the game's +x)")]

# The defaults, named once: the goal replay builds its shots with them.
FOLLOW = dict(distance=1200.0, height=300.0, smoothing=0.1, lead=0.0, heading_smoothing=0.5,
              lens=35.0)
ORBIT = dict(radius=600.0, height=350.0, degrees=90.0, duration=3.0, start_angle=-90.0,
             lens=35.0)
BEHIND = dict(before=1.5, lens_start=35.0, lens_end=24.0, inset=40.0, side=500.0,
              height=520.0)
BROADCAST = dict(inset=200.0, height=1200.0, rail_half=3600.0, lag=0.5, ball_size=4.0,
                 lens_every=0.5, lens_min=12.0, lens_max=200.0)
REPLAY = dict(before=1.0, after=1.5, orbit=3.0, min_length=1.5)

_room = []


def _arena_room():
    if not _room:
        _room.append(read_room())
    return _room[0]


def _length(name, default, description, minimum=0.0):
    return FloatProperty(name=name, description=description + " (game units)",
                         default=default, min=minimum, soft_max=10000.0)


def _seconds(name, default, description, minimum=0.0):
    return FloatProperty(name=name, description=description + " (seconds)", default=default,
                         min=minimum, soft_max=10.0, subtype='TIME_ABSOLUTE'
                         if bpy.app.version >= (3, 0, 0) else 'NONE')


def _lens(name, default, description):
    return FloatProperty(name=name, description=description + " (millimetres)",
                         default=default, min=1.0, soft_min=8.0, soft_max=300.0)


def shot_cameras(scene):
    return [obj for obj in scene.objects if obj.type == 'CAMERA' and "flycue_shot" in obj]


_KINDS = ("objects", "cameras", "meshes", "actions", "collections")


def _made_so_far(scene):
    made = {kind: set(getattr(bpy.data, kind)) for kind in _KINDS}
    made["markers"] = set(scene.timeline_markers)
    return made


def _remove_made_since(scene, before):
    """Removes what a failed build made, so that the scene is as it was."""
    for marker in set(scene.timeline_markers) - before["markers"]:
        scene.timeline_markers.remove(marker)
    for kind in _KINDS:
        for block in set(getattr(bpy.data, kind)) - before[kind]:
            getattr(bpy.data, kind).remove(block)


class _Shot:
    """What every template operator shares: where the shot goes in time,
    which goal of the play it is about, and the scene's frame range."""

    bl_options = {'REGISTER', 'UNDO'}

    placement: EnumProperty(name="Place", items=PLACEMENTS, default='PLAY',
                            description="When the shot begins")
    goal_number: IntProperty(
        name="Goal", default=1, min=1,
        description="Which goal of the captured play the shot is about: 1 is the first")
    set_frame_range: BoolProperty(
        name="Set Frame Range", default=True,
        description="Make the scene's frame range span every flycue shot in it")

    @classmethod
    def poll(cls, context):
        # Cheap: the menu asks on every redraw.
        return context.scene is not None and find_capture(context.scene) is not None

    def execute(self, context):
        scene = context.scene
        capture = read_scene_capture(scene)
        if capture is None:
            self.report({'ERROR'}, "flycue shot: the scene holds no imported capture "
                        "(File > Import > flycue capture)")
            return {'CANCELLED'}
        self.capture = capture
        self.events = events_of_paths(capture.paths, capture.tick, _arena_room())
        self.builder = Builder(scene, capture, _arena_room())
        before = _made_so_far(scene)
        try:
            shots = self.build()
        except RigError as error:
            _remove_made_since(scene, before)
            self.report({'ERROR'}, "flycue shot: %s" % error)
            return {'CANCELLED'}
        if self.set_frame_range:
            spans = [tuple(obj["flycue_shot_frames"]) for obj in shot_cameras(scene)]
            scene.frame_start = max(0, min(first for first, _ in spans))
            scene.frame_end = max(last for _, last in spans)
        scene.camera = shots[0].camera
        for obj in context.view_layer.objects:
            obj.select_set(False)
        shots[0].camera.select_set(True)
        context.view_layer.objects.active = shots[0].camera
        self.report({'INFO'}, "flycue: " + "; ".join(
            "%s, frames %d to %d" % (shot.camera.name, shot.first_frame, shot.last_frame)
            for shot in shots))
        return {'FINISHED'}

    # -- what the play says

    def goal(self):
        goals = [event for event in self.events if event.kind == GOAL]
        if not goals:
            return None
        if self.goal_number > len(goals):
            raise RigError("the captured play has %d goal%s, not %d"
                           % (len(goals), "" if len(goals) == 1 else "s", self.goal_number))
        return goals[self.goal_number - 1]

    def needed_goal(self):
        goal = self.goal()
        if goal is None:
            raise RigError("the captured play has no goal (a goal is the ball's track "
                           "ending inside a goal)")
        return goal

    def kickoff_before(self, time):
        kickoffs = [event.time for event in self.events
                    if event.kind == KICKOFF and event.time < time]
        return kickoffs[-1] if kickoffs else None

    def kickoff_in_run(self, time, run_start):
        """The last kickoff before time in the ball's run from run_start, else
        the run's start."""
        kickoff = self.kickoff_before(time)
        return kickoff if kickoff is not None and kickoff >= run_start else run_start

    def ball_run(self, time):
        """The ball's run of samples that holds time: its first sample, and
        the last moment the game shows it on every frame (see last_seen)."""
        segment = segment_at(self.capture.paths[0], time)
        return segment[0][0], self.last_seen(segment[-1][0])

    def last_seen(self, last_sample):
        """A shot on an actor ends a tick before its last sample: on the
        frame of that sample the game's clock may already be a hair past
        it, and an actor gone on the next tick is gone between the two."""
        return last_sample - self.capture.tick

    def placed(self, start, end):
        """The span from the play, moved to where Place says."""
        if self.placement == 'PLAY':
            return start, end
        if self.placement == 'CURRENT':
            frame = self.builder.scene.frame_current
        else:
            others = shot_cameras(self.builder.scene)
            if not others:
                return start, end
            frame = max(obj["flycue_shot_frames"][1] for obj in others)
        begin = self.capture.time_of(frame)
        return begin, begin + (end - start)

    def span_in_ball_run(self, start, end):
        first, last = self.ball_run(start)
        start, end = max(start, first), min(end, last)
        if end - start < 0.1:
            raise RigError("the ball is not on the field from %.2f s on" % start)
        return start, end


class SCENE_OT_flycue_shot_follow_ball(_Shot, bpy.types.Operator):
    """A camera behind the ball's smoothed direction of travel, aimed at a
    smoothed copy of the ball, from the kickoff to the goal"""

    bl_idname = "scene.flycue_shot_follow_ball"
    bl_label = "Follow the Ball"

    distance: _length("Distance", FOLLOW["distance"], "How far behind the ball")
    height: _length("Height", FOLLOW["height"], "How far above the ball")
    smoothing: _seconds("Smoothing", FOLLOW["smoothing"],
                        "How much of the ball's path the smoothed copy weighs: a bounce "
                        "is rounded off over about twice this")
    lead: FloatProperty(name="Lead", default=FOLLOW["lead"], soft_min=-1.0, soft_max=1.0,
                        description="Aim where the ball will be this much later (seconds)")
    heading_smoothing: _seconds("Direction Smoothing", FOLLOW["heading_smoothing"],
                                "How slowly the camera swings round to a new direction "
                                "of travel")
    lens: _lens("Focal Length", FOLLOW["lens"], "The camera's lens")

    def build(self):
        goal = self.goal()
        first, last = self.ball_run(goal.time if goal else self.capture.time_range()[0])
        start = self.kickoff_in_run(goal.time if goal else last, first)
        end = goal.time if goal else last
        start, end = self.span_in_ball_run(*self.placed(start, end))
        return [self.builder.follow_ball(start, end, self.distance, self.height,
                                         self.smoothing, self.lead, self.heading_smoothing,
                                         self.lens)]


_player_items = []


def _players(self, context):
    """The Player field's list: the scorer, then each car of the capture."""
    capture = read_scene_capture(context.scene) if context and context.scene else None
    names = sorted(capture.cars) if capture else []
    _player_items[:] = [('SCORER', "The Scorer",
                         "The car nearest the ball in the last seconds before the goal")]
    _player_items.extend((name, name, "Orbit %s's car" % name) for name in names)
    return _player_items


class SCENE_OT_flycue_shot_orbit_player(_Shot, bpy.types.Operator):
    """A camera circling a player's car, aimed at it with its height locked,
    ending on the goal"""

    bl_idname = "scene.flycue_shot_orbit_player"
    bl_label = "Orbit a Player"

    player: EnumProperty(name="Player", items=_players,
                         description="Whose car the camera circles")
    radius: _length("Radius", ORBIT["radius"], "How far from the car")
    height: _length("Height", ORBIT["height"], "How far above the floor")
    degrees: FloatProperty(name="Degrees", default=ORBIT["degrees"], soft_min=-720.0,
                           soft_max=720.0,
                           description="How far round the car the camera goes "
                                       "(negative: clockwise seen from above)")
    duration: _seconds("Duration", ORBIT["duration"], "How long the orbit lasts", 0.1)
    start_angle: FloatProperty(name="Start Angle", default=ORBIT["start_angle"],
                               soft_min=-180.0, soft_max=180.0,
                               description="Where round the car the orbit begins, in degrees "
                                           "from right behind it")
    lens: _lens("Focal Length", ORBIT["lens"], "The camera's lens")

    def build(self):
        goal = self.goal()
        player = self.player
        if player == 'SCORER' or not player:
            if goal is None or not goal.players:
                raise RigError("the captured play has no goal and so no scorer: choose "
                               "the player")
            player = goal.players[0]
        end = goal.time if goal else self.capture.time_range()[1]
        start, end = self.placed(end - self.duration, end)
        return [self.builder.orbit_player(player, start, end, self.radius, self.height,
                                          self.degrees, self.start_angle, self.lens)]


class SCENE_OT_flycue_shot_behind_goal(_Shot, bpy.types.Operator):
    """A camera inside the goal the ball ends in, behind it at the net,
    following the ball from before the goal to its end"""

    bl_idname = "scene.flycue_shot_behind_goal"
    bl_label = "Behind the Goal"

    before: _seconds("Before the Goal", BEHIND["before"],
                     "How long before the goal the shot begins")
    lens_start: _lens("Focal Length", BEHIND["lens_start"],
                      "The lens at the shot's start (24 to 35 mm looks right)")
    lens_end: _lens("Focal Length at the Goal", BEHIND["lens_end"],
                    "The lens the camera has widened to when the ball goes in")
    inset: _length("From the Back", BEHIND["inset"], "How far in front of the goal's back")
    side: _length("To the Side", BEHIND["side"],
                  "How far from the goal's middle, on the other side from where the "
                  "ball ends")
    height: _length("Height", BEHIND["height"], "How far above the floor")

    def build(self):
        goal = self.needed_goal()
        start, end = self.placed(goal.time - self.before, self.last_seen(goal.end_time))
        return [self.builder.behind_goal(_arena_room().goal(goal.goal), goal.location, start,
                                         end, self.lens_start, self.lens_end, self.inset,
                                         self.side, self.height, goal.time)]


class SCENE_OT_flycue_shot_broadcast(_Shot, bpy.types.Operator):
    """A camera on a rail high along a sideline, following the ball along
    the field with a lag and panning to it, its lens keeping the ball's size"""

    bl_idname = "scene.flycue_shot_broadcast"
    bl_label = "Broadcast Side View"

    side: EnumProperty(name="Sideline", items=SIDES, default='POSITIVE_X',
                       description="Which sideline the rail runs along")
    inset: _length("From the Wall", BROADCAST["inset"], "How far in from the side wall")
    height: _length("Height", BROADCAST["height"], "How far above the floor")
    rail_half: _length("Rail Reach", BROADCAST["rail_half"],
                       "How far the rail runs each way from the halfway line")
    lag: _seconds("Lag", BROADCAST["lag"], "How far behind the ball the camera runs "
                  "along the rail (a first-order lag)")
    ball_size: FloatProperty(name="Ball Size", default=BROADCAST["ball_size"], min=0.1,
                             max=100.0, subtype='PERCENTAGE',
                             description="How much of the frame's width the ball takes")
    lens_every: _seconds("Lens Keys Every", BROADCAST["lens_every"],
                         "Time between two keys of the lens", 0.05)
    lens_min: _lens("Widest Lens", BROADCAST["lens_min"], "The lens goes no wider")
    lens_max: _lens("Longest Lens", BROADCAST["lens_max"], "The lens goes no longer")

    def build(self):
        goal = self.goal()
        first, last = self.ball_run(goal.time if goal else self.capture.time_range()[0])
        start = self.kickoff_in_run(goal.time if goal else last, first)
        start, end = self.span_in_ball_run(*self.placed(start, last))
        return [self.builder.broadcast(start, end, 1 if self.side == 'POSITIVE_X' else -1,
                                       self.inset, self.height, self.rail_half, self.lag,
                                       self.ball_size / 100.0, self.lens_every,
                                       (self.lens_min, max(self.lens_min, self.lens_max)))]


class SCENE_OT_flycue_shot_goal_replay(_Shot, bpy.types.Operator):
    """A goal's replay from the play's markers: the ball followed up to the
    goal, the goal from behind the net, then the scorer orbited"""

    bl_idname = "scene.flycue_shot_goal_replay"
    bl_label = "Goal Replay"

    before: _seconds("Goal From", REPLAY["before"],
                     "How long before the goal the shot behind the net begins")
    after: _seconds("Goal Until", REPLAY["after"],
                    "How long after the goal the shot behind the net lasts")
    orbit: _seconds("Orbit", REPLAY["orbit"], "How long the scorer is orbited")
    min_length: _seconds("Shortest Shot", REPLAY["min_length"],
                         "No shot is shorter: a follow or an orbit that would be is left "
                         "out", 0.1)

    def build(self):
        goal = self.needed_goal()
        ball_start, ball_end = self.ball_run(goal.time)
        scorer = goal.players[0] if goal.players else None
        scorer_end = None
        if scorer is not None:
            segment = segment_at(self.capture.path_of(scorer), goal.time)
            scorer_end = self.last_seen(segment[-1][0]) if segment else None
        planned = goal_replay(self.kickoff_before(goal.time), ball_start, goal.time,
                              ball_end, scorer_end, self.before, self.after,
                              self.orbit if scorer else 0.0, self.min_length)
        offset = 0.0
        if self.placement != 'PLAY':
            offset = self.placed(planned[0].start, planned[0].end)[0] - planned[0].start
        shots = []
        room_goal = _arena_room().goal(goal.goal)
        for shot in planned:
            start, end = shot.start + offset, shot.end + offset
            if shot.template == "follow":
                made = self.builder.follow_ball(start, end, **FOLLOW)
            elif shot.template == "behind":
                made = self.builder.behind_goal(
                    room_goal, goal.location, start, end, BEHIND["lens_start"],
                    BEHIND["lens_end"], BEHIND["inset"], BEHIND["side"], BEHIND["height"],
                    goal.time + offset)
            else:
                made = self.builder.orbit_player(
                    scorer, start, end, ORBIT["radius"], ORBIT["height"], ORBIT["degrees"],
                    ORBIT["start_angle"], ORBIT["lens"])
            shots.append(made)
        return shots


OPERATORS = (SCENE_OT_flycue_shot_follow_ball, SCENE_OT_flycue_shot_orbit_player,
             SCENE_OT_flycue_shot_behind_goal, SCENE_OT_flycue_shot_broadcast,
             SCENE_OT_flycue_shot_goal_replay)


class VIEW3D_MT_flycue_shot(bpy.types.Menu):
    bl_idname = "VIEW3D_MT_flycue_shot"
    bl_label = "flycue Shot"

    def draw(self, context):
        for operator in OPERATORS:
            self.layout.operator(operator.bl_idname)


def _menu_add(self, context):
    self.layout.menu(VIEW3D_MT_flycue_shot.bl_idname, icon='CAMERA_DATA')


def register():
    for operator in OPERATORS:
        bpy.utils.register_class(operator)
    bpy.utils.register_class(VIEW3D_MT_flycue_shot)
    bpy.types.VIEW3D_MT_add.append(_menu_add)


def unregister():
    bpy.types.VIEW3D_MT_add.remove(_menu_add)
    bpy.utils.unregister_class(VIEW3D_MT_flycue_shot)
    for operator in reversed(OPERATORS):
        bpy.utils.unregister_class(operator)
