"""The shot templates' geometry: the smoothed ball, its direction of
travel, where each template's camera goes, the lens that keeps the ball's
size, and how a goal's replay is cut."""

import math
import unittest

from flycue.io import shot_templates as st
from flycue.io.arena_room import read_room
from flycue.io.game import BALL_RADIUS
from flycue.io.play_events import Path

TICK = 1.0 / 30.0


def samples(function, start, end):
    count = int(round((end - start) / TICK)) + 1
    return [(start + i * TICK, function(start + i * TICK)) for i in range(count)]


def flight(t):
    """A ball in flight: a parabola, as the game's gravity makes one."""
    return (100.0 + 300.0 * t, -50.0 + 900.0 * t, 500.0 + 400.0 * t - 325.0 * t * t)


def bouncing(t):
    """Falling, bouncing off the floor at 1 s with 60% of its speed."""
    if t <= 1.0:
        return (0.0, 1000.0 * t, BALL_RADIUS + 325.0 * (1.0 - t * t))
    u = t - 1.0
    return (0.0, 1000.0 * t, BALL_RADIUS + 390.0 * u - 325.0 * u * u)


class SmoothedTest(unittest.TestCase):
    def test_a_parabola_comes_out_as_it_is(self):
        segment = samples(flight, 0.0, 2.0)
        for (time, point), (place, velocity) in zip(segment, st.smoothed(segment, 0.2)):
            with self.subTest(time=time):
                for a, b in zip(place, point):
                    self.assertAlmostEqual(a, b, places=6)
                expected = (300.0, 900.0, 400.0 - 650.0 * time)
                for a, b in zip(velocity, expected):
                    self.assertAlmostEqual(a, b, places=4)

    def test_a_bounce_is_rounded_off(self):
        segment = samples(bouncing, 0.0, 2.0)
        out = st.smoothed(segment, 0.1)
        at_bounce = next(i for i, (t, _) in enumerate(segment) if abs(t - 1.0) < 1e-9)
        # Above the floor where the ball touches it, and back on the path
        # half a second on either side.
        self.assertGreater(out[at_bounce][0][2], BALL_RADIUS + 10.0)
        for i in (at_bounce - 15, at_bounce + 15):
            self.assertAlmostEqual(out[i][0][2], segment[i][1][2], places=4)
        # Without smoothing, the samples themselves.
        self.assertEqual([p for p, _ in st.smoothed(segment, 0.0)], [p for _, p in segment])

    def test_the_lead_aims_ahead_and_holds_at_the_runs_end(self):
        segment = samples(flight, 0.0, 1.0)
        out = st.smoothed(segment, 0.1, lead=0.2)
        self.assertAlmostEqual(out[0][0][1], flight(0.2)[1], places=4)
        self.assertAlmostEqual(out[-1][0][1], flight(1.0)[1], places=4)


class HeadingsTest(unittest.TestCase):
    def test_still_at_the_start_takes_the_direction_it_leaves_in(self):
        times = [0.0, 0.5, 1.0, 1.5]
        velocities = [(0.0, 0.0, 0.0), (0.0, 0.0, 0.0), (0.0, 500.0, 0.0), (0.0, 500.0, 0.0)]
        self.assertEqual(st.headings(times, velocities, 0.0), [math.pi / 2.0] * 4)

    def test_no_whole_turn_between_two_headings(self):
        # Travelling toward -x, the angle crosses from +pi to -pi.
        times = [0.0, 1.0, 2.0]
        velocities = [(-500.0, 10.0, 0.0), (-500.0, 0.0, 0.0), (-500.0, -10.0, 0.0)]
        out = st.headings(times, velocities, 0.0)
        self.assertTrue(all(abs(b - a) < 0.1 for a, b in zip(out, out[1:])), out)
        self.assertAlmostEqual(out[-1], math.pi + math.atan2(10.0, 500.0))

    def test_the_camera_sits_behind_the_direction_of_travel(self):
        ball = Path("ball", "", -1, [samples(lambda t: (0.0, 1000.0 * t, 200.0), 0.0, 1.0)])
        plan = st.follow_ball(ball, 0.2, 0.8, 0.1, 0.0, 0.3)
        self.assertLessEqual(plan.times[0], 0.2)
        self.assertGreaterEqual(plan.times[-1], 0.8)
        x, y, z = st.follow_camera(plan, 3, 1200.0, 300.0)
        self.assertAlmostEqual(x, 0.0, places=6)
        self.assertAlmostEqual(y, plan.targets[3][1] - 1200.0, places=6)
        self.assertAlmostEqual(z, 500.0, places=6)


