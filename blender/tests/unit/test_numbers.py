"""Numbers written as the shortest decimal that reads back as the same
32-bit float, one at a time and in bulk."""

import math
import random
import unittest

from flycue.io.errors import FlycueError
from flycue.io.game import float32_from_bits, to_float32
from flycue.io.numbers import format_float32, format_float32_many

try:
    import numpy
except ImportError:
    numpy = None


def significant_digits(text):
    mantissa = text.lstrip("-").split("e")[0].replace(".", "")
    return len(mantissa.strip("0")) or 1


def sample_values():
    """Every binade's float32 bit patterns, the neighbours of powers of two
    (where the rounding interval is lopsided), halfway points between
    neighbours, and doubles that are no float32 at all."""
    rng = random.Random(20240501)
    values = [0.1, -0.1, 1.0 / 3.0, 100.0, 1e-7, 4.3711388e-08, 16777217.0,
              3.4028234e38, -3.4028234e38, 1.4e-45, 1.17549435e-38,
              math.pi, -2.5, 0.5, 1e10, 123456.789, 0.125, 1e-50]
    values += [rng.uniform(-100.0, 100.0) for _ in range(1000)]
    values += [float32_from_bits(rng.getrandbits(31) & 0x7F7FFFFF)
               * rng.choice((1.0, -1.0)) for _ in range(2000)]
    for exponent in range(-149, 128, 3):
        power = 2.0 ** exponent
        below = to_float32(power - power * 2.0 ** -25)
        values += [below, power, to_float32(power * (1 + 2.0 ** -23)),
                   (power + below) / 2.0]
    return values


class FormatFloat32Test(unittest.TestCase):
    def test_reads_back_as_the_float_with_the_fewest_digits(self):
        for value in sample_values():
            target = to_float32(value)
            text = format_float32(value)
            with self.subTest(value=value, text=text):
                self.assertEqual(to_float32(float(text)), target)
                if target != 0:
                    shortest = next(
                        n for n in range(1, 10)
                        if to_float32(float("%.*g" % (n, target))) == target)
                    self.assertLessEqual(significant_digits(text), shortest)

    def test_written_forms(self):
        for value, text in ((0.0, "0"), (-0.0, "0"), (1.0, "1"), (-2.5, "-2.5"),
                            (100.0, "100"), (0.1, "0.1"), (1e-7, "1e-07"),
                            (1e10, "1e+10"), (123456.0, "123456"),
                            (3.4028234663852886e38, "3.4028235e+38")):
            with self.subTest(value=value):
                self.assertEqual(format_float32(value), text)

    def test_refuses_what_no_float_holds(self):
        for value, words in ((math.nan, "non-finite"),
                             (math.inf, "non-finite"),
                             (1e39, "too large for a 32-bit float"),
                             (-1e300, "too large for a 32-bit float")):
            with self.subTest(value=value):
                with self.assertRaises(FlycueError) as caught:
                    format_float32(value)
                self.assertIn(words, str(caught.exception))


class FormatFloat32ManyTest(unittest.TestCase):
    @unittest.skipIf(numpy is None, "the bulk writer needs numpy")
    def test_the_bulk_text_is_the_exact_text(self):
        values = sample_values()
        self.assertEqual(format_float32_many(values),
                         [format_float32(value) for value in values])

    def test_empty_and_refused(self):
        self.assertEqual(format_float32_many([]), [])
        with self.assertRaises(FlycueError):
            format_float32_many([1.0, math.nan])


if __name__ == "__main__":
    unittest.main()
