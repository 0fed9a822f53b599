"""What an import makes of a capture: keys on the scene's frames, poses on
the export's axes, an actor hidden while off the field, shapes of the
game's sizes."""

import random
import struct
import unittest
from unittest import mock

from flycue.io import capture_plan
from flycue.io.capture_file import Capture, Row, Track
from flycue.io.errors import FlycueError
from flycue.io.game import to_float32
from flycue.io.capture_plan import (ball_mesh, box_mesh, car_mesh, frame_of,
                                 plan_capture, replay_time_at, sphere_mesh)
from flycue.io.game import BALL_RADIUS, CAR_HITBOX_OFFSET, CAR_HITBOX_SIZE


def row(time, x=0.0, yaw=0):
    return Row(time, (x, 2.0 * x, 17.0), (0, yaw, 0))


def capture(*tracks):
    return Capture("id", "name", "Stadium_P", 30.0, list(tracks))


class PlanCaptureTest(unittest.TestCase):
    def test_samples_go_on_the_scenes_frames_at_its_rate(self):
        ball = Track("ball", "", -1, [[row(2.0, 100.0), row(2.5, 200.0), row(3.0, 300.0)]])
        plan = plan_capture(capture(ball), 100.0, 24.0, 7)
        (obj,) = plan.objects
        self.assertEqual(obj.frames, [7.0, 19.0, 31.0])
        self.assertEqual(obj.locations[1], (-2.0, 4.0, 0.17))
        self.assertEqual((plan.first_time, plan.frame_start, plan.frame_end), (2.0, 7, 31))
        self.assertEqual(obj.visibility, [], "on the field throughout")
        self.assertEqual(obj.holds, [2])

    def test_the_scenes_record_gives_the_replay_time_of_any_frame(self):
        for frame in (7, 19, 100, -5):
            with self.subTest(frame=frame):
                time = replay_time_at(frame, 7, 2.0, 24.0)
                self.assertAlmostEqual(frame_of(time, 2.0, 7, 24.0), frame)
        self.assertEqual(replay_time_at(19, 7, 2.0, 24.0), 2.5)

    def test_an_actor_off_the_field_is_hidden_and_held(self):
        # The ball's seek from 1.2 s to 3.0 s: a new segment, as the module writes it.
        ball = Track("ball", "", -1, [[row(1.0), row(1.1), row(1.2)], [row(3.0)]])
        car = Track("car", "Ridge", 1, [[row(1.0, 1.0), row(1.1, 2.0)],
                                        [row(2.0, 3.0), row(3.0, 4.0)]])
        late = Track("car", "Vale", 0, [[row(1.2, 1.0)]])
        plan = plan_capture(capture(ball, car, late), 100.0, 30.0, 1)
        by_name = {o.name: o for o in plan.objects}
        ridge = by_name["Ridge"]
        # Gone a tick after its last sample, back on its next one; its last
        # key before the gap held.
        self.assertEqual([(round(f, 6), h) for f, h in ridge.visibility],
                         [(1, False), (5, True), (31, False)])
        self.assertEqual(ridge.holds, [1, 3])
        vale = by_name["Vale"]
        self.assertEqual([(round(f, 6), h) for f, h in vale.visibility],
                         [(1, True), (7, False), (8, True)])
        self.assertEqual([(round(f, 6), h) for f, h in by_name["ball"].visibility],
                         [(1, False), (8, True), (61, False)])

    def test_rotations_take_the_short_way_between_keys(self):
        car = Track("car", "Quill", 0, [[row(1.0, yaw=32000), row(1.1, yaw=-32000)]])
        (obj,) = plan_capture(capture(car), 100.0, 30.0, 1).objects
        a, b = obj.rotations
        self.assertGreater(sum(p * q for p, q in zip(a, b)), 0.99)

    def test_a_span_of_whole_frames_in_32_bit_times_ends_on_its_frame(self):
        # A capture from 12.333333 s to 19.3 s, both 32-bit times in the
        # shortest digits the plug-in writes: 418 frames on from the first,
        # not 419.
        first, last = 12.333333, 19.3
        ball = Track("ball", "", -1, [[row(first), row(last)]])
        plan = plan_capture(capture(ball), 100.0, 60.0, 1)
        self.assertGreater((last - first) * 60.0, 418.0)
        self.assertEqual(plan.frame_end, 419)
        later = Track("ball", "", -1, [[row(first), row(19.31)]])
        self.assertEqual(plan_capture(capture(later), 100.0, 60.0, 1).frame_end, 420,
                         "past a frame: the next")

    def test_refused_where_blender_cannot_hold_it(self):
        cases = [
            ([[row(0.0), row(1e15)]], 100.0, "its samples run from replay time 0.0 to 1000000000000000.0 s: "
             "at this scene's 60 frames per second the last falls on frame 6e+16, past "
             "frame 1048574", "a sample past Blender's last frame"),
            ([[row(0.0), row(100000.0)]], 100.0, "falls on frame 6000001, past frame 1048574",
             "100,000 s, which Blender would cut short"),
            ([[row(1.0, 3e38)]], 0.001, "segment 0, row 0: its location (3e+38, 6e+38, 17) "
             "is beyond the range of a 32-bit float at the import's scale of 0.001",
             "a location a float holds, but not in metres at that scale"),
            ([[row(1.0)], [row(1.0 + 1e-10)]], 100.0, "segment 0, row 0 and the row after it "
             "(replay time 1.0 s and 1.0000000001 s) fall on one frame position, 1,",
             "two samples Blender would key on one frame"),
        ]
        for segments, scale, words, note in cases:
            with self.subTest(note):
                with self.assertRaises(FlycueError) as caught:
                    plan_capture(capture(Track("ball", "", -1, segments)), scale, 60.0, 1,
                                 1048574)
                self.assertIn(words, str(caught.exception))

    @unittest.skipIf(capture_plan._numpy() is None, "the keys in bulk need numpy")
    def test_keys_in_bulk_are_the_keys_one_by_one(self):
        rng = random.Random(7)
        tracks = []
        for actor in range(6):
            time, segments = 1.0, []
            for _ in range(rng.randint(1, 4)):
                segment = []
                for _ in range(rng.randint(1, 300)):
                    time += rng.choice((1 / 30, 1 / 60, 0.3))
                    angles = [rng.choice((0, 16384, -32768, rng.randint(-40000, 40000),
                                          rng.randint(-2 ** 31, 2 ** 31 - 1)))
                              for _ in range(3)]
                    segment.append(Row(to_float32(time), tuple(
                        to_float32(rng.uniform(-6000.0, 6000.0)) for _ in range(3)),
                        tuple(angles)))
                segments.append(segment)
            tracks.append(Track("car", "P%d" % actor, actor % 2, segments))
        bits = [self.keys(capture(*tracks))]
        with mock.patch.object(capture_plan, "_numpy", lambda: None):
            bits.append(self.keys(capture(*tracks)))
        self.assertEqual(bits[0], bits[1])

    @staticmethod
    def keys(read):
        """Every number of the plan, as the bits of its double."""
        plan = plan_capture(read, 250.0, 24.0, 3)
        pack = lambda values: [struct.pack("<d", v) for v in values]  # noqa: E731
        return [(pack(o.frames), [pack(v) for v in zip(*o.locations)],
                 [pack(v) for v in zip(*o.rotations)], o.holds, o.visibility)
                for o in plan.objects]


