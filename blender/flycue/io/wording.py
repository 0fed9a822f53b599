"""Counts, frame spans and lists in the words of the add-on's reports, and
text from outside (a path, a name from a file) as a report shows it."""

import re

# Characters that would end a report's line or that a terminal acts on: the
# C0 and C1 controls, DEL, the line and paragraph separators; and halves of
# surrogate pairs, which a report cannot hold (a file name's bytes that are
# not UTF-8 reach Python as U+DC80 to U+DCFF).
_UNSHOWABLE = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029\ud800-\udfff]")
_NAMED = {"\n": "\\n", "\r": "\\r", "\t": "\\t", "\b": "\\b", "\f": "\\f"}


def count(number, singular, plural=None):
    """'1 key', '2 keys', '1.5 keys': the noun agrees with the number."""
    word = singular if number == 1 else (plural or singular + "s")
    return "%g %s" % (number, word)


def frame_span(first, last):
    """'frame 5' or 'frames -30 to -6': a hyphen between two frame numbers
    that can be negative would read as a minus sign."""
    if first == last:
        return "frame %d" % first
    return "frames %d to %d" % (first, last)


def listing(items):
    """'a', 'a and b', 'a, b and c'."""
    items = list(items)
    if len(items) < 2:
        return "".join(items)
    return "%s and %s" % (", ".join(items[:-1]), items[-1])


def shown_text(text):
    """text with what cannot show in a line escaped, as the plug-in's console
    shows text from outside: \\n, \\r, \\t, \\b, \\f, \\u001b for the other
    controls, \\xff for a file name's byte that is not UTF-8; backslashes
    stay, so a Windows path reads as typed."""
    return _UNSHOWABLE.sub(_escape, text)


def _escape(found):
    char = found.group()
    if char in _NAMED:
        return _NAMED[char]
    code = ord(char)
    if 0xDC80 <= code <= 0xDCFF:
        return "\\x%02x" % (code - 0xDC00)
    return "\\u%04x" % code
