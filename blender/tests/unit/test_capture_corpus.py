"""The capture the plug-in's writer gives for a fixed recording
(tests/corpus/capture/golden.json, which tests/CaptureFileTest.cpp holds the
writer to byte for byte) through the add-on's reader: every track, segment
and number as the plug-in sampled it, so that the writer and the reader
cannot drift apart unseen."""

import json
import os
import unittest

from flycue.io.capture_file import read_capture
from flycue.io.game import float32_bits, to_float32

from . import CORPUS

GOLDEN = os.path.join(CORPUS, "capture", "golden.json")

# The recording's ticks as the plug-in's floats: four at 30 a second, a
# seek forward, one more tick.
TICKS = [to_float32(t) for t in (0.0, 1 / 30, 2 / 30, 3 / 30, 1.0, 1 + 1 / 30)]


def times(track):
    return [[to_float32(row.time) for row in segment] for segment in track.segments]


def bits(numbers):
    return [float32_bits(to_float32(n)) for n in numbers]


class CaptureCorpusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.capture = read_capture(GOLDEN)
        with open(GOLDEN, encoding="utf-8") as stream:
            cls.document = json.load(stream)

    def test_the_replay_and_the_samples(self):
        read = self.capture
        self.assertEqual((read.replay_id, read.replay_name, read.map_name, read.record_fps),
                         ("7C1D", 'Kickoff "goal"\n', "Stadium_P", 30.0))
        # The writer's count and range are the reader's.
        self.assertEqual(read.sample_count(), self.document["samples"])
        self.assertEqual(read.sample_count(), len(TICKS))
        self.assertEqual(list(read.time_range()), self.document["time_range"])
        self.assertEqual(bits(read.time_range()), bits([TICKS[0], TICKS[-1]]))

    def test_every_track_and_its_segments(self):
        # (actor, player, team, the segments' sample times): the ball gone
        # on the third tick, Zoë only on the second and third, Quill joining
        # on the fourth, and the seek forward splitting every track there.
        t = TICKS
        expected = [
            ("ball", "", -1, [[t[0], t[1]], [t[3]], [t[4], t[5]]]),
            ("car", "Marlowe", 0, [[t[0], t[1], t[2], t[3]], [t[4], t[5]]]),
            ("car", 'Zoë "Z"', 1, [[t[1], t[2]]]),
            ("car", "Quill", 0, [[t[3]], [t[4], t[5]]]),
        ]
        self.assertEqual([(track.actor, track.player, track.team, times(track))
                          for track in self.capture.tracks], expected)

    def test_numbers_read_back_as_the_floats_and_angles_sampled(self):
        ball, marlowe, zoe, _ = self.capture.tracks
        for note, row, location, rotation in (
                ("negative zero keeps its sign", ball.segments[0][1],
                 [0.1, -0.0, 92.75 + TICKS[1]], (0, 0, 300)),
                ("rotations at the ends of a rotator's range", marlowe.segments[0][1],
                 [-2048.0 + TICKS[1], -2560.0, 17.01], (-16384, 32767, -32768)),
                ("the largest float, the smallest normal one, 1e20", zoe.segments[0][0],
                 [1e20, -1.17549435e-38, 3.4028235e38], (1, -1, 65535))):
            with self.subTest(note):
                self.assertEqual(bits(row.location), bits(location))
                self.assertEqual(row.rotation, rotation)
                self.assertTrue(all(isinstance(angle, int) for angle in row.rotation))


if __name__ == "__main__":
    unittest.main()
