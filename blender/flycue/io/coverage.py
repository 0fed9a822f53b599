"""How much of Blender's render frame the game's window shows, by fit.

Blender's frame has the render's shape (resolution and pixel aspect); the
game's window has its own. At the Width fit a frame narrower than the window
(a portrait frame in a 16:9 game) loses its top and bottom, at the Height fit
a wider one loses its sides; the Crop fit always keeps the whole frame.
"""

from .framing import FIT_CROP, FIT_HEIGHT, FIT_WIDTH

# Shares this close to whole are rounding, not a picture cut off.
_WHOLE = 0.995


def render_aspect(render):
    """Width to height of Blender's frame, pixel aspect included."""
    return ((render.resolution_x * render.pixel_aspect_x)
            / (render.resolution_y * render.pixel_aspect_y))


def shown_shares(render, game_aspect, fit):
    """(share of the frame's width, share of its height) the game's window
    shows, each at most 1, measured on the image plane."""
    aspect = render_aspect(render)
    if fit == FIT_WIDTH:
        return 1.0, min(1.0, aspect / game_aspect)
    if fit == FIT_HEIGHT:
        return min(1.0, game_aspect / aspect), 1.0
    return 1.0, 1.0


def aspect_text(aspect):
    """'16:9' for 1.7778, the smallest whole ratio that gives the aspect;
    '2.3457:1' when none with a height up to 32 does."""
    for height in range(1, 33):
        width = round(aspect * height)
        if width and abs(width / height - aspect) < 1e-6 * aspect:
            return "%d:%d" % (width, height)
    return "%.5g:1" % aspect


def coverage_warning(render, game_aspect, fit):
    """A sentence when the game's window cuts off part of Blender's frame,
    else None."""
    across, up = shown_shares(render, game_aspect, fit)
    if across >= _WHOLE and up >= _WHOLE:
        return None
    side, share = ("height", up) if up < across else ("width", across)
    other = FIT_HEIGHT if fit == FIT_WIDTH else FIT_WIDTH
    pixels = ""
    if (render.pixel_aspect_x, render.pixel_aspect_y) != (1.0, 1.0):
        pixels = " at pixel aspect %g:%g" % (render.pixel_aspect_x,
                                              render.pixel_aspect_y)
    return ("Blender's frame (%dx%d%s, %.3g:1) is %s than the %s game "
            "window: at the %s fit the game shows the middle %.1f%% of its "
            "%s; the %s or the %s fit keeps the whole frame"
            % (render.resolution_x, render.resolution_y, pixels,
               render_aspect(render),
               "narrower" if side == "height" else "wider",
               aspect_text(game_aspect), fit.capitalize(), 100.0 * share, side,
               other.capitalize(), FIT_CROP.capitalize()))
