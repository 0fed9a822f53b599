"""Baking: the camera that renders each moment, evaluated there, as keys.

A Bake runs in steps, so the export operator can show progress and be
cancelled between them; run() does all steps at once for the command line
and for scripts.

The scene is evaluated in time order at every moment to sample and at every
whole frame from the one before the range to the one after it. A render
shows whole frames, so a moment between two frames shows the camera of the
frame before it (Blender's own switching truncates toward zero, which at
negative frames is a frame late, so the export does not take the scene's
camera there), and the whole frames around a moment tell a cut made by keys
from motion (io/cuts.py). A moment becomes a key once the second whole frame
after it is known.
"""

import collections
import dataclasses
import os
import time

from ..io import animation_file, cuts
from ..io.capture_route import capture_record, console_lines, route_warnings
from ..io.coverage import coverage_warning
from ..io.errors import FlycueError
from ..io.framing import (DEFAULT_GAME_ASPECT, FIT_WIDTH, FITS, game_fov,
                          shift_degrees)
from ..io.markers import bound_markers, dead_marker_warnings, live_markers, \
    marker_for_frame
from ..io.wording import count, frame_span, listing
from .cameras import (check_camera, find_camera, is_mirrored, mirror_source,
                      own_rotation, sequencer_strips, skew_degrees,
                      world_orientation)
from .sampling import (CENTRED, DEFAULT_GAME_FPS, frame_range, key_rate,
                       sample_moments, scene_depsgraph, scene_fps)

# Below this the parent chain's skew is float noise, not a user's rig.
_SKEW_NOTICE_DEGREES = 1e-3
# The report names this many cuts made by keys in a shot, then counts the
# rest (stepped keys cut on every key).
_CUTS_NAMED = 5


@dataclasses.dataclass
class ExportOptions:
    """What to export and for which game window; None means the scene's."""

    camera_name: str = None
    frame_start: int = None
    frame_end: int = None
    rate: float = None
    game_fps: float = DEFAULT_GAME_FPS
    timing: str = CENTRED
    game_aspect: float = DEFAULT_GAME_ASPECT
    fit: str = FIT_WIDTH


@dataclasses.dataclass
class ExportResult:
    key_count: int
    # (camera name, first frame, last frame) for each run of keys.
    shots: list
    warnings: list
    # Keys per second, or None for one key per frame.
    rate: float
    timing: str
    # (frame, camera name) of each cut made by keys: the frame the new pose
    # shows from.
    key_cuts: list = dataclasses.field(default_factory=list)
    # The replay time at which the shot's time 0 falls on the replay an
    # imported capture recorded, and the console lines that play it there;
    # None without one.
    start_time: float = None
    console_lines: list = None

    def summary(self, filepath):
        """The report line: what was written and which camera shows when."""
        rate = ("one key per frame" if self.rate is None
                else count(self.rate, "key") + " per second")
        timing = ("centred on their frames" if self.timing == CENTRED
                  else "at the start of their frames")
        shots = []
        for name, first, last in self.shots:
            text = "%s %s" % (name, frame_span(first, last))
            cut = ["%d" % frame for frame, camera in self.key_cuts
                   if camera == name and first <= frame <= last]
            if len(cut) > _CUTS_NAMED:
                cut[_CUTS_NAMED:] = ["%d more" % (len(cut) - _CUTS_NAMED)]
            if cut:
                text += " (cut by keys at %s %s)" % (
                    "frame" if len(cut) == 1 else "frames", listing(cut))
            shots.append(text)
        text = "wrote %s to %s (%s, %s): %s" % (
            count(self.key_count, "key"), filepath, rate, timing,
            ", ".join(shots))
        if self.console_lines:
            text += "; to play it on the captured replay: " + ", ".join(self.console_lines)
        return text


class _Notice:
    """The worst case of one thing that cannot be carried into the game."""

    def __init__(self, detail):
        self.detail = detail
        self.worst = None
        self.frame = None
        self.first = None
        self.last = None

    def note(self, value, frame):
        if self.first is None:
            self.first = frame
        self.last = frame
        if self.worst is None or value > self.worst:
            self.worst = value
            self.frame = frame


class _Pose:
    """The camera as one evaluation of the scene found it: the object, its
    world location, orientation (w, x, y, z) and the game's fov, and what
    the game will show differently (kind, value, detail); or, instead of
    numbers, the problem that keeps it from being exported."""

    __slots__ = ("camera", "location", "rotation", "fov", "losses",
                 "problem")

    def __init__(self, camera, problem=None):
        self.camera = camera
        self.location = None
        self.rotation = None
        self.fov = None
        self.losses = ()
        self.problem = problem


