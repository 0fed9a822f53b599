"""What happened in a captured play: its kickoffs, goals and demolitions,
found from the ball's and the cars' tracks alone.

A capture holds where each actor was at each of the replay's ticks, and a
break in a track where the actor left the field. The rules read only that:

- kickoff: the ball seen at rest on the centre spot (on two samples or more
  in a row: on the floor, within CENTRE_SPOT of the field's centre, moving
  less than AT_REST between them), then moving. The event is the last
  sample at rest; the players are the nearest car of each team then.
- goal: a run of the ball's track ending with the ball wholly over a goal's
  line (its centre a ball's radius past the mouth) between the goal's posts
  and under its bar, as the arena description has the goal. The event is the
  first sample of the run's last stretch over the line; the scorer is the
  car that came nearest the ball in the SCORER_WINDOW seconds before it.
- demolition: a car's track breaking off while the ball plays on (the
  ball's track runs on past the break) and the capture goes on: a reset for
  the next kickoff takes the ball away first, and a jump in the replay
  breaks every track at once. The event is the moment the car is gone, where
  the import hides it (a tick after its last sample); an opponent within
  DEMOLISHER_REACH of the car then is named as the one who did it.

Times are replay seconds, places game units. Plain Python.
"""

import dataclasses
import math

from .arena_room import read_room
from .capture_plan import off_field_from
from .game import BALL_RADIUS

# Game units: how near the field's centre a ball on the centre spot lies,
# and how far it may move between two samples and still be at rest.
CENTRE_SPOT = 10.0
AT_REST = 0.5
# How far above the floor the centre of a ball lying on it may be.
ON_FLOOR = 5.0
# Seconds before a goal in which the scorer is looked for.
SCORER_WINDOW = 3.0
# Game units between two cars' centres within which a demolition is put down
# to the opponent: a little over a car's length.
DEMOLISHER_REACH = 250.0
# Blender keeps 63 bytes of a marker's name.
MARKER_NAME_BYTES = 63

KICKOFF, GOAL, DEMOLITION = "kickoff", "goal", "demolition"
TEAM_NAMES = {0: "blue", 1: "orange"}


@dataclasses.dataclass
class Path:
    """Where one actor was: runs of (time, (x, y, z)) with it on the field."""
    actor: str      # "ball" or "car"
    player: str     # "" for the ball
    team: int       # 0 blue, 1 orange; -1 for the ball
    segments: list

    def at(self, time):
        """The actor's place at a replay time, between samples as the game
        moves it (on a straight line); None while it is off the field."""
        for segment in self.segments:
            if segment[0][0] <= time <= segment[-1][0]:
                return _between(segment, time)
        return None


@dataclasses.dataclass
class PlayEvent:
    kind: str          # KICKOFF, GOAL or DEMOLITION
    time: float        # replay seconds
    players: tuple     # kickoff: the nearest of each team; goal: the scorer;
                       # demolition: the car demolished, then the demolisher
    team: int = -1     # goal: the team that scores; demolition: the car's
    goal: str = ""     # goal: "blue goal" or "orange goal"
    end_time: float = None  # goal: the ball's last sample in the goal
    location: tuple = None  # goal: the ball where it ends; demolition: the car

    def marker_name(self):
        """The timeline marker's name: what happened and who was in it."""
        if self.kind == KICKOFF:
            text = "kickoff" + (": " + " v ".join(self.players) if self.players else "")
        elif self.kind == GOAL:
            scorer = ("%s (%s)" % (self.players[0], TEAM_NAMES.get(self.team, "team %d"
                                                                    % self.team))
                      if self.players else "")
            text = "goal: %s in the %s" % (scorer, self.goal) if scorer else \
                "goal in the %s" % self.goal
        else:
            text = "demolition: %s" % self.players[0]
            if len(self.players) > 1:
                text += " by %s" % self.players[1]
        return clipped(text)


def clipped(text, size=MARKER_NAME_BYTES):
    """The longest start of text that fits size bytes of UTF-8."""
    data = text.encode("utf-8", "surrogateescape")
    if len(data) <= size:
        return text
    return data[:size].decode("utf-8", "ignore")


def paths_of_capture(capture):
    """The capture's tracks as paths: times and places only."""
    paths = [Path(track.actor, track.player, track.team, track.points)
             for track in capture.tracks]
    return [path for path in paths if path.segments]