class PlacesTest(unittest.TestCase):
    def test_the_orbit_begins_behind_the_car_and_turns_by_its_degrees(self):
        car = Path("car", "A", 0, [samples(lambda t: (500.0 * t, 0.0, 17.0), 0.0, 2.0)])
        plan = st.orbit(car, 1.0, 90.0, 30.0)
        self.assertEqual(plan.aim_height, 17.0)
        self.assertAlmostEqual(plan.angles[0], math.pi + math.radians(30.0))
        self.assertAlmostEqual(plan.angles[1] - plan.angles[0], math.radians(90.0))
        x, y, z = st.orbit_camera((500.0, 0.0, 17.0), st.OrbitPlan(17.0, (math.pi, 0.0)),
                                  0.0, 600.0, 200.0)
        self.assertEqual((round(x, 9), round(y, 9), z), (-100.0, 0.0, 200.0))

    def test_behind_the_goal_is_inside_it_away_from_the_ball(self):
        room = read_room()
        for goal in room.goals:
            for ball_x, side in ((300.0, -1.0), (-300.0, 1.0)):
                with self.subTest(goal=goal.name, ball_x=ball_x):
                    x, y, z = st.behind_goal_camera(goal, (ball_x, goal.back_y, 100.0), 40.0,
                                                    500.0, 520.0)
                    self.assertEqual(x, side * 500.0)
                    self.assertAlmostEqual(abs(y), abs(goal.back_y) - 40.0)
                    self.assertTrue(goal.low[1] < y < goal.high[1] and z < goal.high[2])

    def test_the_lens_gives_the_ball_its_size(self):
        # The ball's silhouette, seen from distance d, spans tan(asin(R / d))
        # of the half-frame a 36 mm sensor's lens gives it.
        for distance in (500.0, 2000.0, 8000.0):
            for fraction in (0.02, 0.1):
                lens = st.lens_for_size(distance, fraction)
                half_angle = math.asin(BALL_RADIUS / distance)
                shown = math.tan(half_angle) / (18.0 / lens)
                self.assertAlmostEqual(shown, fraction, places=9)


class BroadcastTest(unittest.TestCase):
    def test_the_rail_lags_and_stops_at_its_ends(self):
        # The ball jumps along the field and stays: a first-order lag takes
        # the camera 63% of the way in one lag time, and never past the rail.
        ball = Path("ball", "", -1, [samples(lambda t: (0.0, 0.0 if t < 0.5 else 3000.0, 93.0),
                                             0.0, 3.0)])
        plan = st.broadcast(ball, 0.0, 3.0, -3896.0, 2500.0, 1200.0, 0.5, 0.04, 0.5,
                            (12.0, 200.0))
        lagged = dict(zip([round(t, 6) for t in plan.times], plan.rail_ys))
        jump = min(t for t in lagged if t >= 0.5)
        self.assertAlmostEqual(lagged[round(jump + 0.5, 6)] / 3000.0, 1.0 - math.exp(-1.0 - TICK
                                                                                   / 0.5), 2)
        self.assertEqual(max(plan.rail_ys), 2500.0)
        self.assertEqual(len(plan.lens_times), 7)
        self.assertTrue(all(12.0 <= lens <= 200.0 for lens in plan.lenses))


class GoalReplayTest(unittest.TestCase):
    def test_cases(self):
        # kickoff, ball run start, goal, ball end, scorer's end: the shots
        # (template, start, end) with before 1, after 1.5, orbit 3, min 1.5.
        cases = [
            ("the simulated play", (1.0, 0.0, 5.07, 6.97, 9.47),
             [("follow", 1.0, 4.07), ("behind", 4.07, 6.57), ("orbit", 6.57, 9.47)]),
            ("no kickoff: from where the ball's run begins", (None, 2.0, 5.0, 7.0, 20.0),
             [("follow", 2.0, 4.0), ("behind", 4.0, 6.5), ("orbit", 6.5, 9.5)]),
            ("a kickoff too near the goal: the goal's shot from the kickoff",
             (3.5, 0.0, 5.0, 7.0, 20.0), [("behind", 3.5, 6.5), ("orbit", 6.5, 9.5)]),
            ("the ball explodes soon: the goal's shot begins earlier",
             (1.0, 0.0, 5.0, 5.2, 20.0),
             [("follow", 1.0, 3.7), ("behind", 3.7, 5.2), ("orbit", 5.2, 8.2)]),
            ("the scorer gone soon after: no orbit", (1.0, 0.0, 5.0, 7.0, 7.5),
             [("follow", 1.0, 4.0), ("behind", 4.0, 6.5)]),
        ]
        for name, (kickoff, ball_start, goal, ball_end, scorer_end), expected in cases:
            with self.subTest(name):
                shots = st.goal_replay(kickoff, ball_start, goal, ball_end, scorer_end, 1.0,
                                       1.5, 3.0, 1.5)
                self.assertEqual([(s.template, round(s.start, 6), round(s.end, 6))
                                  for s in shots], expected)
                self.assertTrue(all(s.end - s.start >= 1.5 - 1e-9 for s in shots))


if __name__ == "__main__":
    unittest.main()
