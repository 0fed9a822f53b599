"""The animation file: a JSON array of keys, one key per line.

    {"time": 0, "location": [x, y, z], "rotation": [w, x, y, z], "fov": 1.2}

Written through a temporary file beside the target that is made before any
work starts, so a folder that cannot take the file is found at once, and a
failed or cancelled export never leaves a truncated file where a good one
was.
"""

import os
import tempfile

from .errors import FlycueError
from .numbers import format_float32_many

# The numbers of one key, in the order they are written.
KEY_FIELDS = 9


def format_keys(numbers):
    """The file's text for a flat sequence of key numbers, KEY_FIELDS per
    key: time, location x y z, rotation w x y z, fov."""
    texts = format_float32_many(numbers)
    lines = []
    for base in range(0, len(texts), KEY_FIELDS):
        t = texts[base:base + KEY_FIELDS]
        lines.append('{"time": %s, "location": [%s, %s, %s], '
                     '"rotation": [%s, %s, %s, %s], "fov": %s}' % tuple(t))
    return "[\n" + ",\n".join(lines) + "\n]\n"


class PendingFile:
    """The file being exported: a temporary file in the target's folder
    until commit() puts it in place, or discard() removes it."""

    def __init__(self, filepath):
        self.filepath = filepath
        target = os.path.abspath(filepath)
        directory = os.path.dirname(target)
        if os.path.isdir(target):
            raise FlycueError("'%s' is a folder, not a file name" % filepath)
        if not os.path.isdir(directory):
            raise FlycueError("folder '%s' does not exist" % directory)
        try:
            handle, self.temporary = tempfile.mkstemp(
                prefix=os.path.basename(target) + ".", suffix=".tmp",
                dir=directory)
        except OSError as error:
            raise FlycueError("cannot write into folder '%s': %s"
                              % (directory, error.strerror or error))
        # mkstemp makes the file private; the export gets the permissions a
        # plain new file would have.
        umask = os.umask(0)
        os.umask(umask)
        try:
            os.chmod(self.temporary, 0o666 & ~umask)
        except OSError:
            pass
        self.stream = os.fdopen(handle, "w", encoding="utf-8", newline="\n")

    def commit(self, text):
        try:
            self.stream.write(text)
            self.stream.close()
            os.replace(self.temporary, self.filepath)
        except OSError as error:
            self.discard()
            raise FlycueError("cannot write '%s': %s"
                              % (self.filepath, error.strerror or error))

    def discard(self):
        try:
            self.stream.close()
        except OSError:
            pass
        try:
            os.remove(self.temporary)
        except OSError:
            pass
