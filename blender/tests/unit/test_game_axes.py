"""The one mapping from the game's axes to Blender's: points mirrored in X
and divided by the scale, an actor's rotation turned to match."""

import math
import unittest

from flycue.io.game_axes import (actor_quaternion, game_to_blender, rotate,
                              rotator_quaternion)


def game_axes(pitch, yaw, roll):
    """The game's forward, right and up of a rotator (the images of +X, +Y
    and +Z), from rotation matrices: yaw turning +X toward +Y about +Z, then
    pitch raising +X toward +Z, then roll lowering +Y toward -Z."""
    p, y, r = (a * math.pi / 32768.0 for a in (pitch, yaw, roll))

    def multiply(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)]
                for i in range(3)]
    about_z = [[math.cos(y), -math.sin(y), 0], [math.sin(y), math.cos(y), 0], [0, 0, 1]]
    raising = [[math.cos(p), 0, -math.sin(p)], [0, 1, 0], [math.sin(p), 0, math.cos(p)]]
    lowering = [[1, 0, 0], [0, math.cos(r), math.sin(r)], [0, -math.sin(r), math.cos(r)]]
    m = multiply(multiply(about_z, raising), lowering)
    return tuple(tuple(m[i][j] for i in range(3)) for j in range(3))


def mirrored(v):
    return (-v[0], v[1], v[2])


ROTATORS = [(0, 0, 0), (0, 16384, 0), (0, -16384, 0), (4000, 0, 0),
            (0, 0, 6000), (1000, -16000, -2000), (-12000, 30000, 20000),
            (16384, 0, 0), (0, 32768, 0)]


class GameToBlenderTest(unittest.TestCase):
    def test_points(self):
        self.assertEqual(game_to_blender((100.0, -200.0, 300.0), 100.0), (-1.0, -2.0, 3.0))
        self.assertEqual(game_to_blender((0.0, 5120.0, 0.0), 50.0), (-0.0, 102.4, 0.0))


class ActorQuaternionTest(unittest.TestCase):
    def test_the_game_formula_turns_forward_as_the_rotator_says(self):
        for rotator in ROTATORS:
            with self.subTest(rotator=rotator):
                q = rotator_quaternion(*rotator)
                forward, right, up = game_axes(*rotator)
                for axis, expected in zip(((1, 0, 0), (0, 1, 0), (0, 0, 1)),
                                          (forward, right, up)):
                    got = rotate(q, axis)
                    for a, b in zip(got, expected):
                        self.assertAlmostEqual(a, b, places=12)

    def test_the_objects_axes_are_the_actors_mirrored(self):
        # Local +X the actor's forward, local +Z its up, local +Y its right
        # mirrored: its left, in Blender's right-handed axes.
        for rotator in ROTATORS:
            with self.subTest(rotator=rotator):
                q = actor_quaternion(*rotator)
                self.assertAlmostEqual(sum(c * c for c in q), 1.0, places=12)
                forward, right, up = game_axes(*rotator)
                for axis, expected in (((1, 0, 0), mirrored(forward)),
                                       ((0, 0, 1), mirrored(up)),
                                       ((0, -1, 0), mirrored(right))):
                    got = rotate(q, axis)
                    for a, b in zip(got, expected):
                        self.assertAlmostEqual(a, b, places=12)


if __name__ == "__main__":
    unittest.main()
