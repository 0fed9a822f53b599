"""The animation corpus (tests/corpus/animation) through the add-on's
reader: every file's verdict, malformed key and keys as its manifest gives
them. The module's loader is held to the same manifest
(tests/AnimationCorpusTest.cpp), so the two read every file alike."""

import json
import math
import os
import unittest

from flycue.io.animation_reader import read_animation, read_file
from flycue.io.game import float32_bits, to_float32

from . import CORPUS

FOLDER = os.path.join(CORPUS, "animation")


def manifest():
    with open(os.path.join(FOLDER, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)["files"]


def manifest_float(value):
    if isinstance(value, str):
        return -math.inf if value == "-inf" else math.inf
    return to_float32(float(value))


def key_bits(numbers):
    return [float32_bits(to_float32(n)) for n in numbers]


class AnimationCorpusTest(unittest.TestCase):
    def test_every_file_reads_as_its_manifest_says(self):
        entries = manifest()
        self.assertTrue(entries)
        for entry in entries:
            with self.subTest(file=entry["file"], about=entry["about"]):
                reading = read_animation(read_file(
                    os.path.join(FOLDER, entry["file"])))
                self.assertEqual(reading.outcome, entry["verdict"],
                                 reading.problem)
                self.assertEqual(reading.key, entry.get("key"))
                if "keys" not in entry:
                    continue
                got = [key_bits((k.time,) + k.location + k.rotation
                                + (k.fov,)) for k in reading.keys]
                expected = [key_bits(manifest_float(n) for n in numbers)
                            for numbers in entry["keys"]]
                self.assertEqual(got, expected)

    def test_the_manifest_names_every_file(self):
        named = [entry["file"] for entry in manifest()]
        self.assertEqual(len(named), len(set(named)))
        self.assertEqual(sorted(named), sorted(
            name for name in os.listdir(FOLDER) if name != "manifest.json"))


if __name__ == "__main__":
    unittest.main()
