"""The capture file as the add-on reads it: what it holds, and one error
naming the place for a file that is not a capture."""

import json
import unittest
from unittest import mock

from flycue.io import capture_file
from flycue.io.capture_file import MAX_PLAYERS, parse_capture
from flycue.io.errors import FlycueError

try:
    import numpy
except ImportError:
    numpy = None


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


def ball(*rows):
    return {"actor": "ball", "segments": [list(rows)]}


def car(player, team=0, time=1.0):
    return {"actor": "car", "player": player, "team": team,
            "segments": [[[time, 0.0, 0.0, 17.0, 0, 0, 0]]]}


def row(time=1.0, x=0.0, yaw=0):
    return [time, x, 0.0, 17.0, 0, yaw, 0]


# Files the plug-in never writes, each refused with the place and the
# reason, and a note on what it guards.
BEYOND_A_CAPTURE = [
    (capture(tracks=[ball(row()), car("\ud800")]),
     "track 1: its player's name holds \\ud800, half of a surrogate pair",
     "a name Blender cannot hold"),
    (capture(tracks=[ball(row(x=10 ** 400))]),
     "row 0: x a 401-digit number is beyond the range of a 32-bit float",
     "an integer no float holds"),
    (capture(tracks=[ball(row(x=1e39))]),
     "row 0: x 1e+39 is beyond the range of a 32-bit float", "a double, but no float"),
    (capture(tracks=[ball(row(time=1e308))]),
     "row 0: time 1e+308 is beyond the range of a 32-bit float", "a time no float holds"),
    (capture(replay={"record_fps": 10 ** 400}),
     "the replay's record_fps a 401-digit number is beyond the range", "its record rate"),
    (capture(replay={"record_fps": 1.0}, samples=None, time_range=None,
             tracks=[ball(*[row(1.0 + i) for i in range(1201)])]),
     "track 0 (the ball) holds 1201 rows, more than the 1200 samples one capture holds",
     "twenty minutes at one tick a second"),
    (capture(samples=None, time_range=None, tracks=[ball(row())] + [
        car("P%d" % i) for i in range(MAX_PLAYERS + 1)]),
     "more than 64 players", "the players one capture records"),
    (capture(tracks=[ball(row()), car("Ridge", 1), car("Ridge", 1, 1.0333333)]),
     "track 2 (the car of \"Ridge\") is a second track of that player in team 1 "
     "(track 1 is the first)", "two tracks would be one object"),
    (capture(samples=1), "track 0 (the ball) holds 2 rows, more than the 1 samples",
     "a count below the rows'"),
    (capture(samples=10 ** 400), "its \"samples\" is 10000000000000000000..., not a count",
     "a count beyond a capture's"),
    (capture(samples=True), "its \"samples\" is true, not a count", "a boolean count"),
    (capture(time_range=[1.0, 1.01]),
     "track 0 (the ball) has rows from replay time 1 to 1.03333, outside its time_range",
     "rows after the capture's end"),
    (capture(time_range=["1", 2]), "its time_range is not two numbers", "a text in it"),
    (b"\xef\xbb\xbf" + capture(), None, "one byte-order mark, as the plug-in skips"),
    (b"\xef\xbb\xbf\xef\xbb\xbf" + capture(), "is not JSON", "a second one is text"),
]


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

    def test_refused_beyond_what_a_capture_holds(self):
        for data, words, note in BEYOND_A_CAPTURE:
            with self.subTest(note):
                if words is None:
                    self.assertEqual(parse_capture(data, "play.json").sample_count(), 3)
                    continue
                with self.assertRaises(FlycueError) as caught:
                    parse_capture(data, "play.json")
                self.assertIn(words, str(caught.exception))
                self.assertTrue(str(caught.exception).startswith("'play.json'"))
                self.assertEqual(len(str(caught.exception).splitlines()), 1)

    def test_a_path_shows_no_control_characters(self):
        with self.assertRaises(FlycueError) as caught:
            parse_capture(b"[]", "cap\n\x1b[2Jture.json")
        self.assertTrue(str(caught.exception).startswith("'cap\\n\\u001b[2Jture.json' is not"))

    @unittest.skipIf(numpy is None, "the bulk checks need numpy")
    def test_in_bulk_as_one_by_one(self):
        """The bulk checks pass what the rows one by one pass, with the same
        numbers, and a file they do not pass gets the one-by-one error."""
        files = [(data, note) for data, _, note in BEYOND_A_CAPTURE] + [
            (capture(tracks=[ball(row(1.0, 1.5), row(1.0333333, 2 ** 53 + 1, yaw=-32768))]),
             "an integer rounded on its way to a float"),
            (capture(tracks=[ball(row(1.0, yaw=5.0))]), "a whole rotation written 5.0"),
            (capture(tracks=[ball(row(1.0, yaw=5.5))]), "a rotation of no whole number"),
            (capture(tracks=[ball(row(1.0, x=True))]), "a boolean"),
            (capture(tracks=[ball(row(1.0, x="1"))]), "a number as text"),
            (capture(tracks=[ball(row(1.0, x=None))]), "null"),
            (capture(tracks=[ball(row(1.0), row(1.0))]), "a time repeated"),
            (capture(tracks=[ball(row(1.0), [1.0333333, 0, 0])]), "a short row"),
            (capture(), "the plug-in's own"),
        ]
        for data, note in files:
            with self.subTest(note):
                in_bulk = self.read(data)
                with mock.patch.object(capture_file, "_numpy", lambda: None):
                    one_by_one = self.read(data)
                self.assertEqual(in_bulk, one_by_one)

    def test_points_are_the_rows_times_and_places(self):
        """A track's points read as its rows do, segment by segment, in bulk
        and one by one: each row, a slice, from the end, and past it."""
        readers = [("in bulk", lambda: parse_capture(capture(), "play.json"))]
        with mock.patch.object(capture_file, "_numpy", lambda: None):
            one_by_one = parse_capture(capture(), "play.json")
        readers.append(("one by one", lambda: one_by_one))
        for how, read in readers:
            with self.subTest(how):
                tamsin = read().tracks[1]
                rows = [[(r.time, r.location) for r in segment] for segment in tamsin.segments]
                points = tamsin.points
                self.assertEqual([list(run) for run in points], rows)
                self.assertEqual(points, rows)
                self.assertEqual([len(run) for run in points], [1, 1])
                self.assertEqual(points[1][0], (1.0666667, (70.0, 100.0, 17.0)))
                self.assertEqual(points[1][-1], points[1][0])
                self.assertEqual(list(points[0][1:]), [])
                self.assertIsInstance(points[1][0][0], float)
                with self.assertRaises(IndexError):
                    points[0][1]

    @staticmethod
    def read(data):
        try:
            read = parse_capture(data, "play.json")
        except FlycueError as error:
            return str(error)
        return [(t.actor, t.player, t.team, list(t.starts),
                 [[float(v) for v in column] for column in t.columns]) for t in read.tracks]


if __name__ == "__main__":
    unittest.main()