class ShapesTest(unittest.TestCase):
    def extent(self, vertices):
        return [max(v[i] for v in vertices) - min(v[i] for v in vertices) for i in range(3)]

    def test_the_ball_is_a_sphere_of_its_radius(self):
        vertices, faces = ball_mesh(100.0)
        for v in vertices:
            self.assertAlmostEqual(sum(c * c for c in v) ** 0.5, BALL_RADIUS / 100.0)
        self.assertEqual(len(vertices), 2 + 11 * 24)
        self.assertEqual(len(faces), 24 * 12)
        used = {i for face in faces for i in face}
        self.assertEqual(used, set(range(len(vertices))))
        self.assertEqual(len(sphere_mesh(1.0, 8, 4)[0]), 2 + 3 * 8)

    def test_the_car_is_its_hitbox(self):
        vertices, faces = car_mesh(50.0)
        for got, size in zip(self.extent(vertices), CAR_HITBOX_SIZE):
            self.assertAlmostEqual(got, size / 50.0)
        centre = [sum(v[i] for v in vertices) / 8 for i in range(3)]
        for got, offset in zip(centre, CAR_HITBOX_OFFSET):
            self.assertAlmostEqual(got, offset / 50.0)
        self.assertEqual(len(faces), 6)
        self.assertEqual(len(box_mesh((1, 1, 1), (0, 0, 0))[0]), 8)


if __name__ == "__main__":
    unittest.main()
