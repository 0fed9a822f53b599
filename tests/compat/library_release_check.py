#!/usr/bin/env python3
"""Checks the module against the {fmt} and nlohmann JSON releases found through FLYCUE_DEPS_DIR.

  library_release_check.py CONFIG

Every unit of the module compiles header-only against each {fmt} release the build names,
with nlohmann JSON's release, and reads their headers from those folders only (a unit that
reads no {fmt} header, the same translation unit against every release, is compiled once); the
console-format suites, compiled against the newest {fmt}, linked with those units and run,
pass exactly as the same suites of this build do (Debian's {fmt} 9.1).

CONFIG is the JSON file the build writes. Exit status 0 on success, 77 when FLYCUE_DEPS_DIR is
not set (the test is skipped), 1 on a failure.
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

SKIPPED = 77


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def deps_folder(config):
    """The releases' folder, or None when the check is to be skipped."""
    folder = config["deps_dir"] or os.environ.get("FLYCUE_DEPS_DIR", "")
    if not folder:
        if os.environ.get("FLYCUE_DEPS_REQUIRED"):
            raise RuntimeError("FLYCUE_DEPS_DIR is not set, and FLYCUE_DEPS_REQUIRED says this "
                               "run must check the module against the library releases")
        report("FLYCUE_DEPS_DIR is not set: the module is not checked against other {fmt} and "
               "nlohmann JSON releases. Set it to the folder holding fmt-VERSION/ and "
               "nlohmann-json-VERSION/.")
        return None
    return os.path.normpath(os.path.join(config["source_dir"], folder))


def fmt_version_number(release):
    """FMT_VERSION as {fmt} defines it for a release "major.minor.patch"."""
    major, minor, patch = (int(part) for part in release.split("."))
    return major * 10000 + minor * 100 + patch


def defined_fmt_version(include_dir):
    """The FMT_VERSION the release's headers define (base.h from 11 on, core.h before)."""
    for header in ("base.h", "core.h"):
        path = os.path.join(include_dir, "fmt", header)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as text:
            match = re.search(r"^#define FMT_VERSION (\d+)", text.read(), re.MULTILINE)
        if match:
            return int(match.group(1))
    return None


def dependency_paths(make_rule):
    """The files a compiler's dependency output (-MD) names as prerequisites."""
    text = make_rule.replace("\\\n", " ")
    _, _, prerequisites = text.partition(": ")
    # A space inside a path is written "\ ".
    words = re.split(r"(?<!\\)\s+", prerequisites.strip())
    return [os.path.normpath(word.replace("\\ ", " ")) for word in words if word]


def foreign_headers(paths, library_folders):
    """The paths that belong to one of the libraries (a folder named as the library's header
    folder, "fmt" or "nlohmann", on the way) but lie outside the folder given for it."""
    foreign = []
    for path in paths:
        parts = path.split(os.sep)
        for name, folder in library_folders.items():
            if name in parts[:-1]:
                expected = os.path.join(folder, name)
                if os.path.commonpath([path, expected]) != expected:
                    foreign.append(path)
                break
    return foreign


def foreign_fmt_namespaces(symbols, major):
    """The {fmt} version namespaces (fmt::vN) in a program's symbols other than vMAJOR."""
    found = set(re.findall(r"\bfmt::v(\d+)::", symbols))
    return sorted(f"fmt::v{number}" for number in found if int(number) != major)


def gtest_outcomes(path):
    """{"Suite.Test": passed} from GoogleTest's JSON report."""
    with open(path, encoding="utf-8") as text:
        document = json.load(text)
    outcomes = {}
    for suite in document.get("testsuites", []):
        for test in suite.get("testsuite", []):
            passed = not test.get("failures") and test.get("result") == "COMPLETED"
            outcomes[f"{suite['name']}.{test['name']}"] = passed
    return outcomes


class Release:
    """One {fmt} release with the JSON release: its folders and where its objects go."""

    def __init__(self, config, deps, fmt):
        self.fmt = fmt
        self.name = f"fmt-{fmt}"
        self.fmt_include = os.path.join(deps, self.name, "include")
        self.json_include = os.path.join(deps, f"nlohmann-json-{config['json_release']}",
                                         "single_include")
        self.work = os.path.join(config["work_dir"], self.name)
        self.libraries = {"fmt": self.fmt_include, "nlohmann": self.json_include}

    def check_folders(self):
        if not os.path.isfile(os.path.join(self.json_include, "nlohmann", "json.hpp")):
            raise RuntimeError(f"{self.json_include} holds no nlohmann/json.hpp")
        defined = defined_fmt_version(self.fmt_include)
        if defined is None:
            raise RuntimeError(f"{self.fmt_include} holds no fmt/base.h or fmt/core.h "
                               "defining FMT_VERSION")
        if defined != fmt_version_number(self.fmt):
            raise RuntimeError(f"{self.fmt_include} defines FMT_VERSION {defined}, not "
                               f"{self.fmt}'s {fmt_version_number(self.fmt)}")

    def object_path(self, config, source):
        relative = os.path.relpath(source, config["source_dir"])
        return os.path.join(self.work, relative + ".o")


