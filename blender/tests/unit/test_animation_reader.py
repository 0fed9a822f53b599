"""The add-on's reading of an animation file, as the plug-in reads it: what
it says about a malformed key, which files it refuses to open, and the
order in which the plug-in shows the keys."""

import os
import shutil
import tempfile
import unittest

from flycue.io.animation_reader import (LOADED, MALFORMED, UNPARSABLE, Key,
                                     FileRefused, quoted, read_animation,
                                     read_file, shown_keys)
from flycue.io.game import float32_from_bits

GOOD = '"time": 0, "location": [0, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1'


def key_text(**members):
    """A key with GOOD's members, some replaced (None drops one)."""
    parts = dict(item.split(": ", 1) for item in
                 GOOD.replace(", \"", "|\"").split("|"))
    for name, text in members.items():
        if text is None:
            parts.pop('"%s"' % name)
        else:
            parts['"%s"' % name] = text
    return "{" + ", ".join("%s: %s" % item for item in parts.items()) + "}"


class ReadAnimationTest(unittest.TestCase):
    def test_what_is_wrong_with_a_key(self):
        for members, problem in (
                ({"time": None}, '"time" is missing'),
                ({"time": '"0"'}, '"time" is the text "0", not a number'),
                ({"time": "null"}, '"time" is null, not a number'),
                ({"time": "[0]"}, '"time" is a list of 1 value, not a number'),
                ({"location": None}, '"location" is missing'),
                ({"location": "null"}, '"location" is null'),
                ({"location": '{"x": 0}'},
                 '"location" is an object, not a list of 3 numbers'),
                ({"location": "[0, 0]"}, '"location[2]" is missing'),
                ({"location": "[0, null, 0]"},
                 '"location[1]" is null, not a number'),
                ({"rotation": "[1, 0, 0, []]"},
                 '"rotation[3]" is an empty list, not a number'),
                ({"fov": None}, '"fov" is missing'),
                ({"fov": '"' + "w" * 50 + '"'},
                 '"fov" is the text "%s" (and 10 more characters), not a '
                 'number' % ("w" * 40))):
            text = "[%s, %s]" % (key_text(), key_text(**members))
            with self.subTest(members=members):
                reading = read_animation(text.encode())
                self.assertEqual(reading.outcome, MALFORMED)
                self.assertEqual((reading.key, reading.key_label,
                                  reading.problem), ("1", "key 1", problem))
                self.assertEqual(len(reading.keys), 1)

    def test_keys_that_are_no_objects(self):
        for text, key, label, problem in (
                (b"3", "0", "key 0", "it is a number, not an object"),
                (b"[null]", "0", "key 0", 'it is null, a key without "time"'),
                (b'["k"]', "0", "key 0", 'it is the text "k", not an object'),
                (b'{"b": true, "a\\n": []}', "a\n", 'key "a\\u000a"',
                 "it is an empty list, not an object")):
            with self.subTest(text=text):
                reading = read_animation(text)
                self.assertEqual((reading.outcome, reading.key,
                                  reading.key_label, reading.problem),
                                 (MALFORMED, key, label, problem))

    def test_numbers_as_32_bit_floats(self):
        text = ('[{"time": true, "location": [1e39, -1e39, 16777217], '
                '"rotation": [0.1, false, 1e-46, -0.0], "fov": 1e-38}]')
        reading = read_animation(text.encode())
        self.assertEqual(reading.outcome, LOADED)
        key = reading.keys[0]
        self.assertEqual(key.time, 1.0)
        self.assertEqual(key.location, (float("inf"), float("-inf"),
                                        16777216.0))
        self.assertEqual(key.rotation[:3], (0.10000000149011612, 0.0, 0.0))
        self.assertEqual(str(key.rotation[3]), "-0.0")
        # Below the normal floats: the nearest of the subnormal ones.
        self.assertEqual(key.fov, float32_from_bits(0x006CE3EE))

    def test_unparsable_says_where(self):
        reading = read_animation(b"[\n" + key_text().encode() + b",\n]")
        self.assertEqual((reading.outcome, reading.problem),
                         (UNPARSABLE, "Expecting value: line 3 column 1 "
                                      "(char 74)"))


class QuotedTest(unittest.TestCase):
    def test_escapes_and_cuts(self):
        self.assertEqual(quoted('a"b\\c'), '"a\\"b\\\\c"')
        self.assertEqual(quoted("\x1b[31m\x85\u2028"),
                         '"\\u001b[31m\\u0085\\u2028"')
        self.assertEqual(quoted("é" * 41), '"%s" (and 1 more characters)'
                         % ("é" * 40))


class ReadFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="flycue-reader-")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_a_regular_file(self):
        path = os.path.join(self.folder, "shot.json")
        with open(path, "wb") as stream:
            stream.write(b"[]\0")
        self.assertEqual(read_file(path), b"[]\0")

    def refusal(self, path):
        with self.assertRaises(FileRefused) as caught:
            read_file(path)
        return str(caught.exception)

    def test_devices_and_pipes_are_never_opened(self):
        # Opening the FIFO for reading would wait for a writer for ever.
        fifo = os.path.join(self.folder, "pipe.json")
        os.mkfifo(fifo)
        for path in (fifo, "/dev/zero", "/dev/null"):
            with self.subTest(path=path):
                self.assertEqual(self.refusal(path),
                                 "'%s' is a device, a pipe or a socket, not a "
                                 "file; the game refuses to open one too"
                                 % path)

    def test_folders_and_missing_files(self):
        self.assertEqual(self.refusal(self.folder),
                         "'%s' is a folder, not a file" % self.folder)
        missing = os.path.join(self.folder, "none.json")
        self.assertEqual(self.refusal(missing), "cannot read '%s': No such "
                         "file or directory" % missing)

    @unittest.skipIf(os.geteuid() == 0, "root reads any file")
    def test_a_file_without_access(self):
        path = os.path.join(self.folder, "private.json")
        with open(path, "wb"):
            pass
        os.chmod(path, 0)
        self.assertEqual(self.refusal(path),
                         "cannot open '%s': Permission denied" % path)


class ShownKeysTest(unittest.TestCase):
    def test_in_time_order_without_the_keys_never_shown(self):
        times = [2.0, 0.0, 1.0, 0.0, -0.0, 2.0, -1.0]
        keys = [Key(t, (i, 0, 0), (1, 0, 0, 0), 1.0)
                for i, t in enumerate(times)]
        shown, hidden = shown_keys(keys)
        self.assertEqual([index for index, _ in shown], [6, 1, 2, 0])
        self.assertEqual(hidden, [3, 4, 5])
        self.assertEqual(shown[1][1], keys[1])


if __name__ == "__main__":
    unittest.main()
