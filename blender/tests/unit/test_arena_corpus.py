"""The arena corpus (tests/corpus/arena) through the add-on's reader of the
arena description: every file's verdict, the host's reason and the geometry
as its manifest gives them. The host's reader is held to the same manifest
(tests/ArenaCorpusTest.cpp), so the arena guide is built only from
descriptions the host draws, vertex for vertex."""

import json
import math
import os
import unittest

from flycue.io.arena_description import ArenaError, edges, parse_arena

from . import CORPUS

FOLDER = os.path.join(CORPUS, "arena")


def manifest():
    with open(os.path.join(FOLDER, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)["files"]


def signed(point):
    """A point with negative zero told from zero."""
    return [(c, math.copysign(1.0, c)) for c in point]


class ArenaCorpusTest(unittest.TestCase):
    def test_every_description_reads_as_its_manifest_says(self):
        entries = manifest()
        self.assertTrue(entries)
        for entry in entries:
            with self.subTest(file=entry["file"], about=entry["about"]):
                with open(os.path.join(FOLDER, entry["file"]), "rb") as f:
                    data = f.read()
                try:
                    vertices, lines = parse_arena(data)
                except ArenaError as error:
                    self.assertEqual(entry["verdict"], "refused")
                    self.assertEqual(str(error), entry["reason"])
                    continue
                self.assertEqual(entry["verdict"], "reads")
                pairs = [list(pair) for pair in edges(lines)]
                if "vertex_count" in entry:
                    self.assertEqual((len(vertices), len(pairs)),
                                     (entry["vertex_count"],
                                      entry["edge_count"]))
                    continue
                self.assertEqual([signed(p) for p in vertices],
                                 [signed(map(float, p))
                                  for p in entry["vertices"]])
                self.assertEqual(pairs, entry["edges"])

    def test_the_manifest_names_every_file(self):
        named = [entry["file"] for entry in manifest()]
        self.assertEqual(len(named), len(set(named)))
        in_folder = [name for name in named if "/" not in name]
        self.assertEqual(sorted(in_folder), sorted(
            name for name in os.listdir(FOLDER) if name != "manifest.json"))


if __name__ == "__main__":
    unittest.main()