def _between(segment, time):
    low, high = 0, len(segment) - 1
    while high - low > 1:
        middle = (low + high) // 2
        if segment[middle][0] <= time:
            low = middle
        else:
            high = middle
    (ta, a), (tb, b) = segment[low], segment[high]
    if tb <= ta or time <= ta:
        return a
    f = (time - ta) / (tb - ta)
    return tuple(p + (q - p) * f for p, q in zip(a, b))


def _distance(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def _ball(paths):
    return next((path for path in paths if path.actor == "ball"), None)


def _cars(paths):
    return [path for path in paths if path.actor == "car"]


def _on_centre_spot(point):
    x, y, z = point
    return math.hypot(x, y) <= CENTRE_SPOT and abs(z - BALL_RADIUS) <= ON_FLOOR


def _nearest_of_each_team(cars, point, time):
    names = []
    for team in sorted({car.team for car in cars}):
        near = [(_distance(at, point), car.player) for car in cars
                if car.team == team for at in [car.at(time)] if at is not None]
        if near:
            names.append(min(near)[1])
    return tuple(names)


def kickoffs(paths):
    ball, cars = _ball(paths), _cars(paths)
    found = []
    for segment in (ball.segments if ball else []):
        resting = 0
        for (time, point), (_, after) in zip(segment, segment[1:]):
            if _on_centre_spot(point) and _distance(point, after) <= AT_REST:
                resting += 1
                continue
            # The last sample at rest is the one before the ball moves.
            if resting >= 1 and _on_centre_spot(point):
                found.append(PlayEvent(KICKOFF, time,
                                       _nearest_of_each_team(cars, point, time)))
            resting = 0
    return found


def _scorer(cars, ball, time):
    """The car that came nearest the ball in the window before time."""
    best = None
    for segment in ball.segments:
        for sample_time, point in segment:
            if not time - SCORER_WINDOW <= sample_time <= time:
                continue
            for car in cars:
                at = car.at(sample_time)
                if at is not None:
                    candidate = (_distance(at, point), car.player, car.team)
                    best = candidate if best is None or candidate < best else best
    return best


def goals(paths, room):
    ball, cars = _ball(paths), _cars(paths)
    found = []
    segments = ball.segments if ball else []
    for index, segment in enumerate(segments):
        goal = room.goal_holding(segment[-1][1], BALL_RADIUS)
        if goal is None:
            continue
        # A jump in the replay with the ball still in the net is the same goal.
        following = segments[index + 1] if index + 1 < len(segments) else None
        if following and room.goal_holding(following[0][1], BALL_RADIUS) is goal:
            continue
        first = len(segment) - 1
        while first > 0 and room.goal_holding(segment[first - 1][1], BALL_RADIUS) is goal:
            first -= 1
        time = segment[first][0]
        scorer = _scorer(cars, ball, time)
        if index > 0 and first == 0:
            # Picked up in the net after a jump: the goal came before.
            scorer = None
        found.append(PlayEvent(GOAL, time, (scorer[1],) if scorer else (),
                               team=(1 - goal.team) if goal.team in (0, 1) else -1,
                               goal=goal.name, end_time=segment[-1][0],
                               location=segment[-1][1]))
    return found


def demolitions(paths, tick):
    ball, cars = _ball(paths), _cars(paths)
    if ball is None:
        return []
    last = max(segment[-1][0] for path in paths for segment in path.segments)
    found = []
    for car in cars:
        for index, segment in enumerate(car.segments):
            end, where = segment[-1]
            if end >= last:
                continue
            following = (car.segments[index + 1][0][0] if index + 1 < len(car.segments)
                         else last)
            gone = off_field_from(end, following, tick)
            # The ball plays on past the car's break, in the same run.
            if not any(run[0][0] <= end and run[-1][0] >= gone for run in ball.segments):
                continue
            players = (car.player,)
            near = [(_distance(at, where), other.player) for other in cars
                    if other.team != car.team for at in [other.at(end)] if at is not None]
            if near and min(near)[0] <= DEMOLISHER_REACH:
                players += (min(near)[1],)
            found.append(PlayEvent(DEMOLITION, gone, players, team=car.team,
                                   location=where))
    return found


def play_events(capture, room=None):
    """The capture's events in the order they happened."""
    room = room or read_room()
    paths = paths_of_capture(capture)
    return events_of_paths(paths, capture.tick(), room)


def events_of_paths(paths, tick, room):
    events = kickoffs(paths) + goals(paths, room) + demolitions(paths, tick)
    return sorted(events, key=lambda event: (event.time, event.kind))
