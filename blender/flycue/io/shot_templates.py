"""The geometry of the shot templates, worked out from a captured play
before anything is made in the scene: where their helpers go and which
values their few keys take.

Everything here is in the game's units and axes (x across the field, y
along it, z up) and replay seconds; the rigs (shot_rigs) carry it into the
scene at the capture's scale. Paths are the play_events ones: runs of
(time, (x, y, z)). Plain Python.
"""

import dataclasses
import math

from .game import BALL_RADIUS
from .play_events import Path

# Seconds of samples on each side of a moment that a smoothing of sigma
# seconds weighs: the Gaussian's weight beyond is below 1%.
WINDOW_SIGMAS = 3.0
# Game units a second below which the ball is taken to be still: its
# direction of travel is then the one it last had (or first has).
STILL_SPEED = 100.0


def segment_at(path, time):
    """The run of the path that holds time, or the nearest one after it
    (before it when none comes after); None for an empty path."""
    if not path.segments:
        return None
    for segment in path.segments:
        if segment[-1][0] >= time:
            return segment
    return path.segments[-1]


def _fit(samples, at, sigma):
    """Position and velocity at time at of a quadratic fitted to the
    samples by least squares, each weighed by a Gaussian of sigma seconds
    round at: a parabola (a ball in flight, a ball rolling to a stop) comes
    out as it is, a bounce or a touch is rounded off over about sigma."""
    weights = [(t - at, point, math.exp(-0.5 * ((t - at) / sigma) ** 2))
               for t, point in samples if abs(t - at) <= WINDOW_SIGMAS * sigma]
    if len(weights) < 3:
        return None
    # The normal equations of a + b u + c u^2, u = t - at.
    s = [sum(w * u ** k for u, _, w in weights) for k in range(5)]
    matrix = [[s[0], s[1], s[2]], [s[1], s[2], s[3]], [s[2], s[3], s[4]]]
    determinant = _det3(matrix)
    if abs(determinant) < 1e-12 * max(1.0, abs(s[0] * s[2] * s[4])):
        return None
    position, velocity = [], []
    for axis in range(3):
        r = [sum(w * u ** k * point[axis] for u, point, w in weights) for k in range(3)]
        a = _det3([[r[0], matrix[0][1], matrix[0][2]], [r[1], matrix[1][1], matrix[1][2]],
                   [r[2], matrix[2][1], matrix[2][2]]]) / determinant
        b = _det3([[matrix[0][0], r[0], matrix[0][2]], [matrix[1][0], r[1], matrix[1][2]],
                   [matrix[2][0], r[2], matrix[2][2]]]) / determinant
        position.append(a)
        velocity.append(b)
    return tuple(position), tuple(velocity)


def _det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
            - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def _raw_velocity(segment, index):
    before = segment[max(index - 1, 0)]
    after = segment[min(index + 1, len(segment) - 1)]
    span = after[0] - before[0]
    if span <= 0.0:
        return (0.0, 0.0, 0.0)
    return tuple((q - p) / span for p, q in zip(before[1], after[1]))


def smoothed(segment, smoothing, lead=0.0):
    """For each sample of the run: the smoothed place and velocity of the
    actor lead seconds later (held at the run's ends), smoothing seconds
    being the Gaussian's sigma; 0 keeps the samples as they are."""
    times = [t for t, _ in segment]
    out = []
    for index, (time, point) in enumerate(segment):
        at = min(max(time + lead, times[0]), times[-1])
        fitted = _fit(segment, at, smoothing) if smoothing > 0.0 else None
        if fitted is None:
            place = Path("ball", "", -1, [segment]).at(at)
            nearest = min(range(len(times)), key=lambda i: abs(times[i] - at))
            fitted = (place, _raw_velocity(segment, nearest))
        out.append(fitted)
    return out


