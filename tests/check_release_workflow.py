#!/usr/bin/env python3
"""Holds the Windows workflow (.github/workflows/windows.yml) to what the build says.

  check_release_workflow.py [--source REPOSITORY]

The workflow cannot run here, so what it names is checked against the files that decide it:
its configure, build and test presets against CMakePresets.json (one build tree, one
configuration, the tests switched on with GoogleTest from vcpkg.json's feature), its install
step against the tree and the install rules (cmake/FlycueGameModule.cmake puts flycue.dll into
FLYCUE_PLUGINS_DIR, cmake/FlycuePluginsFolder.cmake takes a relative one from the repository),
the files it uploads and attaches against what the install step and blender/make_zip.py write,
the SDK it checks out against the commit the SDK's ORIGIN.md names, and every action outside
GitHub's own pinned by a full commit. Prints one line per problem; exit status 0 when there is
none, 1 otherwise, 77 (skipped, saying so) when the SDK's ORIGIN.md is not found
(BAKKESMOD_SDK_DIR, absolute or relative to the repository; ../shared/bakkesmodsdk by default).
"""

import argparse
import json
import os
import posixpath
import re
import shlex
import sys

import yaml

SKIPPED = 77
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WORKFLOW = ".github/workflows/windows.yml"
CHECKOUT = "actions/checkout"


def read(source, name):
    with open(os.path.join(source, name), encoding="utf-8") as text:
        return text.read()


def sdk_commit(source):
    """The commit the SDK's ORIGIN.md names ("commit 803920d"), beside the repository."""
    sdk = os.environ.get("BAKKESMOD_SDK_DIR") or "../shared/bakkesmodsdk"
    path = os.path.join(source, sdk, "ORIGIN.md")
    try:
        with open(path, encoding="utf-8") as text:
            match = re.search(r"\bcommit ([0-9a-f]{7,40})\b", text.read())
    except OSError:
        return None
    return match.group(1) if match else None


def words_of(run):
    """Each command line of a run block as its words, a folded line joined."""
    commands = []
    for line in run.replace("\\\n", " ").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            try:
                commands.append(shlex.split(line))
            except ValueError:
                commands.append(line.split())
    return commands


def command(steps, *start):
    """The words of the first command of the steps that starts with those words."""
    for step in steps:
        for words in words_of(step.get("run", "")):
            if tuple(words[:len(start)]) == start:
                return words
    return None


def option(words, name):
    """The value of -DNAME=VALUE in a command's words."""
    for word in words or []:
        if word.startswith(f"-D{name}="):
            return word.split("=", 1)[1]
    return None


def expand(text, env):
    """$NAME and ${NAME} from the job's environment."""
    return re.sub(r"\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?",
                  lambda m: str(env.get(m.group(1), m.group(0))), text)


def from_workspace(path, working_directory):
    """A path of a run step (relative to the steps' folder) as a path from the workspace."""
    return posixpath.normpath(posixpath.join(working_directory, path))


def preset(presets, kind, name):
    for entry in presets.get(kind, []):
        if entry.get("name") == name:
            return entry
    return None


def inherited(presets, kind, entry, key):
    """A preset's value, through the presets it inherits from."""
    while entry is not None:
        if key in entry:
            return entry[key]
        parents = entry.get("inherits", [])
        parents = [parents] if isinstance(parents, str) else parents
        entry = preset(presets, kind, parents[0]) if parents else None
    return None


