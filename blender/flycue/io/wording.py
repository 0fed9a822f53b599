"""Counts, frame spans and lists in the words of the add-on's reports."""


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


def printable(message):
    """message as a report can hold it: a path that is not UTF-8 reaches
    Python with surrogates, each shown as a replacement character."""
    return message.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
