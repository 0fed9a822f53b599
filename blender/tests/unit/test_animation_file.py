"""The exporter's file text (flycue/io/animation_file.py format_keys) read
back by the add-on's copy of the plug-in's reader: every key, every number
as the float32 the game will hold, without Blender."""

import unittest

from flycue.io.animation_file import KEY_FIELDS, format_keys
from flycue.io.animation_reader import LOADED, read_animation
from flycue.io.game import float32_bits, float32_from_bits, to_float32

LARGEST = float32_from_bits(0x7F7FFFFF)
SMALLEST = float32_from_bits(1)  # the smallest denormal


def flat(keys):
    numbers = []
    for key in keys:
        numbers += [key.time, *key.location, *key.rotation, key.fov]
    return numbers


class FormatKeysRoundTripTest(unittest.TestCase):
    def test_keys_read_back_as_the_floats_written(self):
        # (what the key guards, its nine numbers: time, location, rotation
        # w x y z, fov)
        keys = (
            ("whole numbers and zeros", [0, 0, 0, 0, 1, 0, 0, 0, 1]),
            ("digits no float holds exactly",
             [1 / 60, 0.1, -0.2, 0.3, 0.70710678, 0.0, 0.0, 0.70710678, 1.2802496]),
            ("doubles between two floats", [2 / 3, 1 / 3, 16777217.0, -16777219.0,
                                            0.5, 0.5, 0.5, 0.5, 0.9]),
            ("the ends of the float range", [1e7, LARGEST, -LARGEST, SMALLEST,
                                             1.0, 0.0, 0.0, 0.0, 3.1415925]),
            ("exponents both ways", [3600.0, 1.25e-7, -6.5e-20, 4.5e30,
                                     -1.0, 1e-38, 0.0, 0.0, 0.01]),
        )
        numbers = [n for _, key in keys for n in key]
        reading = read_animation(format_keys(numbers).encode("utf-8"))
        self.assertEqual((reading.outcome, reading.problem), (LOADED, None))
        self.assertEqual(reading.labels, ["key %d" % i for i in range(len(keys))])
        self.assertEqual(len(reading.keys), len(keys))
        for (note, written), key in zip(keys, reading.keys):
            with self.subTest(note):
                self.assertEqual(len(written), KEY_FIELDS)
                self.assertEqual([float32_bits(n) for n in flat([key])],
                                 [float32_bits(to_float32(n)) for n in written])

    def test_no_keys_is_an_empty_array(self):
        text = format_keys([])
        reading = read_animation(text.encode("utf-8"))
        self.assertEqual((reading.outcome, reading.keys), (LOADED, []))


if __name__ == "__main__":
    unittest.main()
