#!/usr/bin/env python3
"""Tests of how check_committed_pictures.py compares pictures and finds them."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_committed_pictures as pictures  # noqa: E402


class CommittedPicturesTest(unittest.TestCase):
    def test_pictures_match_within_the_tolerance_only(self):
        from PIL import Image, ImageDraw
        size = (800, 485)
        ground = (0x1E, 0x26, 0x30)

        def shifted(image):
            return Image.eval(image, lambda value: min(value + pictures.CHANNEL, 255))

        def with_disc(image, radius):
            image = image.copy()
            ImageDraw.Draw(image).ellipse((100 - radius, 100 - radius, 100 + radius,
                                           100 + radius), fill=(0xF5, 0xF5, 0xF5))
            return image

        base = Image.new("RGB", size, ground)
        # (the recipe's picture, what the check says, what the row guards)
        cases = [
            (base, None, "the same pixels"),
            (shifted(base), None, "every channel off by the tolerance: a renderer's rounding"),
            (with_disc(base, 1), None, "a few pixels of antialiasing"),
            (with_disc(base, 5), "pixels differ", "a key's disc of the ball"),
            (Image.new("RGB", (800, 486), ground), "the recipe makes 800 x 486", "the size"),
        ]
        with tempfile.TemporaryDirectory() as work:
            committed = os.path.join(work, "committed.png")
            base.save(committed)
            for index, (image, said, note) in enumerate(cases):
                with self.subTest(note):
                    made = os.path.join(work, "made-%d.png" % index)
                    image.save(made)
                    problem = pictures.difference(committed, made)
                    if said is None:
                        self.assertIsNone(problem)
                    else:
                        self.assertIn(said, problem or "")

    def test_a_picture_the_table_does_not_know_is_found(self):
        with tempfile.TemporaryDirectory() as source:
            for name in ("examples/camera-view.png", "docs/shots/shot-broadcast.png",
                         "docs/new/sheet.png", "examples/notes.txt"):
                os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
                open(os.path.join(source, name), "w").close()
            self.assertEqual(pictures.unknown_pictures(source), ["docs/new/sheet.png"])

    def test_the_repository_has_no_picture_without_a_recipe(self):
        source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.assertEqual(pictures.unknown_pictures(source), [])


if __name__ == "__main__":
    unittest.main()