class Bake:
    """One export: checked and with its output file open on construction,
    then step() until done, then finish(); cancel() at any point instead
    leaves no file and the scene on its frame."""

    def __init__(self, scene, filepath, options=None, view_layer=None):
        options = options or ExportOptions()
        self.scene = scene
        self.filepath = filepath
        self.options = options
        self.view_layer = view_layer
        self.camera = None
        strips = sequencer_strips(scene)
        if strips:
            shown = ["'%s'" % name for name in strips[:3]]
            if len(strips) > 3:
                shown.append("%d more" % (len(strips) - 3))
            raise FlycueError(
                "scene '%s' renders its sequencer (Sequencer is on in Output "
                "Properties > Post Processing, and the sequencer holds %s: "
                "%s), not a camera: export the scene each strip shows on its "
                "own, or switch Sequencer off"
                % (scene.name, count(len(strips), "strip"), listing(shown)))
        self.markers = bound_markers(scene)
        if options.camera_name:
            self.camera = find_camera(scene, options.camera_name)
        elif scene.camera is None and not self.markers:
            find_camera(scene)  # raises: no active camera
        if options.fit not in FITS:
            raise FlycueError("fit must be one of %s, got '%s'"
                              % (", ".join(FITS), options.fit))
        if not options.game_aspect > 0:
            raise FlycueError("game aspect must be positive, got %r"
                              % options.game_aspect)
        self.moments = sample_moments(
            scene, options.frame_start, options.frame_end, options.rate,
            options.game_fps, options.timing)
        self.rate = key_rate(scene, options.rate, options.game_fps)
        self.start, self.end = frame_range(scene, options.frame_start,
                                           options.frame_end)
        # Every moment and every whole frame of the range and the motion
        # around it, in time order, each with the index of its moment (None
        # for a frame that is only looked at).
        reach = cuts.AROUND
        positions = dict.fromkeys(
            ((frame, 0.0) for frame in range(self.start - reach,
                                             self.end + reach + 1)))
        for index, moment in enumerate(self.moments):
            positions[(moment.frame, moment.subframe)] = index
        self.evaluations = sorted(positions.items())
        self.evaluated = 0
        self.saved_frame = (scene.frame_current, scene.frame_subframe)
        # Made last: everything above can fail without leaving a file.
        self.output = animation_file.PendingFile(filepath)
        self.numbers = []
        self.index = 0
        self.shots = []
        self.notices = {}
        # (from camera, to camera, frame) of switches no marker made.
        self.unbound_switches = []
        # Whole frames' poses still needed, by frame, and the cuts.step to
        # each from the frame before.
        self.frames = {}
        self.steps = {}
        # Moments evaluated but not yet keys: (index, frame, subframe, pose).
        self.pending = collections.deque()
        # The motion around each jump that is a cut (a cuts.step pair), by
        # the frame it cuts to.
        self.jumps = {}
        self.key_cuts = []
        # Problems of each camera met, by name (None: none), and the last
        # camera checked with its problem.
        self.camera_problems = {}
        self.checked_camera = None
        self.checked_problem = None
        self.previous_rotation = None
        self.previous_camera = None
        self.previous_frame = None
        self.done = False

    @property
    def total(self):
        return len(self.moments)

    def step(self, seconds=0.05):
        """Bake moments for about this long; True once all are baked."""
        scene = self.scene
        evaluations = self.evaluations
        count = len(evaluations)
        frames = self.frames
        steps = self.steps
        pending = self.pending
        evaluate = self._evaluate
        write = self._write
        find_cut = self._find_cut
        step_between = cuts.step
        clock = time.perf_counter
        reach = cuts.AROUND
        depsgraph = None
        deadline = clock() + seconds
        evaluated = self.evaluated
        try:
            while evaluated < count:
                (frame, subframe), index = evaluations[evaluated]
                evaluated += 1
                scene.frame_set(frame, subframe=subframe)
                if depsgraph is None:
                    depsgraph = scene_depsgraph(scene, self.view_layer)
                whole = subframe == 0.0
                if whole:
                    camera = self.camera or scene.camera
                else:
                    camera = frames[frame].camera
                pose = evaluate(camera, frame, depsgraph)
                if index is not None:
                    if whole and not pending:
                        # Nothing between frames waits: no cut can change
                        # this key.
                        write(index, frame, subframe, pose)
                    else:
                        pending.append((index, frame, subframe, pose))
                if whole:
                    frames[frame] = pose
                    steps[frame] = step_between(frames.get(frame - 1), pose)
                    find_cut(frame - reach)
                    # A moment after this frame still waits for its cut.
                    while pending and pending[0][1] <= frame - reach - 1:
                        write(*pending.popleft())
                    frames.pop(frame - reach - 1, None)
                    steps.pop(frame - 2 * reach, None)
                if clock() > deadline:
                    break
        finally:
            self.evaluated = evaluated
        if evaluated == count:
            while pending:
                write(*pending.popleft())
        return self.index == len(self.moments)

    def _evaluate(self, camera, frame, depsgraph):
        """The _Pose of camera where the scene now is, in frame."""
        if camera is None:
            return _Pose(None, "no camera renders frame %d of scene '%s' (the "
                         "cameras bound to its markers are hidden from "
                         "rendering)" % (frame, self.scene.name))
        if camera is not self.checked_camera:
            self.checked_camera = camera
            self.checked_problem = self._camera_problem(camera)
        if self.checked_problem:
            return _Pose(camera, self._marker_problem(camera, frame))
        evaluated = camera.evaluated_get(depsgraph)
        matrix = evaluated.matrix_world
        axes = matrix.to_3x3()
        rotation = own_rotation(evaluated) or world_orientation(axes)
        if rotation is None:
            return _Pose(camera, "camera '%s' has a collapsed (zero) scale at "
                         "frame %g, so it has no orientation"
                         % (camera.name, self.scene.frame_current_final))
        pose = _Pose(camera)
        # A copy: the matrix is the evaluated object's own, which the next
        # frame changes.
        pose.location = tuple(matrix.translation)
        pose.rotation = rotation
        data = evaluated.data
        pose.fov = game_fov(data, self.scene.render, self.options.game_aspect,
                            self.options.fit)
        skew = skew_degrees(axes, _SKEW_NOTICE_DEGREES)
        if (skew > 0.0 or data.shift_x != 0.0 or data.shift_y != 0.0
                or is_mirrored(axes)):
            losses = []
            if data.shift_x != 0.0 or data.shift_y != 0.0:
                losses.append(("shift", shift_degrees(data, self.scene), None))
            if skew > 0.0:
                losses.append(("skew", skew, None))
            if is_mirrored(axes):
                losses.append(("mirror", 0.0, mirror_source(evaluated)))
            pose.losses = losses
        return pose

    def _camera_problem(self, camera):
        """Why camera cannot be exported, or None if it can."""
        name = camera.name
        if name not in self.camera_problems:
            try:
                check_camera(camera)
                self.camera_problems[name] = None
            except FlycueError as error:
                self.camera_problems[name] = str(error)
        return self.camera_problems[name]

    def _marker_problem(self, camera, frame):
        """Why camera cannot be exported at frame, naming the marker that
        brings it in, if one does."""
        name = camera.name
        problem = self.camera_problems[name]
        if self.camera is None:
            marker = marker_for_frame(self.markers, frame)
            if marker is not None and marker.object is camera:
                problem = ("frame %d renders through '%s', bound to marker "
                           "'%s' at frame %d: %s; bind a perspective camera "
                           "to the marker" % (frame, name, marker.name,
                                              marker.frame, problem))
        return problem

    def _find_cut(self, frame):
        """Whether the jump from frame - 1 to frame is a cut made by keys,
        once the frames cuts.AROUND after it are known."""
        steps = self.steps
        jump = steps.get(frame)
        if jump is None or not cuts.is_visible(jump):
            return
        reach = cuts.AROUND
        motion = cuts.around([steps.get(other) for other in range(
            frame - reach, frame + reach + 1) if other != frame])
        if cuts.is_jump(jump, motion):
            self.jumps[frame] = motion
            if self.start < frame <= self.end:
                self.key_cuts.append((frame, self.frames[frame].camera.name))

    def _write(self, index, frame, subframe, pose):
        """The moment's key, in order, from its pose."""
        if subframe and frame + 1 in self.jumps:
            # Between the two frames of a cut made by keys: the frame
            # before's picture, unless the moment shows one of the two.
            held = self.frames[frame]
            motion = self.jumps[frame + 1]
            if not (cuts.is_near(pose, held, motion)
                    or cuts.is_near(pose, self.frames[frame + 1], motion)):
                pose = held
        if pose.problem:
            raise FlycueError(pose.problem)
        camera = pose.camera
        if camera is not self.previous_camera:
            self._switch_to(camera, frame)
        elif frame != self.shots[-1][2]:
            self.shots[-1][2] = frame
        for kind, value, detail in pose.losses:
            self._note(kind, camera.name, value, frame, detail)

        # The plug-in turns q and -q into the same camera, so the sign is
        # free; each key is kept in the hemisphere of the one before (the
        # first with w >= 0), across cuts too, so that the file's numbers
        # change smoothly, a reader that interpolates them component by
        # component turns the short way, and a camera imported from the
        # file exports the same signs again.
        w, x, y, z = pose.rotation
        previous = self.previous_rotation
        if previous is None:
            flip = w < 0
        else:
            flip = (w * previous[0] + x * previous[1] + y * previous[2]
                    + z * previous[3]) < 0
        if flip:
            w, x, y, z = -w, -x, -y, -z
        self.previous_rotation = (w, x, y, z)
        location = pose.location
        self.numbers += (self.moments[index].time, location[0], location[1],
                         location[2], w, x, y, z, pose.fov)
        self.previous_frame = frame
        self.index += 1

    def _switch_to(self, camera, frame):
        previous = self.previous_camera
        if previous is not None and self.camera is None:
            bound = any(self.previous_frame < marker.frame <= frame
                        and marker.object is camera
                        for marker in live_markers(self.markers))
            if not bound:
                self.unbound_switches.append((previous.name, camera.name,
                                              frame))
        self.shots.append([camera.name, frame, frame])
        self.previous_camera = camera

    def _note(self, kind, name, value, frame, detail):
        notice = self.notices.get((kind, name))
        if notice is None:
            notice = self.notices[(kind, name)] = _Notice(detail)
        notice.note(value, frame)

    def warnings(self):
        """One sentence for each thing the game will show differently."""
        texts = []
        for (kind, name), notice in self.notices.items():
            frames = frame_span(notice.first, notice.last)
            if kind == "shift":
                texts.append(
                    "camera '%s' has lens shift (%s): the game centres its "
                    "view on the camera's axis, so the picture sits up to "
                    "%.1f degrees from where Blender frames it (at frame %d)"
                    % (name, frames, notice.worst, notice.frame))
            elif kind == "skew":
                texts.append(
                    "camera '%s' is skewed by a sheared or unevenly scaled "
                    "parent chain (%s), up to %.2f degrees from square at "
                    "frame %d: the game gets the nearest true rotation, "
                    "looking where Blender looks, but the picture's edges "
                    "differ" % (name, frames, notice.worst, notice.frame))
            elif kind == "mirror":
                texts.append(
                    "camera '%s' is mirrored by %s (%s): the game shows the "
                    "picture the other way round"
                    % (name, notice.detail, frames))
        for source, name, frame in self.unbound_switches:
            texts.append(
                "the scene's camera changes from '%s' to '%s' at frame %d "
                "with no marker binding '%s' there (a script or a driver?); "
                "it is exported as a cut" % (source, name, frame, name))
        if self.camera is None:
            texts += dead_marker_warnings(self.markers, self.start, self.end)
        coverage = coverage_warning(self.scene.render,
                                    self.options.game_aspect, self.options.fit)
        if coverage:
            texts.append(coverage)
        record = capture_record(self.scene)
        if record is not None:
            texts += route_warnings(record, self.start, self.end, scene_fps(self.scene))
        return texts

    def finish(self):
        """Write the file and put the scene back; return an ExportResult."""
        if self.index != len(self.moments):
            raise RuntimeError("finish() before every moment was baked")
        self._restore_frame()
        try:
            text = animation_file.format_keys(self.numbers)
        except BaseException:
            self.output.discard()
            raise
        self.output.commit(text)
        self.done = True
        start_time, lines = self._capture_route()
        return ExportResult(len(self.moments), [tuple(s) for s in self.shots],
                            self.warnings(), self.rate, self.options.timing,
                            list(self.key_cuts), start_time, lines)

    def _capture_route(self):
        """The replay time of the export's first frame, as the scene's
        imported capture records it, and the console lines that play the
        export there; (None, None) when the scene records none."""
        record = capture_record(self.scene)
        if record is None:
            return None, None
        fps = scene_fps(self.scene)
        return (record.replay_time(self.start, fps),
                console_lines(record, self.start, fps, os.path.basename(self.filepath)))

    def cancel(self):
        """Stop without a file; the scene goes back to its frame."""
        if not self.done:
            self.output.discard()
            self._restore_frame()
            self.done = True

    def _restore_frame(self):
        frame, subframe = self.saved_frame
        self.scene.frame_set(frame, subframe=subframe)

    def run(self, progress=None):
        """All steps at once; progress(done, total) after each."""
        try:
            while not self.step(0.1):
                if progress:
                    progress(self.index, self.total)
            return self.finish()
        except BaseException:
            self.cancel()
            raise


def export(scene, filepath, camera_name=None, frame_start=None,
           frame_end=None, rate=None, view_layer=None, **settings):
    """Bake the scene's camera into filepath; return an ExportResult.

    settings are the other ExportOptions fields (game_fps, timing,
    game_aspect, fit)."""
    options = ExportOptions(camera_name=camera_name, frame_start=frame_start,
                            frame_end=frame_end, rate=rate, **settings)
    return Bake(scene, filepath, options, view_layer).run()
