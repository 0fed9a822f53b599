"""From a scene designed around a capture to the game: the console lines an
export's summary gives, and the warnings that the scene no longer follows
the captured replay."""

import unittest

from flycue.io.capture_route import (CaptureRecord, capture_record, console_lines,
                                     console_word, route_warnings)


def record(**changes):
    fields = dict(time=12.0, frame=1, fps=60.0, end_frame=481, scale=100.0)
    fields.update(changes)
    return CaptureRecord(**fields)


class ConsoleLinesTest(unittest.TestCase):
    def test_the_lines_that_play_the_shot_as_designed(self):
        cases = [
            (record(), 1, 60.0, "shot.json",
             ["flycue_load shot.json", "flycue_start_time 12.0", "flycue_activate"],
             "the default scale needs no line; a whole time keeps its .0"),
            (record(scale=250.0), 1, 60.0, "shot.json",
             ["flycue_load shot.json", "flycue_scale 250.0", "flycue_start_time 12.0",
              "flycue_activate"], "another scale is set first"),
            (record(scale=0.5), 91, 60.0, "shot.json",
             ["flycue_load shot.json", "flycue_scale 0.5", "flycue_start_time 13.5",
              "flycue_activate"], "an export from a later frame starts later"),
            (record(fps=30.0), 31, 24.0, "shot.json",
             ["flycue_load shot.json", "flycue_start_time 13.0", "flycue_activate"],
             "the frame's replay time at the rate the play was keyed at"),
            (record(fps=None, scale=None), 25, 24.0, "my shot.json",
             ['flycue_load "my shot.json"', "flycue_start_time 13.0", "flycue_activate"],
             "an older record: the scene's rate, no scale; a name with a space quoted"),
        ]
        for captured, first, fps, name, lines, note in cases:
            with self.subTest(note):
                self.assertEqual(console_lines(captured, first, fps, name), lines)

    def test_the_flycue_tabs_lines_always_set_the_scale(self):
        for captured, scale in ((record(), "100.0"), (record(scale=None), "100.0"),
                                (record(scale=250.0), "250.0")):
            with self.subTest(scale=scale):
                self.assertEqual(console_lines(captured, 1, 60.0, "shot.json",
                                               scale_always=True),
                                 ["flycue_load shot.json", "flycue_scale " + scale,
                                  "flycue_start_time 12.0", "flycue_activate"])

    def test_a_word_shows_no_control_characters(self):
        self.assertEqual(console_word("a\nb.json"), '"a\\nb.json"')
        self.assertEqual(console_word(""), '""')
        self.assertEqual(console_word("C:\\shots\\a.json"), "C:\\shots\\a.json")


class RecordTest(unittest.TestCase):
    def test_what_an_import_left_in_the_scene(self):
        properties = {"flycue_replay_time": 2.5, "flycue_replay_frame": 10,
                      "flycue_replay_fps": 60.0, "flycue_replay_end_frame": 40,
                      "flycue_replay_scale": 250.0}
        self.assertEqual(capture_record(properties), CaptureRecord(2.5, 10, 60.0, 40, 250.0))
        del properties["flycue_replay_fps"], properties["flycue_replay_scale"]
        self.assertEqual(capture_record(properties), CaptureRecord(2.5, 10, None, 40, None))
        self.assertIsNone(capture_record({"flycue_replay_time": 2.5}))
        self.assertIsNone(capture_record({"flycue_replay_time": "2.5",
                                          "flycue_replay_frame": 10}))


class RouteWarningsTest(unittest.TestCase):
    def test_what_keeps_an_export_from_the_replay(self):
        cases = [
            (record(), 1, 481, 60.0, [], "the captured frames at the captured rate"),
            (record(), 100, 200, 60.0, [], "inside them"),
            (record(fps=None, end_frame=None), 1, 900, 24.0, [], "an older record says less"),
            (record(), 1, 481, 24.0,
             ["imported with the scene at 60 frames per second and it runs at 24 now",
              "frame 481 shows replay time 20.0 s here, and plays at 32.0 s in the game",
              "set the frame rate back to 60, or import the capture again"],
             "the rate changed after the import"),
            (record(), 1, 600, 60.0,
             ["the export runs outside the captured play, frames 1 to 481: on frames 482 "
              "to 600 the scene shows none of it"], "past the play's end"),
            (record(frame=10), 1, 600, 60.0,
             ["on frames 1 to 9 and frames 482 to 600"], "before its start and past its end"),
        ]
        for captured, first, last, fps, words, note in cases:
            with self.subTest(note):
                warnings = route_warnings(captured, first, last, fps)
                self.assertEqual(len(warnings), 1 if words else 0, warnings)
                for word in words:
                    self.assertIn(word, warnings[0])


if __name__ == "__main__":
    unittest.main()