def headings(times, velocities, smoothing):
    """The direction of travel on the floor (radians from the game's +x
    toward +y) at each time, from the velocities averaged over a Gaussian of
    smoothing seconds; where the ball is still, the direction it last had (or
    first has). Unwrapped: no step of a whole turn between two."""
    averaged = []
    for at in times:
        vx = vy = total = 0.0
        for t, v in zip(times, velocities):
            if smoothing > 0.0:
                if abs(t - at) > WINDOW_SIGMAS * smoothing:
                    continue
                w = math.exp(-0.5 * ((t - at) / smoothing) ** 2)
            else:
                w = 1.0 if t == at else 0.0
            vx += w * v[0]
            vy += w * v[1]
            total += w
        averaged.append((vx / total, vy / total) if total > 0.0 else (0.0, 0.0))
    angles = [math.atan2(vy, vx) if math.hypot(vx, vy) >= STILL_SPEED else None
              for vx, vy in averaged]
    known = [a for a in angles if a is not None]
    if not known:
        return [math.pi / 2.0] * len(times)
    previous = known[0]
    out = []
    for angle in angles:
        angle = previous if angle is None else angle
        # The nearest turn of the angle to the one before.
        angle = previous + math.remainder(angle - previous, 2.0 * math.pi)
        out.append(angle)
        previous = angle
    return out


def within(segment, start, end):
    """The samples of the run from start to end, with the one before and
    the one after so that keys cover the whole span."""
    first = max([i for i, (t, _) in enumerate(segment) if t <= start] or [0])
    last = min([i for i, (t, _) in enumerate(segment) if t >= end] or [len(segment) - 1])
    return segment[first:last + 1]


@dataclasses.dataclass
class FollowPlan:
    times: list      # replay seconds of the keys
    targets: list    # the smoothed ball, game units
    headings: list   # the ball's smoothed direction of travel, radians in the game's axes


def follow_ball(ball, start, end, smoothing, lead, heading_smoothing):
    """The keys of the smoothed ball and of its direction of travel from
    start to end: the samples of the run that holds start."""
    segment = segment_at(ball, start)
    fitted = smoothed(segment, smoothing, lead)
    span = within(list(zip([t for t, _ in segment], fitted)), start, end)
    times = [t for t, _ in span]
    # The direction looks at the whole run, so that a ball at rest at the
    # start takes the direction it leaves in.
    all_times = [t for t, _ in segment]
    angles = headings(all_times, [v for _, v in fitted], heading_smoothing)
    by_time = dict(zip(all_times, angles))
    return FollowPlan(times, [f[0] for _, f in span], [by_time[t] for t in times])


def follow_camera(plan, index, distance, height):
    """Where the follow camera is at key index: distance behind the smoothed
    ball along its direction of travel, height above it."""
    x, y, z = plan.targets[index]
    angle = plan.headings[index]
    return (x - distance * math.cos(angle), y - distance * math.sin(angle), z + height)


def travel_heading(path, time, span=0.25):
    """The direction a car moves in round time (radians in the game's
    axes), or None while it stands still."""
    a, b = path.at(time - span), path.at(time + span)
    if a is None or b is None:
        a, b = path.at(time), path.at(time + span) or path.at(time - span)
    if a is None or b is None or math.hypot(b[0] - a[0], b[1] - a[1]) < 1e-3:
        return None
    return math.atan2(b[1] - a[1], b[0] - a[0])


@dataclasses.dataclass
class OrbitPlan:
    aim_height: float   # the aim's height, locked for the shot
    angles: tuple       # (first, last): radians in the game's axes, from the car to the camera


def orbit(car, start, degrees, start_angle):
    """An orbit of a car from start: it begins start_angle degrees round
    from behind the car's direction of travel (0 is right behind it) and
    turns by degrees."""
    at = car.at(start)
    segment = segment_at(car, start)
    if at is None:
        at = segment[0][1] if segment[0][0] > start else segment[-1][1]
    heading = travel_heading(car, start)
    behind = (heading if heading is not None else math.pi / 2.0) + math.pi
    first = behind + math.radians(start_angle)
    return OrbitPlan(at[2], (first, first + math.radians(degrees)))


def orbit_camera(car_place, plan, fraction, radius, height):
    angle = plan.angles[0] + (plan.angles[1] - plan.angles[0]) * fraction
    return (car_place[0] + radius * math.cos(angle), car_place[1] + radius * math.sin(angle),
            height)


