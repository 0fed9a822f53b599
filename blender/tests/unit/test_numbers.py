"""Numbers written as the shortest decimal that reads back as the same
32-bit float, one at a time and in bulk."""

import math
import random
import unittest

from flycue.io.errors import FlycueError
from flycue.io.game import float32_from_bits, to_float32
from flycue.io.numbers import console_float, format_float32, format_float32_many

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


class ConsoleFloatTest(unittest.TestCase):
    def test_as_the_plug_ins_console_prints_a_float(self):
        # The plug-in's own table (tests/ConsoleFormatTest.cpp).
        cases = [
            (3.0, "3.0", "an integral value keeps a point and one zero"),
            (0.1, "0.1", "the float's own shortest digits, not those widened to double"),
            (12.5, "12.5", "a fraction as is"),
            (100.0, "100.0", "trailing zeros of the integer part stay"),
            (12345678.0, "12345678.0", "eight digits, still fixed"),
            (123456789.0, "123456790.0", "shortest digits padded with zeros up to the point"),
            (1e15, "1000000000000000.0", "exponent 15 is the last in fixed notation"),
            (1e16, "1e+16", "exponent 16 switches to exponent notation"),
            (0.0001, "0.0001", "exponent -4 is the last in fixed notation"),
            (1.5e-05, "1.5e-05", "exponent -5 switches, two exponent digits at least"),
            (1e20, "1e+20", "a single digit has no point"),
            (3.4028234663852886e38, "3.4028235e+38", "the largest float"),
            (float32_from_bits(1), "1e-45", "the smallest denormal"),
            (-3.0, "-3.0", "a negative integral value"),
            (0.5, "0.5", "a value below 1 begins with a zero"),
            (0.0, "0.0", "zero"),
            (-0.0, "-0.0", "negative zero keeps its sign"),
            (57.295776, "57.295776", "the degrees factor"),
            (math.inf, "inf", "infinity"),
            (-math.inf, "-inf", "negative infinity"),
            (math.nan, "nan", "NaN"),
            (-math.nan, "-nan", "NaN with its sign bit set"),
            (12.033333333, "12.033334", "a double rounded to its float first"),
        ]
        for value, text, note in cases:
            with self.subTest(note):
                self.assertEqual(console_float(value), text)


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
