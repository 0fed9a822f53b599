"""What the add-on needs to know of the game and the plug-in, named once.

Plain Python: the exporter, the importer, the arena guide and the tests read
these from here. The values the plug-in and the host program share with the
add-on come from shared_values.json (shared_values.py).
"""

import math
import struct

from .shared_values import VALUES

_GAME = VALUES["game"]

# The game's window, width to height, that the keys are made for unless told
# otherwise.
GAME_ASPECT_TEXT = "%d:%d" % tuple(_GAME["aspect"])

# Frames per second the game renders unless told otherwise.
GAME_FPS = float(_GAME["render_fps"])

# The replay's ticks per second (its record rate) when it does not say.
RECORD_FPS = float(_GAME["record_fps"])

# Game units per Blender metre: the plug-in's flycue_scale by default.
GAME_SCALE = float(VALUES["plugin"]["scale"])

# The fields of view in radians the game can draw, both ends excluded.
FOV_RANGE = (0.0, math.pi)

# The ball's radius, and the cars' hitbox (an Octane's): its length, width and
# height, and where its centre lies from the car's origin along the car's own
# axes (forward, right, up); game units, as the host's simulated game has
# them.
BALL_RADIUS = float(_GAME["ball_radius"])
CAR_HITBOX_SIZE = tuple(float(size) for size in _GAME["car_hitbox_size"])
CAR_HITBOX_OFFSET = tuple(float(offset) for offset in _GAME["car_hitbox_offset"])

# Rotator units to the full turn.
ROTATOR_TURN = 65536


def to_float32(value):
    """value rounded to the nearest 32-bit float, the type the game keeps its
    numbers in; infinite beyond the largest one, as a C cast and strtof give."""
    try:
        return struct.unpack("<f", struct.pack("<f", value))[0]
    except OverflowError:
        return math.copysign(math.inf, value)


def int_to_float32(value):
    """An integer rounded once to the nearest 32-bit float (ties to even), as
    the plug-in converts the integers it reads; float(value) would round
    twice for integers beyond 2**53."""
    if abs(value) <= 2 ** 53:
        return to_float32(float(value))
    magnitude = abs(value)
    drop = magnitude.bit_length() - 24
    kept, rest = divmod(magnitude, 1 << drop)
    half = 1 << (drop - 1)
    if rest > half or (rest == half and kept % 2 == 1):
        kept += 1
    # At most 25 significant bits: exact as a double.
    return to_float32(math.copysign(float(kept << drop), value))


def float32_bits(value):
    """The bit pattern of a 32-bit float, as an unsigned integer."""
    return struct.unpack("<I", struct.pack("<f", value))[0]


def float32_from_bits(bits):
    """The 32-bit float of a bit pattern."""
    return struct.unpack("<f", struct.pack("<I", bits))[0]
