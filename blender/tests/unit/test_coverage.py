"""How much of Blender's render frame the game's window shows, by fit
(flycue/io/coverage.py), and the warning the export gives when it cuts some
of the frame off, without Blender."""

import types
import unittest

from flycue.io.coverage import aspect_text, coverage_warning, render_aspect, shown_shares
from flycue.io.framing import FIT_CROP, FIT_HEIGHT, FIT_WIDTH

WIDE = 16 / 9


def render(width, height, pixel_x=1.0, pixel_y=1.0):
    """The fields of Blender's render settings the module reads."""
    return types.SimpleNamespace(resolution_x=width, resolution_y=height,
                                 pixel_aspect_x=pixel_x, pixel_aspect_y=pixel_y)


class ShownSharesTest(unittest.TestCase):
    def test_render_aspect_takes_the_pixels_shape(self):
        self.assertEqual(render_aspect(render(1920, 1080)), 1920 / 1080)
        self.assertEqual(render_aspect(render(1440, 1080, 4.0, 3.0)), WIDE)
        self.assertEqual(render_aspect(render(1080, 1080, 1.0, 2.0)), 0.5)

    def test_each_fit_keeps_its_side_whole(self):
        for note, frame, fit, expected in (
                ("the game's own shape", render(1920, 1080), FIT_WIDTH, (1.0, 1.0)),
                ("portrait at the width fit loses top and bottom",
                 render(1080, 1920), FIT_WIDTH, (1.0, (1080 / 1920) / WIDE)),
                ("portrait at the height fit keeps all of it", render(1080, 1920), FIT_HEIGHT,
                 (1.0, 1.0)),
                ("wider than the window at the height fit loses its sides",
                 render(2400, 1000), FIT_HEIGHT, (WIDE / 2.4, 1.0)),
                ("wider than the window at the width fit keeps all of it",
                 render(2400, 1000), FIT_WIDTH, (1.0, 1.0)),
                ("the crop fit always keeps the whole frame", render(1080, 1920), FIT_CROP,
                 (1.0, 1.0))):
            with self.subTest(note):
                across, up = shown_shares(frame, WIDE, fit)
                self.assertAlmostEqual(across, expected[0], places=12)
                self.assertAlmostEqual(up, expected[1], places=12)


class AspectTextTest(unittest.TestCase):
    def test_the_smallest_whole_ratio_or_a_ratio_to_one(self):
        for aspect, text in ((WIDE, "16:9"), (4 / 3, "4:3"), (1.0, "1:1"), (21 / 9, "7:3"),
                             (9 / 16, "9:16"), (2.39, "2.39:1"),
                             (1920 / 1081, "1.7761:1"),  # no height up to 32 gives it
                             (33 / 32, "33:32"), (34 / 33, "1.0303:1")):
            with self.subTest(text=text):
                self.assertEqual(aspect_text(aspect), text)


class CoverageWarningTest(unittest.TestCase):
    def test_a_frame_the_window_cuts_off(self):
        for note, frame, aspect, fit, warning in (
                ("portrait in a 16:9 game at the width fit", render(1080, 1920), WIDE, FIT_WIDTH,
                 "Blender's frame (1080x1920, 0.562:1) is narrower than the 16:9 game window: "
                 "at the Width fit the game shows the middle 31.6% of its height; the Height or "
                 "the Crop fit keeps the whole frame"),
                ("16:9 in a 4:3 game at the height fit", render(1920, 1080), 4 / 3, FIT_HEIGHT,
                 "Blender's frame (1920x1080, 1.78:1) is wider than the 4:3 game window: at the "
                 "Height fit the game shows the middle 75.0% of its width; the Width or the "
                 "Crop fit keeps the whole frame"),
                ("the pixels' shape is named", render(1080, 1080, 1.0, 2.0), WIDE, FIT_WIDTH,
                 "Blender's frame (1080x1080 at pixel aspect 1:2, 0.5:1) is narrower than the "
                 "16:9 game window: at the Width fit the game shows the middle 28.1% of its "
                 "height; the Height or the Crop fit keeps the whole frame"),
                ("a little more than rounding", render(1920, 1100), WIDE, FIT_WIDTH,
                 "Blender's frame (1920x1100, 1.75:1) is narrower than the 16:9 game window: "
                 "at the Width fit the game shows the middle 98.2% of its height; the Height or "
                 "the Crop fit keeps the whole frame")):
            with self.subTest(note):
                self.assertEqual(coverage_warning(frame, aspect, fit), warning)

    def test_no_warning_when_the_whole_frame_shows(self):
        for note, frame, fit in (
                ("the game's own shape", render(1920, 1080), FIT_WIDTH),
                ("pixels whose shape makes the game's", render(1440, 1080, 4.0, 3.0),
                 FIT_WIDTH),
                ("the crop fit", render(1080, 1920), FIT_CROP),
                ("rounding, not a picture cut off", render(1920, 1081), FIT_WIDTH),
                ("wider at the width fit", render(2400, 1000), FIT_WIDTH)):
            with self.subTest(note):
                self.assertIsNone(coverage_warning(frame, WIDE, fit))


if __name__ == "__main__":
    unittest.main()
