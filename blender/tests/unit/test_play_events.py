"""The play's events as the import marks them: found on the capture the
host writes of its simulated play (tests/captures, held to the host
by the CTest SimulatedPlayCapture), and on small made-up plays, one rule
broken at a time."""

import os
import unittest

from flycue.io.arena_room import read_room
from flycue.io.capture_file import Capture, Row, Track, read_capture
from flycue.io.game import BALL_RADIUS
from flycue.io.play_events import (DEMOLITION, GOAL, KICKOFF, MARKER_NAME_BYTES, PlayEvent,
                                clipped, play_events)

from . import CORPUS

SIMULATED_PLAY = os.path.join(os.path.dirname(CORPUS), "captures", "simulated-play.json")
TICK = 1.0 / 30.0
# The orange goal's line and the ball wholly over it.
GOAL_LINE = 5120.0


def simulated_play():
    return read_capture(SIMULATED_PLAY)


class SimulatedPlayTest(unittest.TestCase):
    """What the host's play scripts (sdk/src/SimulatedPlay.cpp), every ten
    seconds: the kickoff at 1 s, Marlowe and Tamsin meeting the ball; Ridge
    demolished at 3 s; Marlowe's shot at 4 s into the orange goal, where the
    ball explodes at 7 s; every car leaving at 9.5 s for the next kickoff.
    The capture runs from 0 to 12 s."""

    @classmethod
    def setUpClass(cls):
        cls.capture = simulated_play()
        cls.events = play_events(cls.capture)

    def of_kind(self, kind):
        return [event for event in self.events if event.kind == kind]

    def test_the_kickoffs(self):
        kickoffs = self.of_kind(KICKOFF)
        self.assertEqual([event.time for event in kickoffs], [1.0, 11.0])
        for event in kickoffs:
            self.assertEqual(event.players, ("Marlowe", "Tamsin"))
            self.assertEqual(event.marker_name(), "kickoff: Marlowe v Tamsin")

    def test_the_goal(self):
        (goal,) = self.of_kind(GOAL)
        ball = self.capture.tracks[0].segments[0]
        # The first sample that shows the whole ball over the line, read off
        # the rows here.
        over = next(row for row in ball if row.location[1] >= GOAL_LINE + BALL_RADIUS)
        self.assertEqual(goal.time, over.time)
        self.assertTrue(4.0 < goal.time <= 5.1, "between the shot and its target")
        self.assertEqual(goal.end_time, ball[-1].time)
        self.assertTrue(7.0 - TICK - 1e-6 <= goal.end_time < 7.0, "the ball explodes at 7 s")
        self.assertEqual((goal.players, goal.team, goal.goal), (("Marlowe",), 0, "orange goal"))
        self.assertEqual(goal.location, ball[-1].location)
        self.assertEqual(goal.marker_name(), "goal: Marlowe (blue) in the orange goal")

    def test_the_demolition_and_no_other(self):
        # Not the cars leaving at 9.5 s with the ball gone, nor the tracks
        # running into the capture's end.
        (demolition,) = self.of_kind(DEMOLITION)
        self.assertAlmostEqual(demolition.time, 3.0, places=6)
        self.assertEqual((demolition.players, demolition.team), (("Ridge",), 1))
        self.assertEqual(demolition.marker_name(), "demolition: Ridge")

    def test_in_the_order_they_happened(self):
        self.assertEqual([event.kind for event in self.events],
                         [KICKOFF, DEMOLITION, GOAL, KICKOFF])


def ball(*segments):
    return Track("ball", "", -1, [[Row(t, p, (0, 0, 0)) for t, p in s] for s in segments])


def car(player, team, *segments):
    return Track("car", player, team, [[Row(t, p, (0, 0, 0)) for t, p in s] for s in segments])


def line(start, end, first, last, count=None):
    """Samples a tick apart from start to end seconds, moving evenly from
    first to last."""
    count = count or int(round((end - start) / TICK)) + 1
    return [(start + (end - start) * i / (count - 1),
             tuple(a + (b - a) * i / (count - 1) for a, b in zip(first, last)))
            for i in range(count)]


SPOT = (0.0, 0.0, BALL_RADIUS)
IN_ORANGE_NET = (100.0, 5600.0, BALL_RADIUS)
IN_BLUE_NET = (-100.0, -5600.0, BALL_RADIUS)
FAR = (3000.0, 0.0, 17.0)


def kicked_off_from(place, rest=0.5):
    return line(0.0, rest, place, place) + line(rest, 1.5, place, (500.0, 800.0, 300.0))[1:]


