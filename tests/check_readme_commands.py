#!/usr/bin/env python3
"""Runs every command the README shows, as a reader would type it.

Each ```sh block of README.md is a list of commands: a line that starts with
"$ " is a command whose output follows it up to the next command or the end
of the block, and must be printed exactly; in a block without "$ " every line
is a command (a line ending in a backslash goes on on the next). The commands
run in a folder of their own, laid out as the repository is (examples/,
blender/ and scripts/ linked in, build/release/bin/ the build's programs,
shot.json a copy of the bundled example and DIR/flycue/shot.json beside it),
so they write nothing into the checkout. A command that needs Blender runs
where Blender is installed. Each ```json block is an animation file, which
flycue-check must load, or a capture file (its "format" says so), which the
add-on's reader must read. Each ```csv block is the start of the probe file
(DIR/flycue/probe.csv) that the commands before it wrote: its lines must be
the file's first lines, but for the steady clock's column (steady_s, the
machine's own), which must hold numbers that never decrease. Each ```bat
block holds commands for Windows, which
run elsewhere, as a few sh commands do: each is named below with what runs
it. A block of another kind, or a command neither run here nor named there,
fails the check, so a new one cannot go untested.

Usage: check_readme_commands.py --source REPOSITORY --bin FOLDER --work DIR [--blender BLENDER]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# Commands run by another test or by CI, not here, and why.
RUN_ELSEWHERE = {
    "scripts/demo": "installs packages and builds a tree of its own; CI runs it (.ci/run)",
    "scripts/test": "CI itself (.ci/run runs it)",
    "cmake --preset msvc": "Windows with Visual Studio only; the cl line below stands in "
                           "(ReadmeCommandLine)",
    "cmake --build --preset msvc": "Windows with Visual Studio only",
    "cmake --install build/msvc --config Release": "Windows with Visual Studio only",
    "cmake --build --preset msvc --target flycue-swap": "Windows with Visual Studio only, "
                                                        "and the game running",
    "cl ": "Windows with Visual Studio only; ReadmeCommandLine compiles it with MinGW-w64",
}


def elsewhere(command):
    """Why the command is not run here, or None."""
    command = re.sub(r"\s+#.*$", "", command)  # a comment after it
    for start, reason in RUN_ELSEWHERE.items():
        if command == start or (start.endswith(" ") and command.startswith(start)):
            return reason
    return None


def blocks_of(text):
    """(kind, body) of each fenced block, indented ones too."""
    found = []
    for indent, kind, body in re.findall(r"^( *)```(\w*)\n(.*?)^\1```", text,
                                         flags=re.MULTILINE | re.DOTALL):
        lines = [line[len(indent):] for line in body.split("\n")]
        found.append((kind, "\n".join(lines)))
    return found


def windows_commands(body):
    """The commands of a cmd.exe block, a caret at a line's end going on on the next."""
    commands, pending = [], ""
    for line in body.rstrip("\n").split("\n"):
        if line.rstrip().endswith("^"):
            pending += line.rstrip()[:-1]
            continue
        commands.append((pending + line).strip())
        pending = ""
    return commands


def commands_of(blocks):
    """(command, expected output or None) for each command of each sh block, in order."""
    found = []
    for kind, block in blocks:
        if kind != "sh":
            continue
        lines = block.rstrip("\n").split("\n")
        prompted = any(line.startswith("$ ") for line in lines)
        command, output = None, []
        pending = ""
        for line in lines:
            if prompted and not line.startswith("$ ") and command is not None:
                output.append(line)
                continue
            line = line[2:] if prompted else line
            if line.endswith("\\"):
                pending += line[:-1] + " "
                continue
            if command is not None:
                found.append((command, "\n".join(output) + "\n" if prompted else None))
            command, output, pending = pending + line, [], ""
        if command is not None:
            found.append((command, "\n".join(output) + "\n" if prompted else None))
    return found


def is_capture(body):
    """Whether a JSON block is a capture file rather than an animation file."""
    return body.lstrip().startswith('{"format": "flycue capture"')


def capture_problem(source, body):
    """None when the add-on's reader (plain Python, no Blender) reads the
    capture in body, else what it says is wrong."""
    sys.path.insert(0, os.path.join(source, "blender"))
    from flycue.io.capture_file import parse_capture
    from flycue.io.errors import FlycueError
    try:
        parse_capture(body.encode("utf-8"), "the README's capture")
    except FlycueError as error:
        return str(error)
    return None


PROBE_FILE = os.path.join("DIR", "flycue", "probe.csv")


