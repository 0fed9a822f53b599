#!/usr/bin/env python3
"""Checks the project's vcpkg manifest as vcpkg would read it, and against what the tests cover.

  check_manifest.py MANIFEST --range PORT=LOW...<HIGH ...

vcpkg.json must follow vcpkg's own schema (vcpkg-schema/ in the dependencies folder); its
builtin-baseline must be a commit of microsoft/vcpkg that the folder's ORIGIN.md records; and
each dependency must be pinned by an override to a release whose headers the folder holds (the
releases the tests compile the module against) and that the build's find_package takes (the
ranges given, from cmake/FlycueDependencies.cmake).

The dependencies folder is FLYCUE_DEPS_DIR (absolute, or relative to the repository), by default
../shared/deps. Exit status 0 when the manifest passes, 77 when the folder is missing (the test
is skipped, saying so), 1 when the manifest fails, 2 for bad usage.
"""

import argparse
import json
import os
import re
import sys

SKIPPED = 77
REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCHEMA_URL = "https://raw.githubusercontent.com/microsoft/vcpkg-tool/main/docs/"

# Where the dependencies folder holds each port's headers for a release.
PORT_HEADERS = {
    "fmt": "fmt-{version}/include/fmt",
    "nlohmann-json": "nlohmann-json-{version}/single_include/nlohmann",
}


def deps_folder():
    folder = os.environ.get("FLYCUE_DEPS_DIR") or "../shared/deps"
    return os.path.normpath(os.path.join(REPOSITORY, folder))


def schema_problems(manifest, schema_dir):
    """Where the manifest breaks vcpkg's schema, one line each."""
    try:
        import jsonschema
    except ImportError:
        return ["the Python module jsonschema is missing: install python3-jsonschema "
                "(scripts/install-deps)"]
    schemas = {}
    for name in os.listdir(schema_dir):
        if name.endswith(".schema.json"):
            with open(os.path.join(schema_dir, name), encoding="utf-8") as text:
                schemas[SCHEMA_URL + name] = json.load(text)
    main = schemas[SCHEMA_URL + "vcpkg.schema.json"]
    validator_class = jsonschema.validators.validator_for(main)
    try:
        # jsonschema 4.18 and later resolve references through a registry.
        import referencing

        registry = referencing.Registry().with_resources(
            (url, referencing.Resource.from_contents(schema)) for url, schema in schemas.items())
        validator = validator_class(main, registry=registry)
    except ImportError:
        # Debian 12's jsonschema 4.10.
        resolver = jsonschema.RefResolver(base_uri=SCHEMA_URL + "vcpkg.schema.json",
                                          referrer=main, store=schemas)
        validator = validator_class(main, resolver=resolver)
    problems = []
    for error in sorted(validator.iter_errors(manifest), key=lambda e: list(e.absolute_path)):
        where = "/".join(str(part) for part in error.absolute_path) or "(top)"
        problems.append(f"{where}: {error.message}")
    return problems


def version_tuple(text):
    """1.2 -> (1, 2, 0, 0): four parts, as CMake compares versions."""
    parts = [int(part) for part in text.split(".")]
    return tuple(parts + [0] * (4 - len(parts)))


def in_range(version, range_text):
    low, high = range_text.split("...<")
    return version_tuple(low) <= version_tuple(version) < version_tuple(high)


def pin_problems(manifest, deps, ranges):
    """What is wrong with the baseline and the overrides, one line each."""
    problems = []
    baseline = manifest.get("builtin-baseline", "")
    with open(os.path.join(deps, "ORIGIN.md"), encoding="utf-8") as text:
        recorded = re.findall(r"^\| ([0-9a-f]{40}) \|", text.read(), re.MULTILINE)
    if baseline not in recorded:
        problems.append(f"builtin-baseline {baseline!r} is not one of the vcpkg commits "
                        f"{os.path.join(deps, 'ORIGIN.md')} records: {', '.join(recorded)}")
    overrides = {}
    for override in manifest.get("overrides", []):
        name = override.get("name", "")
        if name in overrides:
            problems.append(f"overrides: {name} is pinned twice")
        overrides[name] = override.get("version", "").split("#")[0]
    for dependency in manifest.get("dependencies", []):
        name = dependency if isinstance(dependency, str) else dependency.get("name", "")
        version = overrides.get(name)
        if not version:
            problems.append(f"dependencies: {name} has no override pinning its version")
            continue
        if name not in PORT_HEADERS or name not in ranges:
            problems.append(f"dependencies: {name} is not a library the tests compile against")
            continue
        headers = os.path.join(deps, PORT_HEADERS[name].format(version=version))
        if not os.path.isdir(headers):
            problems.append(f"overrides: {name} {version} is not tested: {headers} is missing")
        if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", version) or not in_range(version, ranges[name]):
            problems.append(f"overrides: {name} {version} is outside what the build takes "
                            f"({ranges[name]})")
    for name in sorted(set(overrides) - {d if isinstance(d, str) else d.get("name")
                                         for d in manifest.get("dependencies", [])}):
        problems.append(f"overrides: {name} is not a dependency")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("--range", action="append", default=[], metavar="PORT=LOW...<HIGH")
    args = parser.parse_args(argv[1:])
    ranges = {}
    for item in args.range:
        port, _, range_text = item.partition("=")
        if not re.fullmatch(r"[0-9.]+\.\.\.<[0-9.]+", range_text):
            parser.error(f"--range {item}: not PORT=LOW...<HIGH")
        ranges[port] = range_text

    deps = deps_folder()
    schema_dir = os.path.join(deps, "vcpkg-schema")
    if not os.path.isdir(schema_dir):
        print(f"{schema_dir} is missing: vcpkg.json is not checked. Set FLYCUE_DEPS_DIR to the "
              "folder holding vcpkg-schema/ and the libraries' release headers.")
        return SKIPPED
    try:
        with open(args.manifest, encoding="utf-8") as text:
            manifest = json.load(text)
    except (OSError, ValueError) as error:
        print(f"{args.manifest}: {error}")
        return 1
    problems = schema_problems(manifest, schema_dir)
    if not problems:
        problems = pin_problems(manifest, deps, ranges)
    for problem in problems:
        print(f"{args.manifest}: {problem}")
    if problems:
        return 1
    pins = ", ".join(f"{o['name']} {o['version']}" for o in manifest["overrides"])
    print(f"{args.manifest}: follows vcpkg's schema; baseline {manifest['builtin-baseline']}; "
          f"pins {pins}, each tested and taken by the build")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