# name, the capture's tracks, the events it holds (kind, time, players, ...)
CASES = [
    ("a kickoff", [ball(kicked_off_from(SPOT)),
                   car("A", 0, line(0.0, 1.5, (0, -200, 17), (0, -100, 17))),
                   car("B", 1, line(0.0, 1.5, (0, 300, 17), (0, 150, 17)))],
     [(KICKOFF, 0.5, ("A", "B"))]),
    ("the ball already moving when the capture begins: no kickoff",
     [ball(line(0.0, 1.0, SPOT, (0.0, 900.0, BALL_RADIUS)))], []),
    ("at rest away from the centre spot (a free ball): no kickoff",
     [ball(kicked_off_from((0.0, 11.0, BALL_RADIUS)))], []),
    ("in the air over the centre spot: no kickoff",
     [ball(kicked_off_from((0.0, 0.0, BALL_RADIUS + 6.0)))], []),
    ("seen at rest on one sample only: no kickoff",
     [ball([(0.0, SPOT)] + line(TICK, 1.0, (1.0, 1.0, BALL_RADIUS), (300.0, 0.0, 200.0)))],
     []),
    ("the kickoff with one team on the field names one player",
     [ball(kicked_off_from(SPOT)), car("A", 0, line(0.0, 1.5, FAR, FAR))],
     [(KICKOFF, 0.5, ("A",))]),
    ("into the blue goal: orange scores",
     [ball(line(0.0, 1.0, (0.0, -4000.0, 300.0), IN_BLUE_NET)),
      car("A", 0, line(0.0, 1.0, (0.0, 4000.0, 17.0), FAR)),
      car("B", 1, line(0.0, 1.0, (0.0, -3800.0, 17.0), (0.0, -4900.0, 17.0)))],
     [(GOAL, None, ("B",), 1, "blue goal")]),
    ("wholly over the line only on the last sample",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 300.0), (0.0, GOAL_LINE + BALL_RADIUS, 300.0)))],
     [(GOAL, 1.0, (), 0, "orange goal")]),
    ("short of wholly over the line: no goal",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 300.0), (0.0, GOAL_LINE + 90.0, 300.0)))], []),
    ("over the line above the bar: no goal",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 900.0), (0.0, 5600.0, 900.0)))], []),
    ("over the line beside the post: no goal",
     [ball(line(0.0, 1.0, (1500.0, 4000.0, 300.0), (1500.0, 5100.0, 300.0)))], []),
    ("a jump in the replay with the ball in the net: one goal",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 300.0), IN_ORANGE_NET),
           line(1.5, 2.0, IN_ORANGE_NET, IN_ORANGE_NET))],
     [(GOAL, None, (), 0, "orange goal")]),
    ("a car's track breaking off with the ball in play: a demolition",
     [ball(line(0.0, 2.0, SPOT, (0.0, 2000.0, BALL_RADIUS))),
      car("A", 0, line(0.0, 1.0, FAR, FAR), line(1.5, 2.0, FAR, FAR)),
      car("B", 1, line(0.0, 2.0, (-2000.0, 0.0, 17.0), (-2000.0, 0.0, 17.0)))],
     [(DEMOLITION, 1.0 + TICK, ("A",))]),
    ("an opponent beside the car: named",
     [ball(line(0.0, 2.0, SPOT, (0.0, 2000.0, BALL_RADIUS))),
      car("A", 0, line(0.0, 1.0, FAR, FAR)),
      car("B", 1, line(0.0, 2.0, (3000.0, 200.0, 17.0), (3000.0, 200.0, 17.0))),
      car("C", 0, line(0.0, 2.0, (3000.0, -100.0, 17.0), (3000.0, -100.0, 17.0)))],
     [(DEMOLITION, 1.0 + TICK, ("A", "B"))]),
    ("every track breaking off at once (a jump in the replay): no demolition",
     [ball(line(0.0, 1.0, SPOT, (0.0, 1000.0, BALL_RADIUS)),
           line(2.0, 2.5, (0.0, 2000.0, BALL_RADIUS), (0.0, 2500.0, BALL_RADIUS))),
      car("A", 0, line(0.0, 1.0, FAR, FAR), line(2.0, 2.5, FAR, FAR))], []),
    ("cars leaving after the ball (the reset for the next kickoff): no demolition",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 300.0), (2000.0, 4000.0, 300.0))),
      car("A", 0, line(0.0, 1.5, FAR, FAR)), car("B", 1, line(0.0, 2.0, FAR, FAR))], []),
    ("a track running into the capture's end: no demolition",
     [ball(line(0.0, 1.0, (0.0, 4000.0, 300.0), (2000.0, 4000.0, 300.0))),
      car("A", 0, line(0.0, 1.0, FAR, FAR))], []),
]


class MadeUpPlayTest(unittest.TestCase):
    def test_cases(self):
        room = read_room()
        for name, tracks, expected in CASES:
            with self.subTest(name):
                events = play_events(Capture("id", "name", "Stadium_P", 30.0, tracks), room)
                self.assertEqual(len(events), len(expected), [e.kind for e in events])
                for event, (kind, time, players, *goal) in zip(events, expected):
                    self.assertEqual((event.kind, event.players), (kind, players))
                    if time is not None:
                        self.assertAlmostEqual(event.time, time, places=9)
                    if goal:
                        self.assertEqual((event.team, event.goal), tuple(goal))


class MarkerNameTest(unittest.TestCase):
    def test_names(self):
        cases = [
            (PlayEvent(GOAL, 1.0, ("Tamsin",), team=1, goal="blue goal"),
             "goal: Tamsin (orange) in the blue goal"),
            (PlayEvent(GOAL, 1.0, (), team=0, goal="orange goal"), "goal in the orange goal"),
            (PlayEvent(DEMOLITION, 1.0, ("Ridge", "Quill")), "demolition: Ridge by Quill"),
            (PlayEvent(KICKOFF, 1.0, ()), "kickoff"),
        ]
        for event, name in cases:
            with self.subTest(name):
                self.assertEqual(event.marker_name(), name)

    def test_a_long_name_is_cut_at_a_character(self):
        # Blender keeps 63 bytes of a name; a character of two bytes is not cut in half.
        name = PlayEvent(DEMOLITION, 1.0, ("é" * 40,)).marker_name()
        self.assertLessEqual(len(name.encode("utf-8")), MARKER_NAME_BYTES)
        self.assertEqual(name, "demolition: " + "é" * 25)
        self.assertEqual(clipped("short"), "short")


if __name__ == "__main__":
    unittest.main()
