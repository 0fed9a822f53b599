"""The game's 32-bit floats: rounding doubles and integers as the plug-in's
reader rounds them."""

import math
import unittest

from flycue.io.game import (float32_bits, float32_from_bits, int_to_float32,
                         to_float32)

LARGEST = float32_from_bits(0x7F7FFFFF)


class ToFloat32Test(unittest.TestCase):
    def test_rounds_to_nearest(self):
        for value, expected in (
                (0.1, 0.10000000149011612),
                (-0.1, -0.10000000149011612),
                (1.0 + 2.0 ** -24, 1.0),  # halfway: to the even neighbour
                (1.0 + 3 * 2.0 ** -24, 1.0 + 2.0 ** -22),
                (5e-324, 0.0),
                (1e-45, float32_from_bits(1))):
            with self.subTest(value=value):
                self.assertEqual(to_float32(value), expected)

    def test_is_infinite_beyond_the_largest_float(self):
        self.assertEqual(to_float32(LARGEST), LARGEST)
        self.assertEqual(to_float32(1e39), math.inf)
        self.assertEqual(to_float32(-1e300), -math.inf)
        self.assertEqual(to_float32(math.inf), math.inf)

    def test_keeps_the_sign_of_zero(self):
        self.assertEqual(math.copysign(1.0, to_float32(-0.0)), -1.0)
        self.assertEqual(math.copysign(1.0, to_float32(-1e-50)), -1.0)

    def test_bits_round_trip(self):
        for bits in (0, 1, 0x3F800000, 0x7F7FFFFF, 0x80000001):
            with self.subTest(bits=bits):
                self.assertEqual(float32_bits(float32_from_bits(bits)), bits)


class IntToFloat32Test(unittest.TestCase):
    def test_rounds_once(self):
        # 2**53 + 2**29 + 1 lies just above halfway between two floats; read
        # as a double first it becomes the halfway point, which rounds down.
        value = 2 ** 53 + 2 ** 29 + 1
        self.assertEqual(int_to_float32(value), 2.0 ** 53 + 2.0 ** 30)
        self.assertEqual(to_float32(float(value)), 2.0 ** 53)
        self.assertEqual(int_to_float32(-value), -(2.0 ** 53 + 2.0 ** 30))

    def test_halfway_goes_to_even(self):
        ulp = 2 ** 30  # of a float at 2**53
        self.assertEqual(int_to_float32(2 ** 53 + ulp // 2), 2.0 ** 53)
        self.assertEqual(int_to_float32(2 ** 53 + 3 * ulp // 2),
                         2.0 ** 53 + 2 * ulp)

    def test_small_and_large_integers(self):
        for value, expected in ((0, 0.0), (16777217, 16777216.0),
                                (-16777219, -16777220.0),
                                (2 ** 64 - 1, 2.0 ** 64),
                                (2 ** 128, math.inf),
                                (2 ** 128 - 2 ** 104, LARGEST),
                                # Below and at halfway to 2**128.
                                (2 ** 128 - 2 ** 103 - 1, LARGEST),
                                (2 ** 128 - 2 ** 103, math.inf)):
            with self.subTest(value=value):
                self.assertEqual(int_to_float32(value), expected)


if __name__ == "__main__":
    unittest.main()
