"""From a scene designed around a capture to the game: the console lines
that play an export on the captured replay as it was designed, and what
keeps an export from following the replay.

An import of a capture records on the scene the replay time its first frame
shows, the frame rate and the scale it keyed the play at, and the last
frame the play covers (capture_plan's REPLAY_* properties). An export of
the scene then plays on that replay with

    flycue_load NAME, flycue_scale S (when S is not 100), flycue_start_time T,
    flycue_activate

T being the replay time of the export's first frame. The export is warned
when the scene's frame rate is no longer the one the play was keyed at (the
scene's frames then show the play at another speed than the game plays the
shot), and when it runs outside the captured frames. Plain Python.
"""

import dataclasses

from .capture_plan import (REPLAY_END_PROPERTY, REPLAY_FPS_PROPERTY, REPLAY_FRAME_PROPERTY,
                           REPLAY_SCALE_PROPERTY, REPLAY_TIME_PROPERTY, replay_time_at)
from .game import GAME_SCALE, to_float32
from .numbers import console_float
from .wording import frame_span, shown_text

# Characters the console takes for the end of a word.
_CONSOLE_SPACES = " \t\n\v\f\r"


@dataclasses.dataclass
class CaptureRecord:
    time: float        # the replay time shown on frame
    frame: int
    fps: float = None  # the scene's frame rate at the import; None: not recorded
    end_frame: int = None
    scale: float = None

    def replay_time(self, frame, scene_fps):
        """The replay time the scene shows on frame: the play keeps the
        frames the import gave it, whatever the scene's rate is now."""
        return replay_time_at(frame, self.frame, self.time, self.fps or scene_fps)


def capture_record(properties):
    """The record an import left in a scene's custom properties (a mapping
    with get()); None when there is none."""
    time = properties.get(REPLAY_TIME_PROPERTY)
    frame = properties.get(REPLAY_FRAME_PROPERTY)
    if not _number(time) or not _number(frame):
        return None
    fps, end, scale = (properties.get(name) for name in (
        REPLAY_FPS_PROPERTY, REPLAY_END_PROPERTY, REPLAY_SCALE_PROPERTY))
    return CaptureRecord(float(time), int(frame),
                         float(fps) if _number(fps) and fps > 0 else None,
                         int(end) if _number(end) else None,
                         float(scale) if _number(scale) and scale > 0 else None)


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def console_word(text):
    """text as one word of a console line: in double quotes when it holds a
    space, as the console takes a quoted run for one word."""
    shown = shown_text(text)
    if not text or any(char in _CONSOLE_SPACES for char in text):
        return '"%s"' % shown
    return shown


def console_lines(record, first_frame, scene_fps, file_name, scale_always=False):
    """The console lines that play an export whose first frame is
    first_frame, written to a file called file_name, on the captured replay;
    with scale_always, flycue_scale at the default scale too (the game keeps
    a scale set earlier in the session)."""
    lines = ["flycue_load %s" % console_word(file_name)]
    scale = record.scale if record.scale is not None else (GAME_SCALE if scale_always
                                                           else None)
    if scale is not None and (scale_always or to_float32(scale) != GAME_SCALE):
        lines.append("flycue_scale %s" % console_float(scale))
    lines.append("flycue_start_time %s"
                 % console_float(record.replay_time(first_frame, scene_fps)))
    lines.append("flycue_activate")
    return lines


def route_warnings(record, first_frame, last_frame, scene_fps):
    """What keeps an export of frames first_frame to last_frame from
    following the captured replay."""
    warnings = []
    if record.fps is not None and abs(scene_fps - record.fps) > 1e-9 * record.fps:
        game = replay_time_at(last_frame, first_frame, record.replay_time(first_frame,
                                                                            scene_fps),
                              scene_fps)
        warnings.append(
            "the capture was imported with the scene at %g frames per second and it "
            "runs at %g now: the captured play keeps its frames, so the shot no longer "
            "follows the replay (frame %d shows replay time %s s here, and plays at "
            "%s s in the game); set the frame rate back to %g, or import the capture "
            "again, which keys the play at %g"
            % (record.fps, scene_fps, last_frame,
               console_float(record.replay_time(last_frame, scene_fps)),
               console_float(game), record.fps, scene_fps))
    if record.end_frame is not None and (first_frame < record.frame
                                         or last_frame > record.end_frame):
        outside = []
        if first_frame < record.frame:
            outside.append(frame_span(first_frame, min(last_frame, record.frame - 1)))
        if last_frame > record.end_frame:
            outside.append(frame_span(max(first_frame, record.end_frame + 1), last_frame))
        warnings.append(
            "the export runs outside the captured play, %s: on %s the scene shows "
            "none of it, and the game shows the replay as it plays there"
            % (frame_span(record.frame, record.end_frame), " and ".join(outside)))
    return warnings
