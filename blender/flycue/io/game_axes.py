"""Where a thing of the game lies in Blender: the one mapping between the
game's axes and the add-on's.

The exporter's shots play with Blender (x, y, z) metres at game
(-s x, s y, s z), s being the plug-in's flycue_scale: the game's axes are
left-handed, so Blender's X is mirrored. Everything the add-on brings from
the game into Blender goes the other way through here: the arena guide's
vertices, the captured ball and cars. Plain Python.
"""

import math

from .game import ROTATOR_TURN


def game_to_blender(point, scale):
    """Where a game point lies in Blender: X mirrored, divided by the scale."""
    x, y, z = point
    return (-x / scale, y / scale, z / scale)


def rotator_quaternion(pitch, yaw, roll):
    """The game's orientation of a rotator as a quaternion (w, x, y, z) in
    the game's axes: yaw about +Z, then pitch raising +X toward +Z, then roll
    lowering +Y toward -Z, the formula the plug-in turns rotators with."""
    half = math.pi / ROTATOR_TURN
    sp, cp = math.sin(pitch * half), math.cos(pitch * half)
    sy, cy = math.sin(yaw * half), math.cos(yaw * half)
    sr, cr = math.sin(roll * half), math.cos(roll * half)
    return (cr * cp * cy + sr * sp * sy,
            cr * sp * sy - sr * cp * cy,
            -cr * sp * cy - sr * cp * sy,
            cr * cp * sy - sr * sp * cy)


def actor_quaternion(pitch, yaw, roll):
    """The Blender rotation (w, x, y, z) of an actor the game turns so, for
    an object whose local +X is the actor's forward and +Z its up.

    Mirroring X turns the game's rotation R into M R M (negating its
    quaternion's y and z); the actor's own right-hand side, mirrored with
    it, becomes its left, Blender's local +Y: a half turn about Z between
    the two mirrors keeps the object's axes right-handed."""
    w, x, y, z = rotator_quaternion(pitch, yaw, roll)
    # (w, x, -y, -z) times the half turn (0, 0, 0, 1).
    return (z, -y, -x, w)


def rotate(quaternion, vector):
    """The vector turned by the unit quaternion (w, x, y, z)."""
    w, x, y, z = quaternion
    vx, vy, vz = vector
    # t = 2 (q.xyz x v); v + w t + q.xyz x t
    tx = 2.0 * (y * vz - z * vy)
    ty = 2.0 * (z * vx - x * vz)
    tz = 2.0 * (x * vy - y * vx)
    return (vx + w * tx + (y * tz - z * ty),
            vy + w * ty + (z * tx - x * tz),
            vz + w * tz + (x * ty - y * tx))