def probe_problem(work, body):
    """None when the lines of a csv block are the first lines of the probe
    file the commands wrote (the steady clock's values apart), else what differs."""
    path = os.path.join(work, PROBE_FILE)
    if not os.path.exists(path):
        return "no command wrote " + PROBE_FILE
    with open(path, encoding="utf-8") as stream:
        written = stream.read().splitlines()
    shown = body.splitlines()
    if len(shown) > len(written):
        return "the README shows more lines than the file has"
    steady = None
    for number, (readme, real) in enumerate(zip(shown, written)):
        readme_fields, real_fields = readme.split(","), real.split(",")
        if number == 0:
            if readme != real or readme_fields[0] != "steady_s":
                return "the header is not the file's: " + real
            continue
        if readme_fields[1:] != real_fields[1:]:
            return "line %d is not the file's: %s" % (number + 1, real)
        try:
            value = float(readme_fields[0])
        except ValueError:
            return "line %d: its steady_s is no number" % (number + 1)
        if steady is not None and value < steady:
            return "line %d: the steady clock goes back" % (number + 1)
        steady = value
    return None


def lay_out(work, source, programs):
    """The folder the commands run in."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "build", "release"))
    os.symlink(programs, os.path.join(work, "build", "release", "bin"))
    for folder in ("examples", "blender", "scripts"):
        os.symlink(os.path.join(source, folder), os.path.join(work, folder))
    example = os.path.join(source, "examples", "data", "flycue", "orbit.json")
    shutil.copy(example, os.path.join(work, "shot.json"))
    os.makedirs(os.path.join(work, "DIR", "flycue"))
    shutil.copy(example, os.path.join(work, "DIR", "flycue", "shot.json"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--blender")
    options = parser.parse_args()
    source = os.path.abspath(options.source)
    work = os.path.abspath(options.work)
    lay_out(work, source, os.path.abspath(options.bin))
    environment = dict(os.environ)
    if options.blender:
        # "blender" as the README types it is the one the build found.
        shim = os.path.join(work, "shim")
        os.makedirs(shim)
        os.symlink(os.path.abspath(options.blender), os.path.join(shim, "blender"))
        environment["PATH"] = shim + os.pathsep + environment.get("PATH", "")

    with open(os.path.join(source, "README.md"), encoding="utf-8") as stream:
        blocks = blocks_of(stream.read())
    commands = commands_of(blocks)
    if not commands:
        raise SystemExit("FAILED: the README shows no commands")
    failures = 0
    ran = 0
    for number, (kind, body) in enumerate(blocks):
        if kind == "json" and is_capture(body):
            problem = capture_problem(source, body)
            if problem:
                failures += 1
                print("FAILED: the README's capture file: " + problem, file=sys.stderr)
            else:
                print("ok: the README's capture file reads")
        elif kind == "json":
            example = os.path.join(work, "example-%d.json" % number)
            with open(example, "w", encoding="utf-8") as stream:
                stream.write(body)
            commands.append(("build/release/bin/flycue-check " + example, None))
        elif kind == "bat":
            for command in windows_commands(body):
                if elsewhere(command) is None:
                    failures += 1
                    print("FAILED: a Windows command no test runs: " + command, file=sys.stderr)
                else:
                    print("elsewhere: %s (%s)" % (command.split(" /")[0], elsewhere(command)))
        elif kind != "sh" and kind != "csv":
            failures += 1
            print("FAILED: a ```%s block, which this check does not know" % kind, file=sys.stderr)
    for command, expected in commands:
        if elsewhere(command) is not None:
            print("elsewhere: %s (%s)" % (command, elsewhere(command)))
            continue
        if command.startswith("blender ") and not options.blender:
            print("skipped, no Blender: " + command)
            continue
        result = subprocess.run(command, shell=True, cwd=work, env=environment,
                                capture_output=True, text=True, timeout=300)
        ran += 1
        problem = None
        if result.returncode != 0:
            problem = "exit status %d" % result.returncode
        elif expected is not None and result.stdout != expected:
            problem = "its output is not the README's:\n" + result.stdout
        if problem:
            failures += 1
            print("FAILED: %s: %s\n%s" % (command, problem, result.stderr), file=sys.stderr)
        else:
            print("ok: " + command)
    for kind, body in blocks:
        if kind != "csv":
            continue
        problem = probe_problem(work, body)
        ran += 1
        if problem:
            failures += 1
            print("FAILED: the README's probe file: " + problem, file=sys.stderr)
        else:
            print("ok: the README's probe file is the session's")
    print("%d passed, %d failed" % (max(ran - failures, 0), failures))
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
