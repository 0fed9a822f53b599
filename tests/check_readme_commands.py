#!/usr/bin/env python3
"""Runs every command the README shows, as a reader would type it.

The README is README.md and the pages of docs/ it links to (DOCUMENTS, in that
order, their blocks read as one text). Each ```sh block there is a list of commands: a line that starts with
"$ " is a command whose output follows it up to the next command or the end
of the block, and must be printed exactly; in a block without "$ " every line
is a command (a line ending in a backslash goes on on the next). The commands
run in a folder of their own, laid out as the repository is (examples/,
blender/ and scripts/ linked in, build/release/bin/ the build's programs,
shot.json a copy of the bundled example and DIR/flycue/shot.json beside it),
so they write nothing into the checkout. A command that needs Blender runs
where Blender is installed. Each ```json block is an animation file, which
flycue-check must load, or a capture file (its "format" says so), which the
add-on's reader must read, and whose rows must be the first rows of each
actor's track in the capture the commands wrote (DIR/flycue/play.json). With
Blender, the export's summary the README quotes ("to play it on the captured
replay: ...") must be the one an export of a camera aimed at the ball over
that capture, imported at 100, prints. Each ```csv block is the start of the probe file
(DIR/flycue/probe.csv) that the commands before it wrote: its lines must be
the file's first lines, but for the steady clock's column (steady_s, the
machine's own), which must hold numbers that never decrease. Each ```bat
block holds commands for Windows, which
run elsewhere, as a few sh commands do: each is named below with what runs
it. A block of another kind, or a command neither run here nor named there,
fails the check, so a new one cannot go untested. Every relative link and
#anchor of the README, its docs/ pages, CONTRIBUTING.md and blender/README.md
must lead to a file and a heading that are there (LINKED).

Usage: check_readme_commands.py --source REPOSITORY --bin FOLDER --work DIR [--blender BLENDER]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

# The README's text, in the order its commands run.
DOCUMENTS = ["README.md", "docs/animation-file.md", "docs/capture-file.md",
             "docs/checker.md", "docs/console-commands.md", "docs/host-program.md",
             "docs/windows-build.md"]
# The files whose links must resolve: the README's and the other guides.
LINKED = DOCUMENTS + ["CONTRIBUTING.md", "blender/README.md"]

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


def anchor_of(heading):
    """The #anchor GitHub gives a heading: lower case, punctuation but - and _
    dropped, spaces as -."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(text):
    """The anchors of a Markdown text's headings (outside fenced blocks), a
    repeated one numbered as GitHub numbers it."""
    found, seen = set(), {}
    text = re.sub(r"^( *)```.*?^\1```", "", text, flags=re.MULTILINE | re.DOTALL)
    for heading in re.findall(r"^#{1,6} (.+)$", text, flags=re.MULTILINE):
        anchor = anchor_of(heading)
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        found.add(anchor if count == 0 else "%s-%d" % (anchor, count))
    return found


def link_problems(source, names):
    """What does not resolve among the relative links and #anchors of the
    Markdown files names (paths in source): one line each."""
    problems = []
    for name in names:
        path = os.path.join(source, name)
        with open(path, encoding="utf-8") as stream:
            text = stream.read()
        prose = re.sub(r"^( *)```.*?^\1```", "", text, flags=re.MULTILINE | re.DOTALL)
        prose = re.sub(r"`[^`\n]*`", "", prose)
        for target in re.findall(r"\]\(([^)\s]+)\)", prose):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue  # https:, mailto: and the like
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) \
                if file_part else path
            if not os.path.exists(linked):
                problems.append("%s: %s: no such file" % (name, target))
                continue
            if anchor and linked.endswith(".md"):
                with open(linked, encoding="utf-8") as stream:
                    if anchor not in anchors_of(stream.read()):
                        problems.append("%s: %s: no such heading" % (name, target))
    return problems


def readme_text(source):
    """The README's documents, one after the other."""
    parts = []
    for name in DOCUMENTS:
        with open(os.path.join(source, name), encoding="utf-8") as stream:
            parts.append(stream.read())
    return "\n".join(parts)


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


CAPTURE_FILE = os.path.join("DIR", "flycue", "play.json")


