"""Text from outside as a report shows it: nothing that ends its line or
that a terminal acts on, as the plug-in's console shows such text."""

import os
import unittest

from flycue.io.wording import shown_text


class ShownTextTest(unittest.TestCase):
    def test_what_is_escaped_and_what_stays(self):
        cases = [
            ("shot.json", "shot.json", "plain text as is"),
            ("a\nb", "a\\nb", "a line feed would end the line"),
            ("a\r\nb", "a\\r\\nb", "so would carriage return and line feed"),
            ("\t\b\f", "\\t\\b\\f", "the other short escapes"),
            ("a\0b", "a\\u0000b", "a NUL"),
            ("\x1b[2J", "\\u001b[2J", "an escape sequence a terminal would act on"),
            ("\x7f\x1f", "\\u007f\\u001f", "DEL and the last control character"),
            ("C:\\data\\flycue\\shot.json", "C:\\data\\flycue\\shot.json",
             "backslashes stay: a Windows path reads as typed"),
            ("a\x85b\x9b2J\xa0", "a\\u0085b\\u009b2J\xa0",
             "the C1 controls NEL and CSI; U+00A0 after them is no control"),
            ("a\u2028b\u2029c\u2027", "a\\u2028b\\u2029c\u2027",
             "the line and paragraph separators; their neighbour is plain"),
            ("café", "café", "characters beyond ASCII stay"),
            (os.fsdecode(b"shot-\xff.json"), "shot-\\xff.json",
             "a file name's byte that is not UTF-8"),
            ("\ud800x", "\\ud800x", "half of a surrogate pair, which a report cannot hold"),
        ]
        for text, shown, note in cases:
            with self.subTest(note):
                self.assertEqual(shown_text(text), shown)
                shown.encode("utf-8")


if __name__ == "__main__":
    unittest.main()
