"""Cuts made by keys (flycue/io/cuts.py): the step between two poses, the
motion around a jump, and the thresholds that make a jump a cut, without
Blender."""

import collections
import math
import unittest

from flycue.io import cuts

Pose = collections.namedtuple("Pose", "camera location rotation")

CAMERA = object()
OTHER_CAMERA = object()
IDENTITY = (1.0, 0.0, 0.0, 0.0)


def turned(angle):
    """The orientation turned by angle (radians) about the up axis."""
    return (math.cos(angle / 2), 0.0, 0.0, math.sin(angle / 2))


def pose(x=0.0, rotation=IDENTITY, camera=CAMERA):
    return Pose(camera, (x, 0.0, 0.0), rotation)


class StepTest(unittest.TestCase):
    def test_no_step_without_two_poses_of_one_camera(self):
        for note, before, after in (
                ("no pose before", None, pose()),
                ("no pose after", pose(), None),
                ("a camera change is no motion", pose(), pose(camera=OTHER_CAMERA)),
                ("no camera", pose(camera=None), pose(camera=None)),
                ("no rotation before", pose(rotation=None), pose()),
                ("no rotation after", pose(), pose(rotation=None))):
            with self.subTest(note):
                self.assertIsNone(cuts.step(before, after))

    def test_distance_and_angle_of_the_turn(self):
        for note, before, after, expected in (
                ("still", pose(), pose(), (0.0, 0.0)),
                ("moved 3-4-5", Pose(CAMERA, (0.0, 0.0, 0.0), IDENTITY),
                 Pose(CAMERA, (3.0, 4.0, 0.0), IDENTITY), (5.0, 0.0)),
                ("turned a quarter", pose(), pose(rotation=turned(math.pi / 2)),
                 (0.0, math.pi / 2)),
                # q and -q are one orientation: no turn at all.
                ("the other sign of the same turn", pose(rotation=turned(0.3)),
                 pose(rotation=tuple(-c for c in turned(0.3))), (0.0, 0.0)),
                ("moved and turned", pose(), pose(2.0, turned(math.pi)), (2.0, math.pi))):
            with self.subTest(note):
                distance, angle = cuts.step(before, after)
                self.assertAlmostEqual(distance, expected[0], places=12)
                self.assertAlmostEqual(angle, expected[1], places=6)

    def test_a_dot_product_past_one_by_rounding_is_no_turn(self):
        # Unit quaternions whose dot product rounds past 1 must not make
        # acos fail.
        q = (0.15, math.sqrt(1.0 - 0.15 ** 2), 0.0, 0.0)
        self.assertGreater(sum(c * c for c in q), 1.0)
        self.assertEqual(cuts.step(pose(rotation=q), pose(rotation=q)), (0.0, 0.0))


class AroundTest(unittest.TestCase):
    def test_the_largest_step_in_each_measure(self):
        for note, steps, expected in (
                ("nothing around", [], (0.0, 0.0)),
                ("camera changes and the scene's ends count as none", [None, None], (0.0, 0.0)),
                ("each measure on its own", [(0.5, 0.01), None, (0.2, 0.03)], (0.5, 0.03))):
            with self.subTest(note):
                self.assertEqual(cuts.around(steps), expected)


class ThresholdTest(unittest.TestCase):
    def test_a_step_too_small_to_see_is_never_a_cut(self):
        for note, jump, visible in (
                ("a still camera's float noise", (1e-6, 1e-7), False),
                ("a nudge of ten centimetres", (0.1, 0.0), False),
                ("more than ten centimetres", (0.101, 0.0), True),
                ("a turn of a degree", (0.0, math.radians(1.0)), False),
                ("more than a degree", (0.0, math.radians(1.01)), True)):
            with self.subTest(note):
                self.assertIs(cuts.is_visible(jump), visible)

    def test_a_jump_is_a_cut_past_four_times_the_motion_around(self):
        for note, jump, motion, is_cut in (
                ("no step", None, (1.0, 0.1), False),
                ("as far as the motion", (1.0, 0.0), (1.0, 0.0), False),
                ("four times the motion", (4.0, 0.0), (1.0, 0.0), False),
                ("past four times in location", (4.01, 0.0), (1.0, 0.0), True),
                ("past four times in angle", (0.0, 0.401), (0.0, 0.1), True),
                ("either measure makes a cut", (0.0, 1.0), (5.0, 0.1), True),
                # A camera standing still around the jump: the floors decide.
                ("below the floor beside no motion", (0.09, 0.0), (0.0, 0.0), False),
                ("past the floor beside no motion", (0.11, 0.0), (0.0, 0.0), True),
                ("a turn below a degree beside no motion", (0.0, math.radians(0.9)),
                 (0.0, 0.0), False)):
            with self.subTest(note):
                self.assertIs(cuts.is_jump(jump, motion), is_cut)

    def test_a_moment_near_either_frame_shows_its_picture(self):
        # The motion around the cut: 1 m and 0.1 rad a frame.
        motion = (1.0, 0.1)
        held = pose(0.0)
        for note, moment, expected in (
                ("the same pose", pose(0.0), True),
                ("one and a half times the motion away", pose(1.5), True),
                ("farther", pose(1.51), False),
                ("turned by one and a half times the motion", pose(rotation=turned(0.149)), True),
                ("turned farther", pose(rotation=turned(0.151)), False),
                ("another camera's pose", pose(0.0, camera=OTHER_CAMERA), False)):
            with self.subTest(note):
                self.assertIs(cuts.is_near(moment, held, motion), expected)

    def test_the_floors_hold_near_a_still_camera(self):
        still = (0.0, 0.0)
        self.assertTrue(cuts.is_near(pose(0.1), pose(0.0), still))
        self.assertFalse(cuts.is_near(pose(0.101), pose(0.0), still))
        self.assertTrue(cuts.is_near(pose(rotation=turned(math.radians(0.99))), pose(0.0), still))
        self.assertFalse(cuts.is_near(pose(rotation=turned(math.radians(1.01))), pose(0.0), still))


if __name__ == "__main__":
    unittest.main()
