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


    def test_a_capture_block_holds_the_sessions_capture(self):
        import json
        import tempfile
        written = {"format": "flycue capture", "version": 1, "replay": {"name": "R"},
                   "samples": 3, "time_range": [1.0, 1.2], "columns": ["time", "x"],
                   "tracks": [{"actor": "ball", "segments": [[[1.0, 5.0], [1.1, 6.0]],
                                                             [[1.2, 9.0]]]},
                              {"actor": "car", "player": "P", "team": 1,
                               "segments": [[[1.0, 2.0], [1.1, 3.0]]]}]}

        def shown(change):
            block = json.loads(json.dumps(written))
            block["tracks"] = [block["tracks"][1]]
            block["tracks"][0]["segments"] = [[[1.0, 2.0]]]
            change(block)
            return json.dumps(block)

        def rows(block, value):
            block["tracks"][0]["segments"] = value

        def team(block):
            block["tracks"][0]["team"] = 0

        # (the README's block, what the check says, what the row guards)
        cases = [
            (shown(lambda block: None), None, "a track's first rows"),
            (shown(lambda block: rows(block, [[[1.0, 2.0], [1.1, 3.0]]])), None, "all of them"),
            (shown(lambda block: rows(block, [[[1.0, 2.5]]])), "rows of P", "a row's value"),
            (shown(lambda block: rows(block, [[[1.1, 3.0]]])), "rows of P", "rows from the start"),
            (shown(team), "no track of P", "the player's team"),
            (shown(lambda block: block.update(columns=["time", "y"])), "its columns",
             "the columns"),
            (shown(lambda block: block.update(time_range=[1.1, 1.2])), "its first time",
             "the first sample's time"),
        ]
        with tempfile.TemporaryDirectory() as work:
            self.assertIn("no command wrote", readme.capture_rows_problem(work, shown(id)))
            os.makedirs(os.path.join(work, "DIR", "flycue"))
            with open(os.path.join(work, readme.CAPTURE_FILE), "w", encoding="utf-8") as stream:
                json.dump(written, stream)
            for block, said, note in cases:
                with self.subTest(note):
                    problem = readme.capture_rows_problem(work, block)
                    if said is None:
                        self.assertIsNone(problem)
                    else:
                        self.assertIn(said, problem or "")

    def test_links_and_anchors_resolve(self):
        import tempfile
        page = "# A page\n\n## Its `first` part: here\n\n## Again\n\n## Again\n\n```sh\n# not a heading\n```\n"
        # (a link in README.md, what the check says, what the row guards)
        cases = [
            ("[a](docs/page.md)", None, "a file that is there"),
            ("[a](docs/page.md#its-first-part-here)", None, "a heading's anchor, punctuation dropped"),
            ("[a](docs/page.md#again-1)", None, "a repeated heading, numbered"),
            ("[a](#tool)", None, "an anchor of the file itself"),
            ("[a](https://example.com/x.md)", None, "an address is not the check's"),
            ("`[a](nowhere.md)`", None, "code is not a link"),
            ("[a](docs/gone.md)", "no such file", "a file that is not there"),
            ("[a](docs/page.md#not-a-heading)", "no such heading", "a heading in a code block"),
            ("[a](docs/page.md#again-2)", "no such heading", "no third Again"),
            ("[a](#elsewhere)", "no such heading", "an anchor the file lacks"),
        ]
        with tempfile.TemporaryDirectory() as source:
            os.makedirs(os.path.join(source, "docs"))
            with open(os.path.join(source, "docs", "page.md"), "w", encoding="utf-8") as stream:
                stream.write(page)
            for link, said, note in cases:
                with self.subTest(note):
                    with open(os.path.join(source, "README.md"), "w", encoding="utf-8") as stream:
                        stream.write("# tool\n\nSee " + link + ".\n")
                    problems = readme.link_problems(source, ["README.md"])
                    if said is None:
                        self.assertEqual(problems, [])
                    else:
                        self.assertEqual(len(problems), 1)
                        self.assertIn(said, problems[0])

    def test_the_readme_is_its_documents_in_order(self):
        source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        text = readme.readme_text(source)
        starts = [text.index(open(os.path.join(source, name), encoding="utf-8").read())
                  for name in readme.DOCUMENTS]
        self.assertEqual(starts, sorted(starts))
        self.assertEqual(readme.link_problems(source, readme.LINKED), [])


if __name__ == "__main__":
    unittest.main()
