"""What the add-on needs to know of the game and the plug-in, named once.

Plain Python: the exporter, the importer, the arena guide and the tests read
these from here.
"""

import math
import struct

# The game's window, width to height, that the keys are made for unless told
# otherwise.
GAME_ASPECT_TEXT = "16:9"

# Frames per second the game renders unless told otherwise.
GAME_FPS = 60.0

# Game units per Blender metre: the plug-in's flycue_scale by default.
GAME_SCALE = 100.0

# The fields of view in radians the game can draw, both ends excluded.
FOV_RANGE = (0.0, math.pi)

# The ball's radius, and the cars' hitbox (an Octane's): its length, width and
# height, and where its centre lies from the car's origin along the car's own
# axes (forward, right, up); game units, as the host's simulated game has
# them (sdk/include/hostsim/SimulatedPlay.h, held to these by a test).
BALL_RADIUS = 92.75
CAR_HITBOX_SIZE = (118.0074, 84.1994, 36.1591)
CAR_HITBOX_OFFSET = (13.8757, 0.0, 20.755)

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
