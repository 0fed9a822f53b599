#!/usr/bin/env python3
"""Tests of how the README's cl command line is read, translated and expanded."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import readme_command_line as cl  # noqa: E402

README = """# tool

## Without CMake

1. Build:

   ```
   cl /O2 ^
      /Isource a.cpp
   ```

## Layout

```
cl /Od b.cpp
```
"""


def touch(root, path):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8"):
        pass


class ReadmeLineTest(unittest.TestCase):
    def test_the_sections_line_with_its_continuations(self):
        self.assertEqual(cl.readme_line(README), "cl /O2    /Isource a.cpp")

    def test_exactly_one_line_in_the_section(self):
        # (README text, what the row guards)
        cases = [
            (README.replace("## Without CMake", "## Elsewhere"), "no section"),
            (README.replace("   cl /O2 ^", "   cc /O2 ^"), "no cl block in the section"),
            (README.replace("## Layout", "```\ncl /O1 c.cpp\n```\n## Layout"), "two cl blocks"),
            (README.replace("/O2 ^", "/O2"), "a line that does not continue is two commands"),
        ]
        for text, note in cases:
            with self.subTest(note):
                with self.assertRaises(cl.LineError):
                    cl.readme_line(text)


class SplitWordsTest(unittest.TestCase):
    # (line, words cl receives, what the row guards)
    CASES = [
        ('cl /I"%X%\\include" a.cpp', ["cl", "/I%X%\\include", "a.cpp"],
         "quotes inside a word group and are dropped"),
        ('cl "a b.cpp"  c.cpp', ["cl", "a b.cpp", "c.cpp"], "a quoted blank, repeated blanks"),
        ('cl source\\*.cpp', ["cl", "source\\*.cpp"], "backslashes are literal"),
        ('cl /D"A=\\"x\\""', ["cl", '/DA="x"'], "a backslash before a quote escapes it"),
        ('cl "C:\\dir\\\\"', ["cl", "C:\\dir\\"], "two backslashes before a quote are one"),
        ('cl ""', ["cl", ""], "an empty quoted word is a word"),
    ]

    def test_words(self):
        for line, words, note in self.CASES:
            with self.subTest(note):
                self.assertEqual(cl.split_words(line), words)

    def test_what_cmd_would_read_is_refused(self):
        for line in ("cl a.cpp > log", "cl a.cpp & del x", 'cl "a.cpp'):
            with self.subTest(line):
                with self.assertRaises(cl.LineError):
                    cl.split_words(line)


class TranslateTest(unittest.TestCase):
    def test_each_flag_of_the_readme(self):
        words = ["cl", "/std:c++20", "/O2", "/MD", "/EHsc", "/fp:precise", "/utf-8",
                 "/Zc:__cplusplus", "/LD", "/DFMT_HEADER_ONLY=1", "/D", "B#2", "/Isource",
                 "/I", "FMT\\include", "-DC", "a.cpp", "b\\*.cpp", "/Fe:flycue.dll", "/link",
                 "x.lib"]
        result = cl.translate(words)
        self.assertEqual(result.options,
                         ["-std=c++20", "-O2", "-fexceptions", "-ffp-contract=off",
                          "-fno-fast-math", "-finput-charset=UTF-8", "-fexec-charset=UTF-8"])
        self.assertEqual(result.definitions, ["FMT_HEADER_ONLY=1", "B=2", "C"])
        self.assertEqual(result.include_dirs, ["source", "FMT\\include"])
        self.assertEqual(result.sources, ["a.cpp", "b\\*.cpp"])
        self.assertEqual(result.link_inputs, ["x.lib"])

    def test_a_flag_without_a_translation_is_refused(self):
        for flag in ("/W4", "/permissive-", "/std:c++latest", "/O2x", "/Zi", "/GL"):
            with self.subTest(flag):
                with self.assertRaisesRegex(cl.LineError, "has no translation"):
                    cl.translate(["cl", flag, "a.cpp"])

    def test_refusals(self):
        # (words, message, what the row guards)
        cases = [
            (["cl", "a.cpp", "/I"], "without a value", "a value flag at the end"),
            (["cl", "/O2"], "names no source file", "nothing to compile"),
            (["gcc", "a.cpp"], "not cl", "another compiler"),
        ]
        for words, message, note in cases:
            with self.subTest(note):
                with self.assertRaisesRegex(cl.LineError, message):
                    cl.translate(words)

    def test_variables_must_be_known(self):
        folders = {"%BAKKESMOD_SDK_DIR%": "/sdk"}
        cl.check_variables('cl /I"%bakkesmod_sdk_dir%\\include" a.cpp', folders)
        with self.assertRaisesRegex(cl.LineError, "%VCPKG_ROOT% is not a variable"):
            cl.check_variables("cl /I%VCPKG_ROOT%\\include a.cpp", folders)

    def test_folders_of_the_line(self):
        folders = {"FMT": "/libs/fmt", "%BAKKESMOD_SDK_DIR%": "/sdk"}
        # (spelled, path here, what the row guards)
        cases = [
            ("FMT\\include", "/libs/fmt/include", "a placeholder folder"),
            ("%BAKKESMOD_SDK_DIR%\\lib\\pluginsdk.lib", "/sdk/lib/pluginsdk.lib",
             "the SDK's variable"),
            ("source", "/repo/source", "a folder of the repository"),
            ("fmtx\\include", "/repo/fmtx/include", "only a whole first part is a placeholder"),
        ]
        for spelled, path, note in cases:
            with self.subTest(note):
                self.assertEqual(cl.folder_path(spelled, folders, "/repo"), path)


class ExpandSourcesTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = self.temp.name
        for path in ("source/a.cpp", "source/B.CPP", "source/c.h", "source/math/d.cpp",
                     "source/notes.txt", "other/e.cpp"):
            touch(self.root, path)
        os.makedirs(os.path.join(self.root, "source", "dir.cpp"))

    def tearDown(self):
        self.temp.cleanup()

    def test_expansion_as_cl_does(self):
        # (names, files expected, what the row guards)
        cases = [
            (["source\\*.cpp"], ["source/B.CPP", "source/a.cpp"],
             "that folder only, either case, no subfolder, no folder named like a file"),
            (["SOURCE\\MATH\\*.cpp"], ["source/math/d.cpp"], "folders found in either case"),
            (["source\\math\\*.cpp", "source/a.cpp", "source\\A.cpp"],
             ["source/math/d.cpp", "source/a.cpp"], "a name given twice is compiled once"),
            (["source\\?.cpp"], ["source/B.CPP", "source/a.cpp"], "? is one character"),
        ]
        for names, files, note in cases:
            with self.subTest(note):
                self.assertEqual(cl.expand_sources(names, self.root), files)

    def test_what_cl_would_not_compile(self):
        touch(self.root, "odd/x.cpp")
        touch(self.root, "odd/y.cppm")
        # (names, message, what the row guards)
        cases = [
            (["source\\*"], r"is not a C\+\+ source", "a header would go to the linker"),
            (["source\\*.cc"], "nothing matches", "a wildcard that matches nothing"),
            (["source\\missing.cpp"], "nothing matches", "a file that is not there"),
            (["nowhere\\*.cpp"], "no folder nowhere", "a folder that is not there"),
            (["*\\*.cpp"], "wildcards in the file name only", "a wildcard folder"),
            (["odd\\*.cpp"], "also matches y.cppm", "a short name's match"),
        ]
        for names, message, note in cases:
            with self.subTest(note):
                with self.assertRaisesRegex(cl.LineError, message):
                    cl.expand_sources(names, self.root)


if __name__ == "__main__":
    unittest.main()
