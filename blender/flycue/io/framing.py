"""The field of view the game gets: Blender's camera frame fitted to the
game's window.

Blender fits its sensor to one side of the render frame and frames the rest
by the render's aspect (pixel aspect included). The game has one angle, the
horizontal one of its own window, whose aspect is not the render's: a
portrait render played in a landscape game window must give up either its
width or its height. The fit says which of Blender's angles the game keeps.
"""

import math

from .errors import FlycueError
from .game import GAME_ASPECT_TEXT

# Blender's horizontal angle, as the game's horizontal angle.
FIT_WIDTH = 'width'
# Blender's vertical angle, as the game's vertical angle at the game aspect.
FIT_HEIGHT = 'height'
# The game's frame just covers Blender's whole frame (the wider of the two),
# for a frame cut out of a capture of the game's window afterwards.
FIT_CROP = 'crop'
FITS = (FIT_WIDTH, FIT_HEIGHT, FIT_CROP)


def parse_aspect(text):
    """'16:9', '16/9' or '1.7778' as a width-to-height ratio."""
    value = None
    for separator in (":", "/"):
        if separator in text:
            width, _, height = text.partition(separator)
            try:
                value = float(width) / float(height)
            except (ValueError, ZeroDivisionError):
                value = None
            break
    else:
        try:
            value = float(text)
        except ValueError:
            value = None
    if value is None or not (value > 0 and math.isfinite(value)):
        raise FlycueError("game aspect must be WIDTH:HEIGHT or a positive "
                          "ratio, such as 16:9 or 1.7778, got '%s'" % text)
    return value


DEFAULT_GAME_ASPECT = parse_aspect(GAME_ASPECT_TEXT)


def frame_half_tangents(camera, render):
    """Tangents of half Blender's horizontal and vertical angles.

    With AUTO the sensor width covers whichever side of the final image is
    longer (so in a portrait frame it covers the height); with VERTICAL the
    sensor height covers the height. The lens value is used even when the
    user works in lens_unit FOV, because Blender stores that angle as a
    focal length and it only means an angle relative to sensor_fit.
    """
    width = render.resolution_x * render.pixel_aspect_x
    height = render.resolution_y * render.pixel_aspect_y
    if not (width > 0 and height > 0):
        raise FlycueError("render resolution %dx%d is empty"
                          % (render.resolution_x, render.resolution_y))
    fit = camera.sensor_fit
    if fit == 'AUTO':
        sensor = camera.sensor_width
        fit = 'HORIZONTAL' if width >= height else 'VERTICAL'
    elif fit == 'HORIZONTAL':
        sensor = camera.sensor_width
    else:
        sensor = camera.sensor_height
    # Tangent of half the angle across the fitted side of the frame.
    fitted = sensor / (2.0 * camera.lens)
    if fit == 'VERTICAL':
        return fitted * (width / height), fitted
    return fitted, fitted * (height / width)


def game_fov(camera, render, game_aspect, fit):
    """The game's horizontal field of view for Blender's frame, radians."""
    across, up = frame_half_tangents(camera, render)
    if fit == FIT_HEIGHT:
        across = up * game_aspect
    elif fit == FIT_CROP:
        across = max(across, up * game_aspect)
    elif fit != FIT_WIDTH:
        raise FlycueError("fit must be one of %s, got '%s'"
                          % (", ".join(FITS), fit))
    return 2.0 * math.atan(across)


def shift_degrees(camera, scene):
    """How far lens shift moves the centre of Blender's frame off the
    camera's axis, in degrees; 0 without shift.

    Taken from the frame Blender itself draws for the camera, so the
    convention shift is measured in does not have to be repeated here. The
    game always centres its view on the axis.
    """
    if camera.shift_x == 0.0 and camera.shift_y == 0.0:
        return 0.0
    corners = camera.view_frame(scene=scene)
    centre_x = sum(corner.x for corner in corners) / 4.0
    centre_y = sum(corner.y for corner in corners) / 4.0
    depth = abs(corners[0].z)
    return math.degrees(math.atan2(math.hypot(centre_x, centre_y), depth))
