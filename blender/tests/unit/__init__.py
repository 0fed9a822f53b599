"""Unit tests of the add-on's plain modules, which import without Blender:

    python3 -m unittest discover -s blender/tests/unit -t blender/tests

The add-on's folder goes on the path first, as Blender puts its add-ons.
"""

import os
import sys

BLENDER = os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
CORPUS = os.path.join(os.path.dirname(BLENDER), "tests", "corpus")
sys.path.insert(0, BLENDER)
