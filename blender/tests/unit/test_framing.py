"""The game's field of view from Blender's camera frame, by each fit, and
the game aspect as the user writes it."""

import math
import types
import unittest

from flycue.io.errors import FlycueError
from flycue.io.framing import (DEFAULT_GAME_ASPECT, FIT_CROP, FIT_HEIGHT,
                            FIT_WIDTH, frame_half_tangents, game_fov,
                            parse_aspect)
from flycue.io.game import GAME_ASPECT_TEXT


def camera(lens=50.0, fit='AUTO', width=36.0, height=24.0):
    return types.SimpleNamespace(lens=lens, sensor_fit=fit,
                                 sensor_width=width, sensor_height=height)


def render(x=1920, y=1080, aspect_x=1.0, aspect_y=1.0):
    return types.SimpleNamespace(resolution_x=x, resolution_y=y,
                                 pixel_aspect_x=aspect_x,
                                 pixel_aspect_y=aspect_y)


class ParseAspectTest(unittest.TestCase):
    def test_forms(self):
        for text, value in (("16:9", 16 / 9), ("16/9", 16 / 9),
                            ("1.7778", 1.7778), ("21 : 9", 21 / 9),
                            ("4:3", 4 / 3)):
            with self.subTest(text=text):
                self.assertEqual(parse_aspect(text), value)
        self.assertEqual(DEFAULT_GAME_ASPECT, parse_aspect(GAME_ASPECT_TEXT))

    def test_refused(self):
        for text in ("16:0", "0:9", "-16:9", "wide", "", "16:", "nan",
                     "inf", "1e308:1e-308", "16:9:1"):
            with self.subTest(text=text):
                with self.assertRaises(FlycueError) as caught:
                    parse_aspect(text)
                self.assertIn("'%s'" % text, str(caught.exception))


class GameFovTest(unittest.TestCase):
    def test_portrait_frame_by_each_fit(self):
        # The README's numbers: a 1080x1920 frame, vertical sensor fit, a
        # 30 mm lens on a 24 mm high sensor, in a 16:9 game window.
        portrait = camera(lens=30.0, fit='VERTICAL', height=24.0)
        frame = render(1080, 1920)
        across, up = frame_half_tangents(portrait, frame)
        self.assertAlmostEqual(math.degrees(2 * math.atan(up)), 43.60, 2)
        for fit, degrees in ((FIT_WIDTH, 25.36), (FIT_HEIGHT, 70.83),
                             (FIT_CROP, 70.83)):
            with self.subTest(fit=fit):
                got = math.degrees(game_fov(portrait, frame, 16 / 9, fit))
                self.assertAlmostEqual(got, degrees, 2)

    def test_wide_frame_keeps_its_sides_by_crop(self):
        scope = render(2390, 1000)
        lens = camera(lens=35.0)
        width = game_fov(lens, scope, 16 / 9, FIT_WIDTH)
        self.assertEqual(game_fov(lens, scope, 16 / 9, FIT_CROP), width)
        self.assertLess(game_fov(lens, scope, 16 / 9, FIT_HEIGHT), width)

    def test_auto_fit_covers_the_longer_side(self):
        landscape = frame_half_tangents(camera(), render(1920, 1080))
        portrait = frame_half_tangents(camera(), render(1080, 1920))
        self.assertEqual(landscape[0], 36.0 / 100.0)
        self.assertEqual(portrait[1], 36.0 / 100.0)
        # Non-square pixels change the frame's shape, not the fitted side.
        stretched = frame_half_tangents(camera(), render(1000, 1000, 2.0))
        self.assertEqual(stretched, (0.36, 0.18))

    def test_refused(self):
        with self.assertRaises(FlycueError) as caught:
            game_fov(camera(), render(), 16 / 9, "stretch")
        self.assertIn("'stretch'", str(caught.exception))
        with self.assertRaises(FlycueError) as caught:
            frame_half_tangents(camera(), render(0, 1080))
        self.assertIn("0x1080 is empty", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