def behind_goal_camera(goal, ball_end, inset, side, height):
    """A camera inside the goal, inset from its back, side from its middle on
    the other side from where the ball ends, height above the floor."""
    middle = (goal.low[0] + goal.high[0]) / 2.0
    away = -1.0 if ball_end[0] > middle else 1.0
    return (middle + away * side, goal.back_y - goal.inward * inset, height)


@dataclasses.dataclass
class BroadcastPlan:
    times: list       # the dolly's keys
    rail_ys: list     # where along the rail the camera is, game units
    rail_x: float
    height: float
    lens_times: list  # the lens keys
    lenses: list      # millimetres on a 36 mm wide sensor


def lens_for_size(distance, fraction, sensor=36.0):
    """The focal length that shows a ball at distance across fraction of
    the frame's width."""
    sine = min(BALL_RADIUS / max(distance, BALL_RADIUS * 1.0001), 0.999999)
    return sensor / 2.0 * fraction / math.tan(math.asin(sine))


def broadcast(ball, start, end, rail_x, rail_half, height, lag, ball_size, lens_every,
              lens_range):
    """A rail camera along a sideline at rail_x, height above the floor,
    its place along the rail following the ball's y with a first-order lag of
    lag seconds, held within rail_half of the halfway line; the lens keyed
    every lens_every seconds so that the ball takes ball_size of the frame's
    width (within lens_range)."""
    segment = within(segment_at(ball, start), start, end)
    times = [t for t, _ in segment]
    ys = []
    for index, (time, point) in enumerate(segment):
        if not ys:
            y = point[1]
        else:
            step = time - times[index - 1]
            keep = math.exp(-step / lag) if lag > 0.0 else 0.0
            y = ys[-1] * keep + point[1] * (1.0 - keep)
        ys.append(y)
    rail = [max(-rail_half, min(rail_half, y)) for y in ys]
    path = Path("ball", "", -1, [segment])
    count = max(1, int(math.ceil((times[-1] - times[0]) / lens_every - 1e-9)))
    lens_times = [times[0] + (times[-1] - times[0]) * i / count for i in range(count + 1)]
    lenses = []
    for time in lens_times:
        camera = (rail_x, _between_keys(times, rail, time), height)
        place = path.at(time)
        distance = math.sqrt(sum((a - b) ** 2 for a, b in zip(camera, place)))
        lenses.append(min(max(lens_for_size(distance, ball_size), lens_range[0]),
                          lens_range[1]))
    return BroadcastPlan(times, rail, rail_x, height, lens_times, lenses)


def _between_keys(times, values, time):
    if time <= times[0]:
        return values[0]
    for i in range(1, len(times)):
        if time <= times[i]:
            f = (time - times[i - 1]) / (times[i] - times[i - 1])
            return values[i - 1] + (values[i] - values[i - 1]) * f
    return values[-1]


@dataclasses.dataclass
class PlannedShot:
    template: str   # "follow", "behind", "orbit"
    start: float    # replay seconds
    end: float


def goal_replay(kickoff_time, ball_start, goal_time, ball_end, scorer_end, before, after,
                orbit_length, min_length):
    """The shots of a goal's replay: the ball followed from its kickoff (or
    from where its run begins) up to before seconds before the goal, the
    goal from behind the net until after seconds past it (no later than the
    ball's end), then the scorer orbited for orbit_length seconds while they
    are on the field. A follow or an orbit that would be shorter than
    min_length is left out (without the follow, the goal's shot begins where
    the follow would have); the goal's shot is always there, and begins
    earlier when it would be shorter than min_length."""
    follow_start = kickoff_time if kickoff_time is not None else ball_start
    behind_end = min(goal_time + after, ball_end)
    behind_start = max(ball_start, min(goal_time - before, behind_end - min_length))
    shots = []
    if behind_start - follow_start >= min_length:
        shots.append(PlannedShot("follow", follow_start, behind_start))
    else:
        behind_start = min(behind_start, follow_start)
    shots.append(PlannedShot("behind", behind_start, behind_end))
    orbit_end = behind_end + orbit_length
    if scorer_end is not None:
        orbit_end = min(orbit_end, scorer_end)
    if orbit_end - behind_end >= min_length:
        shots.append(PlannedShot("orbit", behind_end, orbit_end))
    return shots
