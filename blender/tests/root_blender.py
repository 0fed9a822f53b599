"""Run the Blender of a Debian root (scripts/install-blender-roots) as if it
were this machine's.

    python3 blender/tests/root_blender.py --root DIR [--xvfb] [--] BLENDER_ARGS...

Blender runs chrooted, in mount and network namespaces of its own (it has
no network), in an overlay of DIR whose changes go to memory and end with
it: the root stays as it was made, for every test and every clone that
shares it. The repository (read-only)
and the folder TMPDIR names (read-write) are there at the paths they have
here, so the test scripts pass it the same paths as to the machine's Blender
and read what it writes where they read it from the machine's; nothing
else of this machine is in there (Blender's own TMPDIR is the root's
/tmp). With --xvfb it runs under the root's own
xvfb-run, on a virtual display inside the root. The exit status is
Blender's.

A folder of the build holds one executable per root that runs this with
its --root, for the tests' --blender (tests/blender/CMakeLists.txt).
"""

import argparse
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
# The environment that Blender in the root gets from here: the test scripts'
# settings (Blender's user folders, the display); never this machine's Python.
PASSED = ("BLENDER_", "FLYCUE_", "DISPLAY", "XAUTHORITY", "LANG", "LC_", "TZ")
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def environment():
    # Blender's own temporary files (its temp folder, the sound server's)
    # go to the root's /tmp, which ends with it.
    env = {name: value for name, value in os.environ.items()
           if name.startswith(PASSED)}
    env.update(PATH=PATH, HOME="/root", TMPDIR="/tmp")
    env.setdefault("LANG", "C.UTF-8")
    return env


def mount_script(root, tmpdir, stage="/mnt"):
    """The shell lines that lay the mounts out in the namespace, on stage (a
    folder of this machine, hidden only in the namespace); the root to
    chroot into is stage/root."""
    merged = os.path.join(stage, "root")
    quoted = shlex.quote
    lines = ["set -e", "mount --make-rprivate /",
             "mount -t tmpfs flycue-root %s" % quoted(stage),
             "mkdir %s %s %s" % tuple(quoted(os.path.join(stage, name))
                                      for name in ("changes", "overlay", "root")),
             "mount -t overlay flycue-root -o lowerdir=%s,upperdir=%s,workdir=%s %s"
             % (quoted(root), quoted(os.path.join(stage, "changes")),
                quoted(os.path.join(stage, "overlay")), quoted(merged))]
    # The repository read-only, then the work folder (which may be inside
    # the repository's build tree) writable over it.
    for path, writable in ((REPOSITORY, False), (tmpdir, True)):
        target = quoted(os.path.join(merged, path.lstrip("/")))
        lines.append("mkdir -p %s" % target)
        lines.append("mount --rbind %s %s" % (quoted(path), target))
        if not writable:
            lines.append("mount -o remount,bind,ro %s" % target)
    return lines, merged


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0], allow_abbrev=False)
    parser.add_argument("--root", required=True,
                        help="the Debian root holding Blender")
    parser.add_argument("--xvfb", action="store_true",
                        help="run Blender on a virtual display in the root")
    # The launcher's options come first; all after them (or after "--") is
    # Blender's, even where it looks like one of them.
    own = 0
    while own < len(argv) and argv[own] in ("--root", "--xvfb") or \
            own < len(argv) and argv[own].startswith("--root="):
        own += 2 if argv[own] == "--root" else 1
    args = parser.parse_args(argv[:own])
    blender_args = argv[own:]
    if blender_args[:1] == ["--"]:
        blender_args = blender_args[1:]
    root = os.path.realpath(args.root)
    if not os.path.exists(os.path.join(root, "usr", "bin", "blender")):
        print("root_blender: %s holds no Blender (scripts/install-deps blender-roots)"
              % root, file=sys.stderr)
        return 2
    tmpdir = os.environ.get("TMPDIR")
    if not tmpdir or not os.path.isdir(tmpdir) or os.path.realpath(tmpdir) == "/tmp":
        print("root_blender: TMPDIR must name a folder of its own (not /tmp), where "
              "the tests and Blender in the root write", file=sys.stderr)
        return 2
    tmpdir = os.path.realpath(tmpdir)
    command = ["blender"] + blender_args
    if args.xvfb:
        command = ["xvfb-run", "-a"] + command
    lines, merged = mount_script(root, tmpdir)
    # Blender starts in the caller's folder where the root has it, else in /.
    env = " ".join(shlex.quote("%s=%s" % item) for item in sorted(environment().items()))
    lines.append("exec chroot %s /bin/sh -c 'cd \"$0\" 2>/dev/null || cd /; exec \"$@\"' %s "
                 "/usr/bin/env -i %s %s"
                 % (shlex.quote(merged), shlex.quote(os.getcwd()), env,
                    " ".join(shlex.quote(word) for word in command)))
    # A network of its own too: Blender needs none, and an X server in the
    # root then takes a display number whatever the machine's servers use.
    return subprocess.call(["unshare", "--mount", "--net", "--", "/bin/sh", "-c",
                            "\n".join(lines)])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