def compile_command(config, release, source, include_dirs, definitions, action):
    """The compiler's command for one file against the release; action is what it makes
    (-c -o OBJECT, or -E ...)."""
    command = [config["compiler"], *config["options"], "-DFMT_HEADER_ONLY=1"]
    command += [f"-D{definition}" for definition in definitions]
    command += [f"-I{folder}" for folder in include_dirs]
    command += ["-isystem", release.fmt_include, "-isystem", release.json_include]
    return command + [*action, source]


def compile_source(config, release, source, include_dirs, definitions):
    """Compiles one file; returns (its messages, empty when it compiled cleanly and read the
    libraries' headers from the release folders only; the library folders it read)."""
    output = release.object_path(config, source)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    dependencies = output + ".d"
    action = ["-MD", "-MF", dependencies, "-c", "-o", output]
    result = subprocess.run(compile_command(config, release, source, include_dirs, definitions,
                                            action), capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return f"{source} against {release.name}:\n{result.stderr.rstrip()}", set()
    with open(dependencies, encoding="utf-8") as text:
        paths = dependency_paths(text.read())
    foreign = foreign_headers(paths, release.libraries)
    if foreign:
        return (f"{source} against {release.name} read headers from outside the release "
                "folders:\n" + "\n".join(f"  {path}" for path in foreign)), set()
    read = {name for name, folder in release.libraries.items()
            if any(os.path.commonpath([path, folder]) == folder for path in paths)}
    return "", read


def preprocessed(config, release, source):
    """The unit as the compiler proper reads it against the release: its text after
    preprocessing with every macro it expanded or tested (-dU), and the files it read; None
    when it does not preprocess cleanly."""
    rule = os.path.join(release.work, "preprocessed",
                        os.path.relpath(source, config["source_dir"]) + ".d")
    os.makedirs(os.path.dirname(rule), exist_ok=True)
    action = ["-E", "-P", "-dU", "-MD", "-MF", rule, "-MT", "unit"]
    result = subprocess.run(compile_command(config, release, source,
                                            config["module_include_dirs"],
                                            config["module_definitions"], action),
                            capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return None
    with open(rule, encoding="utf-8") as text:
        return result.stdout, set(dependency_paths(text.read()))


def releases_alike(config, newest, older, unit):
    """The older releases against which the unit, which read no {fmt} header against the
    newest, is the same translation unit as against the newest: preprocessed against it, it
    reads the same files and gives the same text, expanding or testing the same macros (so
    nothing of {fmt} was read or looked for, __has_include included)."""
    reference = preprocessed(config, newest, unit)
    if reference is None:
        return []
    return [release for release in older if preprocessed(config, release, unit) == reference]


def compile_unit(config, release, unit):
    return compile_source(config, release, unit, config["module_include_dirs"],
                          config["module_definitions"])


# Every unit is compiled to object code at the build's own flags (-O2, warnings as errors)
# against every release, not just to the end of the front end: what a release's API offers
# is the front end's matter, but GCC's optimiser warns about code the release's headers put
# into the module's functions (-Warray-bounds, -Wstringop-overflow, -Wmaybe-uninitialized),
# which -fsyntax-only would never see. A unit that reads no {fmt} header is, with the one
# nlohmann JSON release, the same translation unit against every {fmt} release, and its
# compile against the newest stands for all of them.
def compile_all(config, releases, pool):
    """Every unit against every release; True when all compiled cleanly."""
    newest, older = releases[-1], releases[:-1]
    jobs = {}
    first = {pool.submit(compile_unit, config, newest, unit): unit for unit in config["units"]}
    alike_jobs = {}
    for job in concurrent.futures.as_completed(first):
        unit = first[job]
        jobs[(newest.name, unit)] = job
        failure, libraries = job.result()
        if not failure and "fmt" not in libraries:
            alike_jobs[unit] = pool.submit(releases_alike, config, newest, older, unit)
        else:
            for release in older:
                jobs[(release.name, unit)] = pool.submit(compile_unit, config, release, unit)
    once = 0
    for unit, job in alike_jobs.items():
        alike = job.result()
        once += len(alike) == len(older)
        for release in older:
            jobs[(release.name, unit)] = (outcome(jobs[(newest.name, unit)])
                                          if release in alike else
                                          pool.submit(compile_unit, config, release, unit))
    ok = True
    for release in releases:
        release_ok = True
        read = set()
        for unit in config["units"]:
            failure, libraries = outcome(jobs[(release.name, unit)])
            if failure:
                report(failure)
                release_ok = False
            read |= libraries
        for name in sorted(set(release.libraries) - read):
            report(f"no unit read {name} headers from {release.libraries[name]}: the check "
                   "proves nothing about that release")
            release_ok = False
        ok = ok and release_ok
        if release_ok:
            report(f"{len(config['units'])} units compile against {release.name} and "
                   f"nlohmann-json-{config['json_release']} (header-only, -Werror)")
    if ok:
        report(f"{once} of them read no {{fmt}} header and against every release are the same "
               "translation unit (the same files read, the same text preprocessed): compiled "
               "once")
    return ok


def outcome(job):
    """A job's result, or the result itself where none was needed."""
    return job.result() if isinstance(job, concurrent.futures.Future) else job


def build_program(config, release, pool):
    """The console-format suites against the release; the program's path, or None."""
    jobs = [pool.submit(compile_source, config, release, source, config["test_include_dirs"],
                        config["test_definitions"]) for source in config["test_sources"]]
    failures = [job.result()[0] for job in jobs if job.result()[0]]
    for failure in failures:
        report(failure)
    if failures:
        return None
    program = os.path.join(release.work, "console-format-tests")
    objects = [release.object_path(config, source)
               for source in config["test_sources"] + config["units"]]
    command = [config["compiler"], *objects, *config["link_libraries"],
               f"-Wl,-rpath,{config['runtime_dir']}", "-o", program]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        report(f"linking the console-format suites against {release.name} failed:\n"
               + result.stderr.rstrip())
        return None
    symbols = subprocess.run([config["nm"], "-C", program], capture_output=True, text=True,
                             check=True).stdout
    major = int(release.fmt.split(".")[0])
    foreign = foreign_fmt_namespaces(symbols, major)
    if foreign or f"fmt::v{major}::" not in symbols:
        report(f"{program} holds {', '.join(foreign) or 'no'} {{fmt}} code other than "
               f"{release.name}'s fmt::v{major}")
        return None
    return program


def run_suites(config, program, name):
    """Runs the console-format suites of one program; their outcomes, or None."""
    output = os.path.join(os.path.dirname(program), f"{name}.json")
    if os.path.exists(output):
        os.remove(output)
    pattern = ":".join(f"{suite}.*" for suite in config["suites"])
    result = subprocess.run([program, f"--gtest_filter={pattern}", f"--gtest_output=json:{output}"],
                            capture_output=True, text=True, cwd=os.path.dirname(program))
    if not os.path.exists(output):
        report(f"{program} wrote no test report (exit status {result.returncode}):\n"
               + (result.stdout + result.stderr).rstrip())
        return None
    outcomes = gtest_outcomes(output)
    if not all(outcomes.values()):
        report(f"{name}: {program} failed:\n" + result.stdout.rstrip())
    elif result.returncode != 0:
        report(f"{name}: {program} ended with exit status {result.returncode} after its tests "
               "passed:\n" + (result.stdout + result.stderr).rstrip())
        return None
    return outcomes


def compare_suites(config, release, program):
    """The suites against the release pass exactly as this build's own."""
    os.makedirs(release.work, exist_ok=True)
    reference = run_suites(config, config["reference_tests"], "this-build")
    if reference is None:
        return False
    ours = run_suites(config, program, release.name)
    if ours is None:
        return False
    ok = True
    for test in sorted(set(reference) | set(ours)):
        if test not in ours:
            report(f"{test} runs in this build, not against {release.name}")
            ok = False
        elif test not in reference:
            report(f"{test} runs against {release.name}, not in this build")
            ok = False
        elif reference[test] != ours[test]:
            state = {True: "passes", False: "fails"}
            report(f"{test} {state[reference[test]]} in this build, "
                   f"{state[ours[test]]} against {release.name}")
            ok = False
    if not reference or not all(reference.values()) or not all(ours.values()):
        ok = False
    if ok:
        report(f"the {len(ours)} tests of {', '.join(config['suites'])} pass against "
               f"{release.name} as in this build")
    return ok


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as text:
        config = json.load(text)
    try:
        deps = deps_folder(config)
        if deps is None:
            return SKIPPED
        releases = [Release(config, deps, fmt) for fmt in config["fmt_releases"]]
        for release in releases:
            release.check_folders()
        shutil.rmtree(config["work_dir"], ignore_errors=True)
        with concurrent.futures.ThreadPoolExecutor(config["jobs"]) as pool:
            if not compile_all(config, releases, pool):
                return 1
            newest = releases[-1]
            program = build_program(config, newest, pool)
        if program is None or not compare_suites(config, newest, program):
            return 1
    except (OSError, RuntimeError, subprocess.CalledProcessError) as error:
        report(f"error: {error}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
