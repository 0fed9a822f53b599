"""JSON text read as the plug-in's JSON library reads it, and the reader
without recursion giving json's own values and errors."""

import json
import os
import unittest

from flycue.io.json_text import JsonTextError, decode, decode_without_recursion

from . import CORPUS


def refuse_constant(name):
    raise ValueError(name)


def read(data):
    return decode(data)


# Texts and what json.loads makes of them: the same value, or an error.
TEXTS = [
    "[]", "{}", "null", " 12 ", "-0", "-0.5e-3", '"a\\u00e9\\n"',
    '[1, [2, [3, {"a": [4, {}]}]], [], {"b": null, "b": true}]',
    '{"x": {"y": {"z": [false]}}}', '\t[ 1 ,\r\n 2 ]\n',
    '"\\ud83d\\ude00"',
    # Errors, each where json puts it.
    "", " ", "[", "[1,]", "[1 2]", '{"a" 1}', '{"a": 1,}', "{1: 2}",
    "[01]", "[1.]", "[-]", "[.5]", "tru", "nul", "[] []", '"\\x"',
    '"a\nb"', "[1e]", "{", '{"a"', '{"a":', "]", "[1,,2]",
]


class DecodeTest(unittest.TestCase):
    def test_a_nul_byte_ends_the_text(self):
        self.assertEqual(read(b"[1, 2]\0 anything \xff"), [1, 2])
        self.assertEqual(read(b"12\0 3"), 12)
        with self.assertRaises(JsonTextError):
            read(b"[1, 2\0]")  # the text ends before the list does
        with self.assertRaises(JsonTextError):
            read(b'["a\0b"]')
        with self.assertRaises(JsonTextError):
            read(b"\0[]")

    def test_one_byte_order_mark(self):
        self.assertEqual(read(b"\xef\xbb\xbf[3]"), [3])
        for data in (b"\xef\xbb\xbf\xef\xbb\xbf[3]", b"\xef\xbb[3]",
                     b"[3]\xef\xbb\xbf"):
            with self.subTest(data=data):
                with self.assertRaises(JsonTextError):
                    read(data)

    def test_text_that_is_not_utf8(self):
        for data in (b'["\xc3("]', b'["\xed\xa0\x80"]', b'["\xc0\xaf"]',
                     b'["\xf4\x90\x80\x80"]', b"[1]\xff"):
            with self.subTest(data=data):
                with self.assertRaises(JsonTextError) as caught:
                    read(data)
                self.assertIn("is not UTF-8", str(caught.exception))

    def test_half_a_surrogate_pair(self):
        self.assertEqual(read(b'["\\ud83d\\ude00"]'), ["\U0001f600"])
        for data in (b'["\\ud800"]', b'["\\udc00"]', b'["\\ud800\\u0041"]',
                     b'{"\\uDBFF": 1}', b'[{"a": ["x", "\\udfff"]}]',
                     b'["\\ud800\\ud800"]'):
            with self.subTest(data=data):
                with self.assertRaises(JsonTextError) as caught:
                    read(data)
                self.assertIn("half of a surrogate pair", str(caught.exception))
        # An escaped backslash before "ud800" is no escape of a surrogate.
        self.assertEqual(read(b'["\\\\ud800"]'), ["\\ud800"])

    def test_no_nan_or_infinity(self):
        for text in (b"NaN", b"[Infinity]", b"[-Infinity]"):
            with self.subTest(text=text):
                with self.assertRaises(JsonTextError):
                    read(text)

    def test_numbers_beyond_a_double_anywhere(self):
        for text in (b"[1e400]", b'{"a": [0, {"b": -1.8e308}]}',
                     b"[1.7976931348623159e308]", b"[1" + b"0" * 400 + b"]",
                     b"[-1" + b"0" * 310 + b"]", b"[1" + b"0" * 250 + b"e99]",
                     b"[" + b"1" * 5000 + b"]"):
            with self.subTest(text=text[:30]):
                with self.assertRaises(JsonTextError):
                    read(text)
        # Below a double's largest, however long; e-400 is 0.
        self.assertEqual(read(b"[1" + b"0" * 300 + b"]"), [10 ** 300])
        self.assertEqual(read(b"[1.7976931348623157e308, 1e-400]"),
                         [1.7976931348623157e308, 0.0])

    def test_any_depth(self):
        deep = b"[" * 100000 + b"]" * 100000
        value = read(deep)
        for _ in range(99999):
            self.assertEqual(len(value), 1)
            value = value[0]
        self.assertEqual(value, [])
        with self.assertRaises(JsonTextError) as caught:
            read(b"[" * 100000)
        self.assertIn("line 1 column 100001", str(caught.exception))


class WithoutRecursionTest(unittest.TestCase):
    def test_the_values_and_errors_of_json(self):
        for text in TEXTS:
            with self.subTest(text=text):
                try:
                    expected = json.loads(text)
                except json.JSONDecodeError as error:
                    with self.assertRaises(json.JSONDecodeError) as caught:
                        decode_without_recursion(text, int, float)
                    self.assertEqual((caught.exception.msg,
                                      caught.exception.pos),
                                     (error.msg, error.pos))
                else:
                    self.assertEqual(
                        decode_without_recursion(text, int, float), expected)

    def test_the_corpora_read_alike_both_ways(self):
        for corpus in ("animation", "arena"):
            folder = os.path.join(CORPUS, corpus)
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name), "rb") as stream:
                    data = stream.read()
                text = data.split(b"\0")[0].decode("utf-8", "replace")
                text = text.lstrip("\ufeff")
                with self.subTest(file=name):
                    try:
                        expected = json.loads(text,
                                              parse_constant=refuse_constant)
                    except (ValueError, RecursionError):
                        continue
                    self.assertEqual(
                        decode_without_recursion(text, int, float), expected)


if __name__ == "__main__":
    unittest.main()
