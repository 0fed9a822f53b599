"""The lines a user types in the game's console to play an export on the
captured replay: load it, place it at the capture's scale, start it on the
replay's moment of the export's first frame, and activate it. Plain Python.
"""

from .numbers import format_float32


def console_lines(file_name, scale, start_time):
    """The four lines, in the order they are typed."""
    return ["flycue_load %s" % file_name, "flycue_scale %s" % format_float32(scale),
            "flycue_start_time %s" % format_float32(start_time), "flycue_activate"]