def problems(workflow, presets, manifest, files, commit):
    """What in the workflow disagrees with the build, one line each. files maps the names of
    the build's files read to their text."""
    found = []
    jobs = workflow.get("jobs", {})
    if len(jobs) != 1:
        return [f"{WORKFLOW}: one job expected, found {len(jobs)}"]
    job = next(iter(jobs.values()))
    env = job.get("env", {})
    steps = job.get("steps", [])
    steps_folder = job.get("defaults", {}).get("run", {}).get("working-directory", ".")
    if job.get("runs-on") != "windows-2022":
        found.append(f"runs-on is {job.get('runs-on')!r}, not windows-2022")

    # The checkouts: the project into the steps' folder, the SDK where BAKKESMOD_SDK_DIR says.
    checkouts = [s for s in steps if str(s.get("uses", "")).startswith(CHECKOUT + "@")]
    project = [s for s in checkouts if "repository" not in s.get("with", {})]
    sdk = [s for s in checkouts if "repository" in s.get("with", {})]
    if not project or project[0].get("with", {}).get("path", ".") != steps_folder:
        found.append(f"the project is not checked out into the steps' folder {steps_folder!r}")
    if not sdk:
        found.append("the SDK's repository is not checked out")
    else:
        sdk_path = sdk[0]["with"].get("path", ".")
        if env.get("BAKKESMOD_SDK_DIR") != "${{ github.workspace }}/" + sdk_path:
            found.append(f"BAKKESMOD_SDK_DIR is {env.get('BAKKESMOD_SDK_DIR')!r}, not the "
                         f"SDK's checkout {sdk_path!r}")
        if sdk[0]["with"].get("fetch-depth") != 0 and not re.fullmatch(
                "[0-9a-f]{40}", str(sdk[0]["with"].get("ref", ""))):
            found.append("the SDK's checkout has no history to check out its commit from")
    if commit is None:
        found.append("the SDK's ORIGIN.md names no commit (BAKKESMOD_SDK_DIR)")
    elif str(env.get("SDK_COMMIT")) != commit:
        found.append(f"SDK_COMMIT is {env.get('SDK_COMMIT')!r}, ORIGIN.md names {commit}")
    if not any("$SDK_COMMIT" in step.get("run", "") for step in steps):
        found.append("no step checks out SDK_COMMIT")

    # The presets: one configure preset's tree for the build, the tests and the install.
    configure = command(steps, "cmake", "--preset")
    build = command(steps, "cmake", "--build", "--preset")
    test = command(steps, "ctest", "--preset")
    install = command(steps, "cmake", "--install")
    if not (configure and build and test and install):
        return found + ["a configure, build, test or install command is missing"]
    configure_preset = preset(presets, "configurePresets", configure[2])
    build_preset = preset(presets, "buildPresets", build[3])
    test_preset = preset(presets, "testPresets", test[2])
    for kind, name, entry in (("configure", configure[2], configure_preset),
                              ("build", build[3], build_preset),
                              ("test", test[2], test_preset)):
        if entry is None:
            found.append(f"the {kind} preset {name!r} is not in CMakePresets.json")
    if None in (configure_preset, build_preset, test_preset):
        return found
    if configure[2] != "msvc":
        found.append(f"the configure preset is {configure[2]!r}, not msvc")
    for kind, entry in (("build", build_preset), ("test", test_preset)):
        if entry.get("configurePreset") != configure[2]:
            found.append(f"the {kind} preset {entry['name']!r} is of the configure preset "
                         f"{entry.get('configurePreset')!r}, not {configure[2]!r}")
    configuration = build_preset.get("configuration")
    if test_preset.get("configuration") != configuration:
        found.append(f"the test preset runs the {test_preset.get('configuration')!r} "
                     f"configuration, the build preset builds {configuration!r}")
    tree = inherited(presets, "configurePresets", configure_preset, "binaryDir")
    tree = (tree or "").replace("${sourceDir}/", "").replace("${presetName}", configure[2])
    if install[2] != tree or install[3:5] != ["--config", configuration]:
        found.append(f"the install step is {' '.join(install)!r}, not of the tree {tree!r} "
                     f"and the configuration {configuration!r}")
    if option(configure, "FLYCUE_BUILD_TESTS") != "ON":
        found.append("the configure step does not switch the tests on (FLYCUE_BUILD_TESTS)")
    features = option(configure, "VCPKG_MANIFEST_FEATURES")
    if features not in manifest.get("features", {}):
        found.append(f"VCPKG_MANIFEST_FEATURES {features!r} is not a feature of vcpkg.json")
    elif "gtest" not in manifest["features"][features].get("dependencies", []):
        found.append(f"vcpkg.json's feature {features!r} does not bring gtest")
    if env.get("VCPKG_ROOT") is None and not any(
            "VCPKG_ROOT=$VCPKG_INSTALLATION_ROOT" in step.get("run", "") for step in steps):
        found.append("VCPKG_ROOT is not the runner's vcpkg (VCPKG_INSTALLATION_ROOT)")

    # The files a player gets: the install rules' flycue.dll and make_zip.py's zip.
    if not re.search(r'install\(TARGETS flycue LIBRARY DESTINATION "\$\{flycue_plugins\}"',
                     files["cmake/FlycueGameModule.cmake"]):
        found.append("cmake/FlycueGameModule.cmake no longer installs flycue into the plug-ins "
                     "folder")
    if not re.search(r'add_library\(flycue MODULE .*\n.*PREFIX ""', files["source/CMakeLists.txt"]):
        found.append("source/CMakeLists.txt no longer makes the module flycue without a prefix")
    if 'set(plugins "${flycue_repository}/${plugins}")' not in files[
            "cmake/FlycuePluginsFolder.cmake"]:
        found.append("cmake/FlycuePluginsFolder.cmake no longer takes a relative "
                     "FLYCUE_PLUGINS_DIR from the repository")
    plugins = option(configure, "FLYCUE_PLUGINS_DIR")
    if plugins is None:
        return found + ["the configure step names no FLYCUE_PLUGINS_DIR to install into"]
    plugins = from_workspace(expand(plugins, env), steps_folder)
    dll = posixpath.join(plugins, "flycue.dll")
    zip_step = command(steps, "python", "blender/make_zip.py")
    if zip_step is None or "--out" not in zip_step:
        return found + ["no step runs blender/make_zip.py --out DIR"]
    if '"flycue-%s.zip"' not in files["blender/make_zip.py"]:
        found.append("blender/make_zip.py no longer writes flycue-VERSION.zip")
    zip_glob = posixpath.join(
        from_workspace(expand(zip_step[zip_step.index("--out") + 1], env), steps_folder),
        "flycue-*.zip")
    uploads = [s for s in steps if str(s.get("uses", "")).startswith("actions/upload-artifact@")]
    uploaded = sorted(uploads[0]["with"]["path"].split()) if uploads else []
    if uploaded != sorted([dll, zip_glob]):
        found.append(f"the artifact holds {uploaded}, the build writes {sorted([dll, zip_glob])}")
    release = [s for s in steps if "gh release" in s.get("run", "")]
    if not release:
        found.append("no step attaches the files to the release")
    else:
        listed = re.search(r"^\s*files=\((.*)\)\s*$", release[0]["run"], re.MULTILINE)
        attached = sorted(from_workspace(expand(word, env), steps_folder)
                          for word in shlex.split(listed.group(1) if listed else ""))
        if attached != sorted([dll, zip_glob]):
            found.append(f"the release gets {attached}, the artifact {sorted([dll, zip_glob])}")
        if "refs/tags/v" not in str(release[0].get("if", "")):
            found.append("the release step does not run on version tags alone")

    # Every action but GitHub's own at a full commit.
    for step in steps:
        uses = str(step.get("uses", ""))
        if uses and not uses.startswith("actions/") and not re.fullmatch(
                r"[^@]+@[0-9a-f]{40}", uses):
            found.append(f"the action {uses} is not pinned by a full commit")
    return found


def load(source):
    workflow = yaml.safe_load(read(source, WORKFLOW))
    presets = json.loads(read(source, "CMakePresets.json"))
    manifest = json.loads(read(source, "vcpkg.json"))
    files = {name: read(source, name) for name in (
        "cmake/FlycueGameModule.cmake", "cmake/FlycuePluginsFolder.cmake",
        "source/CMakeLists.txt", "blender/make_zip.py")}
    return workflow, presets, manifest, files, sdk_commit(source)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=REPOSITORY, help="the repository")
    args = parser.parse_args(argv[1:])
    loaded = load(args.source)
    if loaded[4] is None:
        print("the SDK's ORIGIN.md was not found: the workflow's SDK commit is not checked. Set "
              "BAKKESMOD_SDK_DIR to the SDK's folder.")
        return SKIPPED
    found = problems(*loaded)
    for problem in found:
        print(f"{WORKFLOW}: {problem}")
    if not found:
        print(f"{WORKFLOW}: agrees with the presets, the install rules and the SDK's commit")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