def capture_rows_problem(work, body):
    """None when the README's capture block holds what the session's capture
    file does (its replay and columns, each track's first rows), else what differs."""
    import json
    path = os.path.join(work, CAPTURE_FILE)
    if not os.path.exists(path):
        return "no command wrote " + CAPTURE_FILE
    with open(path, encoding="utf-8") as stream:
        written = json.load(stream)
    shown = json.loads(body)
    for member in ("format", "version", "replay", "columns"):
        if shown.get(member) != written.get(member):
            return "its %s is not the file's: %r" % (member, written.get(member))
    for track in shown["tracks"]:
        same = [other for other in written["tracks"]
                if all(other.get(key) == track.get(key) for key in ("actor", "player", "team"))]
        if len(same) != 1:
            return "the file has no track of %s" % (track.get("player") or track["actor"])
        rows = [row for segment in track["segments"] for row in segment]
        first = [row for segment in same[0]["segments"] for row in segment][:len(rows)]
        if rows != first:
            return "the rows of %s are not the file's: %r" % (
                track.get("player") or track["actor"], first)
    if shown["time_range"][0] != written["time_range"][0]:
        return "its first time is not the file's: %r" % written["time_range"][0]
    return None


# The route's Blender end: the session's capture imported at 100 into a 60 fps
# scene, a camera aimed at the ball, the export's summary printed.
ROUTE_SCRIPT = r"""
import sys, bpy
sys.path.insert(0, %(addon)r)
import flycue
from flycue.blender import bake
flycue.register()
scene = bpy.context.scene
for thing in list(scene.objects):
    bpy.data.objects.remove(thing)
scene.render.fps, scene.render.fps_base = 60, 1
scene.frame_start = 1
assert bpy.ops.import_scene.flycue_capture(filepath=%(capture)r) == {'FINISHED'}
camera = bpy.data.objects.new("shot", bpy.data.cameras.new("shot"))
scene.collection.objects.link(camera)
camera.location = (-35.0, 0.0, 10.0)
track = camera.constraints.new('TRACK_TO')
track.target = bpy.data.objects["ball"]
track.track_axis, track.up_axis = 'TRACK_NEGATIVE_Z', 'UP_Y'
scene.camera = camera
print("summary: " + bake.export(scene, %(shot)r).summary(%(shot)r))
"""
ROUTE_QUOTE = r"`(to play it on the captured replay: [^`]*)`"


def route_problem(source, work, text, environment):
    """None when each export summary the README quotes is what Blender prints
    for the session's capture, else what it prints."""
    quotes = {re.sub(r"\s+", " ", quote) for quote in re.findall(ROUTE_QUOTE, text)}
    if not quotes:
        return "the README quotes no export summary of a capture"
    script = os.path.join(work, "route.py")
    with open(script, "w", encoding="utf-8") as stream:
        stream.write(ROUTE_SCRIPT % {"addon": os.path.join(source, "blender"),
                                     "capture": os.path.join(work, CAPTURE_FILE),
                                     "shot": os.path.join(work, "route", "shot.json")})
    os.makedirs(os.path.join(work, "route"), exist_ok=True)
    result = subprocess.run(["blender", "-b", "--factory-startup", "--python-exit-code", "1",
                             "--python", script], cwd=work, env=environment,
                            capture_output=True, text=True, timeout=300)
    found = re.search(r"(to play it on the captured replay: .*)$", result.stdout, re.M)
    if result.returncode != 0 or not found:
        return "the export failed: " + (result.stderr or result.stdout)[-1000:]
    wrong = sorted(quote for quote in quotes if quote != found.group(1))
    if wrong:
        return "the export prints %r, not %r" % (found.group(1), wrong[0])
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

    text = readme_text(source)
    blocks = blocks_of(text)
    commands = commands_of(blocks)
    if not commands:
        raise SystemExit("FAILED: the README shows no commands")
    failures = 0
    ran = 0
    for problem in link_problems(source, LINKED):
        failures += 1
        print("FAILED: a link: " + problem, file=sys.stderr)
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
    for kind, body in blocks:
        if kind != "json" or not is_capture(body):
            continue
        problem = capture_rows_problem(work, body)
        ran += 1
        if problem:
            failures += 1
            print("FAILED: the README's capture file: " + problem, file=sys.stderr)
        else:
            print("ok: the README's capture file is the session's")
    if options.blender:
        problem = route_problem(source, work, text, environment)
        ran += 1
        if problem:
            failures += 1
            print("FAILED: the README's export summary: " + problem, file=sys.stderr)
        else:
            print("ok: the README's export summary is Blender's")
    else:
        print("skipped, no Blender: the README's export summary")
    print("%d passed, %d failed" % (max(ran - failures, 0), failures))
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
