#!/usr/bin/env python3
"""Tests of how check_readme_commands.py reads the README's blocks."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_readme_commands as readme  # noqa: E402

TEXT = """# tool

```sh
one --flag   # a comment
two a \\
  b
```

```sh
$ three
out 1
out 2
$ four
```

1. A step:

   ```bat
   cl /O2 ^
      a.cpp
   cmake --preset msvc
   ```

```json
[]
```
"""


class ReadmeBlocksTest(unittest.TestCase):
    def test_blocks_indented_ones_too(self):
        self.assertEqual([kind for kind, _ in readme.blocks_of(TEXT)], ["sh", "sh", "bat", "json"])

    def test_commands_with_continuations_and_outputs(self):
        self.assertEqual(readme.commands_of(readme.blocks_of(TEXT)), [
            ("one --flag   # a comment", None),
            ("two a    b", None),
            ("three", "out 1\nout 2\n"),
            ("four", "\n"),
        ])

    def test_windows_commands_joined_at_carets(self):
        body = readme.blocks_of(TEXT)[2][1]
        self.assertEqual(readme.windows_commands(body), ["cl /O2    a.cpp",
                                                         "cmake --preset msvc"])

    def test_commands_run_elsewhere_are_named(self):
        # (command, run elsewhere, what the row guards)
        cases = [
            ("scripts/test   # every test", True, "a comment after the command"),
            ("cl /O2 a.cpp", True, "a name ending in a space names a command's start"),
            ("cmake --preset msvc", True, "a whole command"),
            ("cmake --preset msvc-other", False, "only the whole command"),
            ("scripts/testing", False, "no prefix of a whole command"),
        ]
        for command, named, note in cases:
            with self.subTest(note):
                self.assertEqual(readme.elsewhere(command) is not None, named)

    def test_a_capture_block_is_read_by_the_add_ons_reader(self):
        source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        capture = ('{"format": "flycue capture", "version": 1, "tracks": [{"actor": "ball", '
                   '"segments": [[[1.0, 0, 0, 92.75, 0, 0, 0]]]}]}')
        self.assertTrue(readme.is_capture(capture))
        self.assertFalse(readme.is_capture('[{"time": 0}]'))
        self.assertIsNone(readme.capture_problem(source, capture))
        self.assertIn("segment 0, row 0 is not a row of 7 numbers",
                      readme.capture_problem(source, capture.replace("92.75, ", "")))

    def test_a_probe_block_is_the_probe_files_start_but_for_its_steady_clock(self):
        import tempfile
        header = "steady_s,replay_time,camera_state"
        written = header + "\n0.000447,0.0,Fly\n0.000698,0.033333335,Fly\n0.000796,0.05,Fly\n"
        # (the README's block, what the check says, what the row guards)
        cases = [
            (header + "\n0.000447,0.0,Fly\n0.000698,0.033333335,Fly\n", None,
             "the file's first lines"),
            (header + "\n0.1,0.0,Fly\n0.2,0.033333335,Fly\n", None,
             "another run's steady clock"),
            (header + "\n0.1,0.0,Fly\n0.2,0.04,Fly\n", "line 3 is not the file's",
             "any other column as the file has it"),
            (header + "\n0.2,0.0,Fly\n0.1,0.033333335,Fly\n", "the steady clock goes back",
             "a steady clock never goes back"),
            (header + "\nsoon,0.0,Fly\n", "its steady_s is no number", "nor is it text"),
            ("time,replay_time,camera_state\n", "the header is not the file's", "the header"),
            (written + "0.9,0.06666667,Fly\n", "more lines than the file has",
             "no line the file has not"),
        ]
        with tempfile.TemporaryDirectory() as work:
            self.assertIn("no command wrote", readme.probe_problem(work, header + "\n"))
            os.makedirs(os.path.join(work, "DIR", "flycue"))
            with open(os.path.join(work, readme.PROBE_FILE), "w", encoding="utf-8") as stream:
                stream.write(written)
            for block, said, note in cases:
                with self.subTest(note):
                    problem = readme.probe_problem(work, block)
                    if said is None:
                        self.assertIsNone(problem)
                    else:
                        self.assertIn(said, problem or "")


if __name__ == "__main__":
    unittest.main()
