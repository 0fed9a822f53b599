"""The arena's room as the shot templates read it from arena.json: the
goals' boxes, which goal holds a ball, the floor's outline with its cut
corners, and a point's clearance from the walls."""

import unittest

from flycue.io.arena_room import read_room
from flycue.io.game import BALL_RADIUS


class RoomTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.room = read_room()

    def test_the_goals(self):
        blue, orange = self.room.goals
        self.assertEqual((blue.name, blue.team, orange.name, orange.team),
                         ("blue goal", 0, "orange goal", 1))
        self.assertEqual((orange.mouth_y, orange.back_y, orange.inward), (5120.0, 6000.0, 1.0))
        self.assertEqual((blue.mouth_y, blue.back_y, blue.inward), (-5120.0, -6000.0, -1.0))
        self.assertEqual((self.room.floor, self.room.ceiling), (0.0, 2044.0))

    def test_the_goal_holding_a_ball(self):
        line = 5120.0 + BALL_RADIUS
        cases = [
            ((0.0, line, 100.0), "orange goal", "wholly over the line"),
            ((0.0, line - 1.0, 100.0), None, "touching the line"),
            ((0.0, -line, 100.0), "blue goal", "the other end"),
            ((900.0, 5500.0, 100.0), None, "outside the post"),
            ((0.0, 5500.0, 700.0), None, "above the bar"),
            ((0.0, 3000.0, 100.0), None, "on the field"),
        ]
        for point, name, note in cases:
            with self.subTest(note):
                goal = self.room.goal_holding(point, BALL_RADIUS)
                self.assertEqual(goal.name if goal else None, name)

    def test_the_outline_and_the_clearance(self):
        cases = [
            ((0.0, 0.0, 1000.0), True, 1000.0, "the middle: the floor and ceiling nearest"),
            ((4000.0, 0.0, 1000.0), True, 96.0, "by a side wall"),
            ((3900.0, 4300.0, 1000.0), False, None, "beyond a cut corner, inside the box"),
            ((0.0, 5200.0, 300.0), False, None, "in a goal: outside the field's room"),
        ]
        for (x, y, z), inside, clearance, note in cases:
            with self.subTest(note):
                self.assertEqual(self.room.inside_outline(x, y), inside)
                if clearance is not None:
                    self.assertAlmostEqual(self.room.clearance((x, y, z)), clearance)
                else:
                    self.assertLess(self.room.clearance((x, y, z)), 0.0)
        self.assertFalse(self.room.inside_outline(4000.0, 0.0, margin=100.0))


if __name__ == "__main__":
    unittest.main()
