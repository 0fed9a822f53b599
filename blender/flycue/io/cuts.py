"""Cuts made by keys: one camera keyed at one place on a frame and at
another on the next.

Blender renders whole frames, so such a camera jumps from one picture to the
next, a cut. Sampled between its frames (a scene slower than the game), the
interpolation between the two keys would put poses on screen that no frame
shows: a whip across the field for a frame's time. A jump between adjacent
frames far larger than the camera's motion around it, in location or in
orientation, counts as a cut: between the two frames the export holds the
pose of the frame before, as Blender does until the next frame, unless
the moment already shows one of the two pictures (a constant key, or a key
a file was read back as).
"""

import math

# A jump is a cut when it is this many times the largest of the steps
# between the AROUND frames on either side of it (two: keys held constant
# for a frame or two, as an imported file's slower keys are, make steps of
# nothing next to steps of motion), and large enough to be seen at all, so
# that a still camera's float noise or a nudge of a few millimetres is
# never called a cut.
AROUND = 2
JUMP_RATIO = 4.0
LOCATION_FLOOR = 0.1  # metres
ANGLE_FLOOR = math.radians(1.0)
# A moment between a cut's two frames this close to either one's pose,
# relative to the motion around, shows that frame's picture.
NEAR_RATIO = 1.5


# A step, how far the camera moves from one pose to another, is a pair:
# (metres, radians of the turn between the two orientations). A pair, not
# an object: every frame of an export makes one.


def step(before, after):
    """The step from pose before to pose after (each with .camera,
    .location and .rotation, None without numbers), or None when either is
    missing or they are not the same camera's: a camera change is no motion
    of one camera."""
    if (before is None or after is None or before.camera is not after.camera
            or before.camera is None):
        return None
    p, q = before.rotation, after.rotation
    if p is None or q is None:
        return None
    dot = abs(p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3])
    return (math.dist(before.location, after.location),
            2.0 * math.acos(dot if dot < 1.0 else 1.0))


def around(steps):
    """The motion around a jump: the largest of the steps next to it, in
    each measure; a missing step (a camera change, the end of the scene)
    counts as none."""
    distance = angle = 0.0
    for other in steps:
        if other is not None:
            distance = max(distance, other[0])
            angle = max(angle, other[1])
    return (distance, angle)


def is_visible(jump):
    """True when a step is large enough to be a cut at all."""
    return jump[0] > LOCATION_FLOOR or jump[1] > ANGLE_FLOOR


def is_near(pose, other, motion):
    """True when pose is no farther from other than about the motion
    around a cut: a moment between the cut's two frames that already shows
    one of their pictures (a constant key, a key read from a file) is no
    in-between pose."""
    distance = step(pose, other)
    return distance is not None and (
        distance[0] <= max(LOCATION_FLOOR, NEAR_RATIO * motion[0])
        and distance[1] <= max(ANGLE_FLOOR, NEAR_RATIO * motion[1]))


def is_jump(jump, motion):
    """True when the step jump is far larger than the motion around it."""
    if jump is None:
        return False
    return (jump[0] > max(LOCATION_FLOOR, JUMP_RATIO * motion[0])
            or jump[1] > max(ANGLE_FLOOR, JUMP_RATIO * motion[1]))
