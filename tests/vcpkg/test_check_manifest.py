#!/usr/bin/env python3
"""Tests of the vcpkg manifest check: what vcpkg's schema refuses, and pins that the tests do
not cover."""

import copy
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_manifest  # noqa: E402

BASELINE = "a3476c776ee5604e46bc6f71845a5e35026e1865"
RANGES = {"fmt": "9.1...<13", "nlohmann-json": "3.11...<3.12"}
GOOD = {
    "dependencies": ["fmt", "nlohmann-json"],
    "builtin-baseline": BASELINE,
    "overrides": [{"name": "fmt", "version": "12.0.0"},
                  {"name": "nlohmann-json", "version": "3.11.3"}],
}


def changed(change):
    manifest = copy.deepcopy(GOOD)
    change(manifest)
    return manifest


class SchemaTest(unittest.TestCase):
    """Against vcpkg's own schema, in the dependencies folder."""

    def setUp(self):
        self.schema_dir = os.path.join(check_manifest.deps_folder(), "vcpkg-schema")
        if not os.path.isdir(self.schema_dir):
            self.skipTest(f"{self.schema_dir} is missing (FLYCUE_DEPS_DIR)")

    def test_the_projects_manifest_follows_the_schema(self):
        path = os.path.join(check_manifest.REPOSITORY, "vcpkg.json")
        with open(path, encoding="utf-8") as text:
            self.assertEqual(check_manifest.schema_problems(json.load(text), self.schema_dir), [])

    # (change, start of the one problem expected, what the row guards)
    CASES = [
        (lambda m: m["overrides"][0].update({"port": 1}), "overrides/0: ",
         "a key an override cannot have (its definition is in the second schema file)"),
        (lambda m: m["dependencies"].append("Not_A_Port"), "dependencies/2: ",
         "a port name vcpkg refuses"),
        (lambda m: m.update({"builtin-baseline": 5}), "builtin-baseline: 5 is not of type",
         "a baseline that is not text"),
        (lambda m: m.update({"dependency": []}), "(top): ", "a misspelt top-level key"),
    ]

    def test_what_the_schema_refuses(self):
        for change, start, note in self.CASES:
            with self.subTest(note):
                problems = check_manifest.schema_problems(changed(change), self.schema_dir)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(start), problems)


class PinTest(unittest.TestCase):
    """Against a dependencies folder made up for the test."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.deps = self.temp.name
        with open(os.path.join(self.deps, "ORIGIN.md"), "w", encoding="utf-8") as out:
            out.write(f"| vcpkg commit | fmt |\n|---|---|\n| {BASELINE} | 12.0.0 |\n")
        for folder in ("fmt-12.0.0/include/fmt", "fmt-13.0.0/include/fmt",
                       "nlohmann-json-3.11.3/single_include/nlohmann"):
            os.makedirs(os.path.join(self.deps, folder))

    def tearDown(self):
        self.temp.cleanup()

    def test_the_good_manifest_passes(self):
        self.assertEqual(check_manifest.pin_problems(GOOD, self.deps, RANGES), [])

    # (change, the one problem expected, what the row guards)
    CASES = [
        (lambda m: m.update({"builtin-baseline": "0" * 40}),
         f"builtin-baseline '{'0' * 40}' is not one of the vcpkg commits", "an unknown baseline"),
        (lambda m: m["overrides"][0].update({"version": "11.0.2"}),
         "overrides: fmt 11.0.2 is not tested", "a release the tests do not compile against"),
        (lambda m: m["overrides"][0].update({"version": "13.0.0"}),
         "overrides: fmt 13.0.0 is outside what the build takes (9.1...<13)",
         "a tested release find_package refuses"),
        (lambda m: m["overrides"].pop(1), "dependencies: nlohmann-json has no override",
         "a dependency left to the baseline"),
        (lambda m: m["overrides"].append({"name": "zlib", "version": "1.3"}),
         "overrides: zlib is not a dependency", "a pin of nothing used"),
        (lambda m: m["overrides"].append({"name": "fmt", "version": "12.0.0"}),
         "overrides: fmt is pinned twice", "two pins of one port"),
        (lambda m: m["dependencies"].append({"name": "zlib"}),
         "dependencies: zlib has no override", "a dependency as an object"),
    ]

    def test_pins_the_tests_do_not_cover(self):
        for change, start, note in self.CASES:
            with self.subTest(note):
                problems = check_manifest.pin_problems(changed(change), self.deps, RANGES)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(start), problems)

    def test_override_port_version_suffix(self):
        manifest = changed(lambda m: m["overrides"][0].update({"version": "12.0.0#1"}))
        self.assertEqual(check_manifest.pin_problems(manifest, self.deps, RANGES), [])


if __name__ == "__main__":
    unittest.main()
