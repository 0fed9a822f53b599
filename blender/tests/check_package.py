"""Check the add-on's zip against what both kinds of Blender install expect.

Plain Python 3.11 or later (tomllib), no Blender needed:

    python3 blender/tests/check_package.py flycue-VERSION.zip

Blender before 4.2 unpacks the zip into its add-ons folder and imports the
one top-level folder as a package, reading bl_info from its __init__.py;
Blender 4.2 and later read blender_manifest.toml from that same folder. The
Debian Blender these tests run in predates extensions, so the manifest is
checked here against the fields and limits Blender's extension format
documents, and against bl_info, so the two descriptions cannot drift.
"""

import ast
import re
import sys
import tomllib
import zipfile

REQUIRED = ("schema_version", "id", "version", "name", "tagline",
            "maintainer", "type", "blender_version_min", "license")
_VERSION = re.compile(r"^[0-9]+\.[0-9]+\.[0-9]+$")


def bl_info_of(source):
    """The bl_info dictionary of an __init__.py, read without running it."""
    for node in ast.parse(source).body:
        if (isinstance(node, ast.Assign) and len(node.targets) == 1
                and getattr(node.targets[0], "id", None) == "bl_info"):
            return ast.literal_eval(node.value)
    return None


def manifest_problems(manifest, bl_info, folder):
    problems = []
    missing = [field for field in REQUIRED if field not in manifest]
    if missing:
        problems.append("manifest lacks %s" % ", ".join(missing))
        return problems
    if manifest["id"] != folder:
        problems.append("manifest id %r is not the package folder %r"
                        % (manifest["id"], folder))
    if not manifest["id"].isidentifier():
        problems.append("manifest id %r is not a Python identifier"
                        % manifest["id"])
    for field in ("schema_version", "version", "blender_version_min"):
        if not _VERSION.match(manifest[field]):
            problems.append("manifest %s %r is not MAJOR.MINOR.PATCH"
                            % (field, manifest[field]))
    tagline = manifest["tagline"]
    if len(tagline) > 64 or tagline[-1:] in ".!?":
        problems.append("manifest tagline %r is longer than 64 characters or "
                        "ends in punctuation" % tagline)
    if manifest["type"] != "add-on":
        problems.append("manifest type is %r, not 'add-on'" % manifest["type"])
    license_ = manifest["license"]
    if not (isinstance(license_, list) and license_
            and all(item.startswith("SPDX:") for item in license_)):
        problems.append("manifest license %r is not a list of SPDX: names"
                        % (license_,))
    if tuple(int(part) for part in manifest["blender_version_min"]
             .split(".")) < (4, 2, 0):
        problems.append("manifest blender_version_min %s is older than the "
                        "first Blender with extensions (4.2.0)"
                        % manifest["blender_version_min"])

    if bl_info is None:
        problems.append("__init__.py has no bl_info for Blender before 4.2")
        return problems
    if bl_info.get("name") != manifest["name"]:
        problems.append("bl_info name %r, manifest name %r"
                        % (bl_info.get("name"), manifest["name"]))
    version = ".".join(str(part) for part in bl_info.get("version", ()))
    if version != manifest["version"]:
        problems.append("bl_info version %s, manifest version %s"
                        % (version, manifest["version"]))
    if bl_info.get("category") not in manifest.get("tags", []):
        problems.append("bl_info category %r is not among the manifest's "
                        "tags %r" % (bl_info.get("category"),
                                     manifest.get("tags")))
    return problems


def zip_problems(path):
    """What would keep Blender from installing the zip, as sentences."""
    problems = []
    try:
        archive = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as error:
        return ["cannot read the zip: %s" % error]
    with archive:
        names = archive.namelist()
        folders = {name.split("/", 1)[0] for name in names}
        if len(folders) != 1 or not all("/" in name for name in names):
            return ["the zip holds %s at its top, not one folder"
                    % ", ".join(sorted(folders))]
        folder = folders.pop()
        stray = [name for name in names
                 if "__pycache__" in name or name.endswith(".pyc")]
        if stray:
            problems.append("the zip holds compiled files: %s"
                            % ", ".join(stray))
        if folder + "/LICENSE" not in names:
            problems.append("the zip lacks the licence, %s/LICENSE" % folder)
        try:
            init = archive.read(folder + "/__init__.py").decode("utf-8")
            manifest = tomllib.loads(archive.read(
                folder + "/blender_manifest.toml").decode("utf-8"))
        except KeyError as error:
            return problems + ["the zip lacks %s" % error]
        except tomllib.TOMLDecodeError as error:
            return problems + ["blender_manifest.toml: %s" % error]
    return problems + manifest_problems(manifest, bl_info_of(init), folder)


def main(argv):
    if len(argv) != 1:
        print("usage: check_package.py ADDON.zip", file=sys.stderr)
        return 2
    problems = zip_problems(argv[0])
    for problem in problems:
        print("check_package: %s" % problem)
    if problems:
        return 1
    print("check_package: %s installs as a legacy add-on and as an extension"
          % argv[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
