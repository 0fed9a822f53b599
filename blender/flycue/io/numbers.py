"""Numbers as the shortest decimal text that reads back as the same float32.

The game stores 32-bit floats, so more digits than a float32 holds would only
make the file larger and suggest a precision that is not there; fewer would
shift the camera.
"""

import math
from decimal import Decimal
from fractions import Fraction

from .errors import FlycueError
from .game import float32_bits, float32_from_bits, to_float32


def _reads_as_float32(text, target):
    """True if every sane parser turns text into exactly the float32 target.

    Two readers are checked: a correctly rounding strtof (exact decimal value
    rounded once to float32) and the common strtod-then-cast (rounded to
    double first). They can disagree on strings very close to the halfway
    point between two floats; a string both agree on is safe for either.
    """
    if to_float32(float(text)) != target:  # also past the largest float32
        return False
    exact = Fraction(text)
    if (exact < 0) != (target < 0) or exact == 0:
        return False
    exact = abs(exact)
    value = abs(target)
    bits = float32_bits(value)
    below = Fraction(float32_from_bits(bits - 1))
    if bits + 1 >= 0x7F800000:
        above = Fraction(2) ** 128
    else:
        above = Fraction(float32_from_bits(bits + 1))
    value = Fraction(value)
    low = (below + value) / 2
    high = (value + above) / 2
    if low < exact < high:
        return True
    # Exactly halfway: round-half-to-even keeps the float with an even mantissa.
    return (exact == low or exact == high) and bits % 2 == 0


def format_float32(value):
    """Shortest decimal text that reads back as value rounded to float32.

    The game stores floats, so more digits than a float32 holds would only
    make the file larger and suggest a precision that is not there; fewer
    would shift the camera.
    """
    if not math.isfinite(value):
        raise FlycueError("cannot write a non-finite number (%r)" % value)
    target = to_float32(value)
    if math.isinf(target):
        raise FlycueError("number %r is too large for a 32-bit float" % value)
    if target == 0:
        return "0"
    for digits in range(1, 10):
        text = "%.*g" % (digits, target)
        if _reads_as_float32(text, target):
            break
    else:  # 9 significant digits always identify a float32
        raise AssertionError("no float32 round-trip for %r" % value)
    # %g switches to an exponent for large and small magnitudes; prefer the
    # plain form when it is no longer, since it is easier to read.
    plain = format(Decimal(text), "f")
    return plain if len(plain) <= len(text) else text


def _significant_digits(shortest):
    """Significant digits of a number's text such as '-1.25e-07' or '100.0'."""
    mantissa = shortest.lstrip("-").split("e")[0].replace(".", "").strip("0")
    return len(mantissa) or 1


def format_float32_many(values):
    """format_float32 of each value, the same text, many times faster.

    The slow part of format_float32 is finding the digit count, trying one
    count after another with exact arithmetic. Here numpy's shortest
    round-trip text of each float32 gives the count at once: no fewer digits
    can pass format_float32's test, since a text that passes reads back as
    the float32 under correct rounding. That count's text is then checked in
    bulk the cheap way: read as a double and rounded to float32 it must give
    the value, with the double clear of the halfway points between float32
    neighbours, where a correctly rounding reader and a read-then-round
    reader could disagree. Every value that fails the cheap check, and every
    non-finite or out-of-range one (for its error), goes through
    format_float32 itself. Without numpy this is format_float32 in a loop.
    """
    try:
        import numpy
    except ImportError:
        return [format_float32(value) for value in values]
    doubles = numpy.asarray(values, dtype=numpy.float64).ravel()
    if doubles.size == 0:
        return []
    with numpy.errstate(over="ignore"):
        targets = doubles.astype(numpy.float32)
    slow = ~numpy.isfinite(targets)
    wide = targets.astype(numpy.float64)
    digits = [_significant_digits(text) for text in targets.astype(str).tolist()]
    texts = ["%.*g" % pair for pair in zip(digits, wide.tolist())]
    with numpy.errstate(invalid="ignore", over="ignore"):
        parsed = numpy.array(texts).astype(numpy.float64)
        slow |= parsed.astype(numpy.float32) != targets
        below = numpy.nextafter(targets, numpy.float32(-numpy.inf))
        above = numpy.nextafter(targets, numpy.float32(numpy.inf))
        # Halfway points between float32 neighbours are exact in double.
        margin = 2.0 * numpy.spacing(numpy.abs(parsed))
        for neighbour in (below, above):
            halfway = (wide + neighbour.astype(numpy.float64)) / 2.0
            slow |= ~(numpy.abs(parsed - halfway) > margin)
    result = texts
    zero = targets == 0
    for index in numpy.flatnonzero(zero).tolist():
        result[index] = "0"
    for index in numpy.flatnonzero(slow & ~zero).tolist():
        result[index] = format_float32(float(doubles[index]))
    exponent = numpy.flatnonzero(~slow & ~zero).tolist()
    for index in [i for i in exponent if "e" in texts[i]]:
        text = texts[index]
        plain = format(Decimal(text), "f")
        result[index] = plain if len(plain) <= len(text) else text
    return result


def console_float(value):
    """value as a 32-bit float the way the plug-in's console prints one: its
    shortest digits, an integral value with its ".0" (12.0, 250.0, -0.0),
    an exponent below 1e-4 and from 1e16 on (1e-05, 1.5e+16)."""
    target = to_float32(value)
    sign = "-" if math.copysign(1.0, target) < 0 else ""
    target = abs(target)
    if math.isnan(target):
        return sign + "nan"
    if math.isinf(target):
        return sign + "inf"
    if target == 0:
        return sign + "0.0"
    for count in range(1, 10):
        text = "%.*e" % (count - 1, target)
        if to_float32(float(text)) == target:
            break
    mantissa, exponent = text.split("e")
    digits = mantissa.replace(".", "")
    exponent = int(exponent)
    if exponent < -4 or exponent > 15:
        shown = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return "%s%se%s%02d" % (sign, shown, "-" if exponent < 0 else "+", abs(exponent))
    if exponent < 0:
        return "%s0.%s%s" % (sign, "0" * (-exponent - 1), digits)
    whole = exponent + 1
    if len(digits) <= whole:
        return "%s%s%s.0" % (sign, digits, "0" * (whole - len(digits)))
    return "%s%s.%s" % (sign, digits[:whole], digits[whole:])
