#!/usr/bin/env python3
"""Tests of the shared values' header writer: what it makes of each kind of
value, and the files it refuses, with where they are wrong."""

import copy
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import shared_values_header  # noqa: E402
from shared_values_header import ValuesError, header_text  # noqa: E402

with open(shared_values_header.VALUES_FILE, encoding="utf-8") as _stream:
    GOOD = json.load(_stream)


def changed(change):
    values = copy.deepcopy(GOOD)
    change(values)
    return json.dumps(values)


class HeaderTextTest(unittest.TestCase):
    def test_writes_each_kind_of_value(self):
        def values(v):
            v["plugin"]["scale"] = 250  # a whole number still makes a float
            v["game"]["ball_radius"] = 1e3
            v["game"]["aspect"] = [4, 3]
            v["capture"]["format"] = 'a "quoted" name'
        text = header_text(changed(values))
        for line in ("inline constexpr float animationScale = 250.0f;",
                     "inline constexpr float ballRadius = 1000.0f;",
                     "inline constexpr double aspectWidth = 4.0;",
                     "inline constexpr double aspectHeight = 3.0;",
                     "inline constexpr double renderFps = 60.0;",
                     "inline constexpr int captureVersion = 1;",
                     'inline constexpr std::string_view captureFormat = "a \\"quoted\\" name";',
                     "inline constexpr float carHitboxOffset[3] = {13.8757f, 0.0f, 20.755f};"):
            with self.subTest(line=line):
                self.assertIn("\n" + line + "\n", text)

    def test_lines_stay_within_the_column_limit(self):
        # The columns' list is too long for one line: its items go on a
        # line of their own, as clang-format lays out a trailing comma.
        text = header_text(json.dumps(GOOD))
        self.assertIn("inline constexpr std::string_view captureColumns[] = {\n"
                      '    "time", "x", "y", "z", "pitch", "yaw", "roll",\n};\n', text)
        self.assertLessEqual(max(len(line) for line in text.splitlines()), 100)

    def test_refuses_what_the_header_cannot_hold(self):
        def drop(v):
            del v["game"]["ball_radius"]

        def short_aspect(v):
            v["game"]["aspect"] = [16]

        def text_rate(v):
            v["game"]["render_fps"] = "60"

        def true_scale(v):
            v["plugin"]["scale"] = True

        def fractional_version(v):
            v["capture"]["version"] = 1.5

        def two_sizes(v):
            v["game"]["car_hitbox_size"] = [1.0, 2.0]

        def numbered_columns(v):
            v["capture"]["columns"] = ["time", 1]

        for change, problem in (
                (drop, "it has no game.ball_radius"),
                (short_aspect, "it has no game.aspect[1]"),
                (text_rate, "game.render_fps is not a number"),
                (true_scale, "plugin.scale is not a number"),  # JSON true is no number
                (fractional_version, "capture.version is not a whole number"),
                (two_sizes, "game.car_hitbox_size is not a list of 3 numbers"),
                (numbered_columns, "capture.columns is not a list of texts")):
            with self.subTest(problem=problem):
                with self.assertRaises(ValuesError) as raised:
                    header_text(changed(change))
                self.assertEqual(str(raised.exception), problem)

    def test_refuses_text_that_is_no_json_number(self):
        for text, problem in (
                (json.dumps(GOOD).replace("92.75", "NaN"), "NaN is not a JSON number"),
                (json.dumps(GOOD).replace("92.75", "1e999"), "game.ball_radius is not a number"),
                ("{", "it is not JSON: ")):
            with self.subTest(text=text[:40]):
                with self.assertRaises(ValuesError) as raised:
                    header_text(text)
                self.assertTrue(str(raised.exception).startswith(problem), raised.exception)


if __name__ == "__main__":
    unittest.main()
