"""What an import makes of a capture: keys on the scene's frames, poses on
the export's axes, an actor hidden while off the field, shapes of the
game's sizes."""

import unittest

from flycue.io.capture_file import Capture, Row, Track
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
