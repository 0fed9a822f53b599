"""Stands for the Blender tests of a Debian root the build found no complete
root for (tests/blender/CMakeLists.txt): says so and how to make it, and is
skipped (exit 77), or fails where FLYCUE_BLENDER_ROOTS_REQUIRED is set (CI),
as the tests must run there.

    python3 tests/blender/root_missing.py ROOT
"""

import os
import sys

STAMP = ".flycue-root-complete"


def main(argv):
    root = argv[0]
    if os.path.exists(os.path.join(root, STAMP)):
        said = ("%s was made after the build was configured: configure it again "
                "to run its Blender tests" % root)
    else:
        said = ("no Blender root at %s: scripts/install-deps blender-roots makes it "
                "(FLYCUE_BLENDER_ROOTS names another folder of roots)" % root)
    if os.environ.get("FLYCUE_BLENDER_ROOTS_REQUIRED"):
        print("error: %s, and FLYCUE_BLENDER_ROOTS_REQUIRED says its tests must run"
              % said, file=sys.stderr)
        return 1
    print("skipped: %s" % said)
    return 77


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
