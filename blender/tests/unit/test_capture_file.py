"""The capture file as the add-on reads it: what it holds, and one error
naming the place for a file that is not a capture."""

import json
import unittest

from flycue.io.capture_file import parse_capture
from flycue.io.errors import FlycueError


def capture(**changes):
    document = {
        "format": "flycue capture", "version": 1,
        "replay": {"id": "7C1D", "name": "Kickoff goal", "map": "Stadium_P",
                   "record_fps": 30.0},
        "samples": 3, "time_range": [1.0, 1.0666667],
        "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],
        "tracks": [
            {"actor": "ball", "segments": [[[1.0, 0.0, 0.0, 92.75, 0, 0, 0],
                                            [1.0333333, 1.5, 2.0, 93.0, 0, 0, 40]]]},
            {"actor": "car", "player": "Tamsin", "team": 1,
             "segments": [[[1.0, 2048.0, 2560.0, 17.0, 0, -23428, 0]],
                          [[1.0666667, 70.0, 100.0, 17.0, 0, -23428, 0]]]}]}
    document.update(changes)
    return json.dumps(document).encode("utf-8")


class ParseCaptureTest(unittest.TestCase):
    def test_what_a_capture_holds(self):
        read = parse_capture(capture(), "play.json")
        self.assertEqual((read.replay_id, read.replay_name, read.map_name, read.record_fps),
                         ("7C1D", "Kickoff goal", "Stadium_P", 30.0))
        ball, car = read.tracks
        self.assertEqual((ball.actor, ball.player, ball.team), ("ball", "", -1))
        self.assertEqual((car.actor, car.player, car.team), ("car", "Tamsin", 1))
        self.assertEqual([len(s) for s in car.segments], [1, 1])
        row = ball.segments[0][1]
        self.assertEqual((row.time, row.location, row.rotation),
                         (1.0333333, (1.5, 2.0, 93.0), (0, 0, 40)))
        self.assertEqual(read.time_range(), (1.0, 1.0666667))
        self.assertEqual(read.sample_count(), 3)
        self.assertAlmostEqual(read.tick(), 1 / 30)

    def test_a_missing_record_rate_is_the_games(self):
        read = parse_capture(capture(replay={}), "play.json")
        self.assertEqual(read.record_fps, 30.0)
        self.assertEqual(read.replay_name, "")

    def test_refused(self):
        cases = [
            (b"\xff{}", "is not UTF-8 text (byte 0)"),
            (b"[1, 2", "is not JSON"),
            (b"[]", "is not a flycue capture"),
            (capture(version=True), "version true"),
            (capture(replay={"record_fps": "30"}), "record_fps is not a number"),
            (capture(replay={"name": 7}), "the replay's name is not a text"),
            (capture(columns=["time"]), "its columns are not time, x, y"),
            (capture(tracks=[{"actor": "ball", "segments": [[]]}]),
             "track 0 (the ball), segment 0 is not a list of rows"),
            (capture(tracks=[{"actor": "car", "team": 0, "segments": []}]),
             "track 0: a car's track names its player"),
            (capture(tracks=[{"actor": "car", "player": "Q", "team": 256,
                              "segments": []}]), "its team is not a number from 0"),
            (capture(tracks=[{"actor": "ball", "segments": [[[0, 0, 0, 0, 0, 0, 2 ** 31]]]}]),
             "roll is not a whole number of rotator units"),
            (capture(tracks=[{"actor": "ball",
                              "segments": [[[1, 0, 0, 0, 0, 0, 0]], [[1, 0, 0, 0, 0, 0, 0]]]}]),
             "track 0 (the ball), segment 1, row 0: its time 1 does not follow 1"),
            (capture(tracks=[{"actor": "ball", "segments": [[[1, True, 0, 0, 0, 0, 0]]]}]),
             "x is not a finite number"),
        ]
        for data, words in cases:
            with self.subTest(words=words):
                with self.assertRaises(FlycueError) as caught:
                    parse_capture(data, "play.json")
                self.assertIn(words, str(caught.exception))
                self.assertIn("'play.json'", str(caught.exception))
                self.assertEqual(len(str(caught.exception).splitlines()), 1)


if __name__ == "__main__":
    unittest.main()
