"""Pack the add-on into the zip that Blender installs.

    python3 blender/make_zip.py [--out DIR]

Writes DIR/flycue-VERSION.zip (DIR, a folder that exists, defaults to the
current folder) holding
the folder flycue/ with its Python files, blender_manifest.toml, any data
files beside them and the licence (blender/LICENSE). The one
layout suits both ways of installing: Blender before 4.2 unpacks the zip
into its add-ons folder, which gives the package flycue; Blender 4.2 and
later find the extension manifest in the zip's one top-level folder. Prints
the zip's path.
"""

import argparse
import os
import re
import sys
import zipfile

import project_versions

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "flycue")
# The add-on's licence, packed beside its code.
LICENSE = os.path.join(HERE, "LICENSE")


def manifest_version():
    with open(os.path.join(PACKAGE, "blender_manifest.toml"),
              encoding="utf-8") as stream:
        match = re.search(r'^version\s*=\s*"([^"]+)"', stream.read(), re.M)
    if not match:
        raise SystemExit("make_zip: blender_manifest.toml has no version")
    return match.group(1)


def package_files():
    """The add-on's files (its Python, its manifest, and data it reads such
    as JSON), relative to the package folder, in a fixed order; nothing
    compiled, nothing hidden."""
    names = []
    for folder, subfolders, files in os.walk(PACKAGE):
        subfolders[:] = sorted(d for d in subfolders
                               if d != "__pycache__" and not d.startswith("."))
        for name in sorted(files):
            if name.endswith((".pyc", ".pyo")) or name.startswith("."):
                continue
            names.append(os.path.relpath(os.path.join(folder, name), PACKAGE)
                         .replace(os.sep, "/"))
    return names


def make_zip(out_dir):
    path = os.path.join(out_dir, "flycue-%s.zip" % manifest_version())
    temporary = path + ".tmp"
    try:
        with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
            for name in package_files():
                archive.write(os.path.join(PACKAGE, name), "flycue/" + name)
            archive.write(LICENSE, "flycue/LICENSE")
        os.replace(temporary, path)
    except OSError as error:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise SystemExit("make_zip: cannot write %s: %s" % (path, error))
    return path


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=".", help="folder for the zip")
    parser.add_argument("--version", action="version",
                        version=project_versions.version_text("make_zip.py"))
    args = parser.parse_args(argv)
    if not os.path.isdir(args.out):
        print("make_zip: %s: no such folder; make it first, or give --out a folder that "
              "exists" % args.out, file=sys.stderr)
        return 1
    print(make_zip(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
