"""The values the add-on shares with the plug-in, the host program and the
checker: shared_values.json beside this file, which the C++ code takes as
source/SharedValues.h (tools/shared_values_header.py writes it from the same
file). game.py and capture_file.py name them. Plain Python.

    {"plugin": {"scale": ...},
     "game": {"render_fps": ..., "record_fps": ..., "aspect": [w, h],
              "ball_radius": ..., "car_hitbox_size": [...],
              "car_hitbox_offset": [...]},
     "capture": {"format": ..., "version": ..., "columns": [...]}}
"""

import json
import os

VALUES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "shared_values.json")

with open(VALUES_FILE, encoding="utf-8") as _stream:
    VALUES = json.load(_stream)
