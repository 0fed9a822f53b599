#!/usr/bin/env python3
"""Compiles the module as the README's single `cl` command line builds it, with the MinGW-w64
cross compiler against the platform's SDK headers (BAKKESMOD_SDK_DIR).

  readme_command_line.py CONFIG

The line is read from the Windows build page itself (docs/windows-build.md, section "Without
CMake"), so the two cannot drift. Each
of its flags is translated for g++ (a flag without a translation is refused, so a new one forces
the table below to grow), its file names and wildcards are expanded as cl expands them, and
exactly those files are compiled to the end of the front end (no link: the SDK's import library
is MSVC's), with only the include folders and definitions the line gives. FMT and JSON, the line's names for the two
libraries' folders, are folders laid out as the libraries' releases are (include/fmt,
include/nlohmann). The files must also be exactly the module's units as CMake builds them.

CONFIG is the JSON file the build writes. Exit status 0 on success, 77 when BAKKESMOD_SDK_DIR is
not set (the test is skipped), 1 on a failure.
"""

import concurrent.futures
import fnmatch
import json
import os
import re
import shutil
import subprocess
import sys

import real_sdk_check
import sdk_view

SECTION = "## Without CMake"

# cl's flags and what each becomes for g++, with the reason; a flag matches one pattern in full
# ('-' spelt as '/'). /D and /I, whose value may be the next word, are VALUE_FLAGS.
FLAGS = [
    (r"/std:c\+\+20", lambda m: ["-std=c++20"], "the language standard"),
    (r"/O2", lambda m: ["-O2"], "optimise for speed"),
    (r"/MD", lambda m: [],
     "the C runtime as a DLL: a choice for the link; MinGW-w64 has one C runtime, and the "
     "macros /MD defines (_DLL, _MT) are read neither by the module nor by the SDK's headers"),
    (r"/EHsc", lambda m: ["-fexceptions"],
     "C++ exceptions (GCC's model needs no promise about extern \"C\" functions)"),
    (r"/fp:precise", lambda m: ["-ffp-contract=off", "-fno-fast-math"],
     "no contraction into fused multiply-adds, no value-changing optimisations"),
    (r"/utf-8", lambda m: ["-finput-charset=UTF-8", "-fexec-charset=UTF-8"],
     "sources and string literals in UTF-8"),
    (r"/Zc:__cplusplus", lambda m: [], "__cplusplus names the standard: GCC's always does"),
    (r"/LD", lambda m: [], "link a DLL: the link's concern, nothing compiles differently"),
    (r"/Fe:?(.+)", lambda m: [], "the DLL's name: the link's concern"),
]
VALUE_FLAGS = ("/D", "/I")

# cl compiles these as C++; a file of another kind named on the line goes to the linker.
CXX_EXTENSIONS = (".cpp", ".cxx", ".cc")


class LineError(Exception):
    """The README's line is not one this check can follow, or cl would not accept it."""


def readme_line(text):
    """The cl command of the README's section SECTION, its continuation lines joined."""
    section = text.split("\n" + SECTION + "\n", 1)
    if len(section) != 2:
        raise LineError(f"the README has no section \"{SECTION}\"")
    body = re.split(r"^## ", section[1], maxsplit=1, flags=re.MULTILINE)[0]
    blocks = []
    lines = body.split("\n")
    i = 0
    while i < len(lines):
        fence = re.match(r"^(\s*)```", lines[i])
        i += 1
        if not fence:
            continue
        block = []
        while i < len(lines) and not re.match(r"^\s*```", lines[i]):
            block.append(lines[i][len(fence[1]):])
            i += 1
        i += 1
        if block and re.match(r"cl(\s|$)", block[0]):
            blocks.append(block)
    if len(blocks) != 1:
        raise LineError(f"the README's section \"{SECTION}\" holds {len(blocks)} cl command "
                        "lines, not one")
    joined = ""
    for line in blocks[0]:
        line = line.rstrip()
        if line.endswith("^"):
            joined += line[:-1]  # cmd.exe: a caret at the end continues the line
        else:
            joined += line + "\n"
    command = joined.strip()
    if "\n" in command:
        raise LineError("the cl command line is several commands: each line but the last must "
                        "end in ^")
    return command


def check_variables(line, placeholders):
    """Every %NAME% of the line is one of the placeholder folders: cmd.exe would put the
    variable's value there, and the check puts the folder it stands for."""
    for name in re.findall(r"%[^%\s]+%", line):
        if name.upper() not in (known.upper() for known in placeholders):
            raise LineError(f"{name} is not a variable this check knows")


def split_words(line):
    """The words cl receives, by the Microsoft C runtime's rules: blanks separate, double quotes
    group and are dropped, backslashes are literal except before a double quote."""
    words = []
    word = None
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if c == "\\":
            run = len(line[i:]) - len(line[i:].lstrip("\\"))
            if i + run < len(line) and line[i + run] == '"':
                word = (word or "") + "\\" * (run // 2)
                if run % 2:
                    word += '"'
                    i += run + 1
                else:
                    i += run  # the quote itself toggles below
                continue
            word = (word or "") + "\\" * run
            i += run
            continue
        if c == '"':
            quoted = not quoted
            word = word or ""
        elif c in " \t" and not quoted:
            if word is not None:
                words.append(word)
            word = None
        elif c in "^&|<>" and not quoted:
            raise LineError(f"{c} in the cl command line: cmd.exe would read it, not cl")
        else:
            word = (word or "") + c
        i += 1
    if quoted:
        raise LineError("the cl command line has an unclosed double quote")
    if word is not None:
        words.append(word)
    return words


class Translation:
    """What the line asks of the compile: g++ options, definitions, include folders in order,
    source names (with wildcards), and the inputs of the link."""

    def __init__(self):
        self.options = []
        self.definitions = []
        self.include_dirs = []
        self.sources = []
        self.link_inputs = []


def translate(words):
    if not words or words[0].lower() not in ("cl", "cl.exe"):
        raise LineError("the command is not cl")
    result = Translation()
    words = words[1:]
    i = 0
    while i < len(words):
        word = words[i]
        i += 1
        if word.lower() == "/link" or word.lower() == "-link":
            result.link_inputs = words[i:]
            break
        if not word.startswith(("/", "-")):
            result.sources.append(word)
            continue
        flag = "/" + word[1:]
        value_flag = next((f for f in VALUE_FLAGS if flag.startswith(f)), None)
        if value_flag:
            value = flag[len(value_flag):]
            if not value:
                if i == len(words):
                    raise LineError(f"{word} without a value")
                value = words[i]
                i += 1
            if value_flag == "/D":
                result.definitions.append(value.replace("#", "=", 1) if "=" not in value
                                          else value)
            else:
                result.include_dirs.append(value)
            continue
        for pattern, options, _reason in FLAGS:
            match = re.fullmatch(pattern, flag)
            if match:
                result.options += options(match)
                break
        else:
            raise LineError(f"{word} has no translation for MinGW-w64 g++: add it to FLAGS in "
                            f"{os.path.basename(__file__)}, with what it means to the compile")
    if not result.sources:
        raise LineError("the cl command line names no source file")
    return result


def folder_path(spelled, folders, source_dir):
    """A folder or file name of the line as a path here: Windows separators as /, a first part
    that names one of the placeholder folders (FMT, JSON) replaced by it, the rest from the
    repository, where the line is run."""
    parts = spelled.replace("\\", "/").split("/")
    for name, folder in folders.items():
        if parts[0] == name or (name.startswith("%") and parts[0].upper() == name.upper()):
            return os.path.normpath(os.path.join(folder, *parts[1:]))
    path = "/".join(parts)
    return os.path.normpath(path if os.path.isabs(path) else os.path.join(source_dir, path))


def resolve_folder(root, relative):
    """relative (parts separated by /) under root, each part found without regard to case, as
    Windows finds it; None when there is no such folder."""
    current = root
    for part in relative.split("/"):
        if part in ("", "."):
            continue
        if part == "..":
            current = os.path.dirname(current)
            continue
        names = {name.lower(): name for name in os.listdir(current)}
        found = os.path.join(current, names.get(part.lower(), part))
        if part.lower() not in names or not os.path.isdir(found):
            return None
        current = found
    return current


def expand_sources(patterns, source_dir):
    """The files cl compiles for the line's names, relative to the repository with /: a wildcard
    (* or ?) in the last part matches the names in that one folder, without regard to case."""
    files = []
    for pattern in patterns:
        spelled = pattern.replace("\\", "/")
        folder, _, name = spelled.rpartition("/")
        if any(c in folder for c in "*?"):
            raise LineError(f"{pattern}: cl takes wildcards in the file name only")
        directory = resolve_folder(source_dir, folder)
        if directory is None:
            raise LineError(f"{pattern}: cl cannot open source file (no folder {folder})")
        entries = sorted(os.listdir(directory))
        matched = [entry for entry in entries
                   if os.path.isfile(os.path.join(directory, entry))
                   and fnmatch.fnmatchcase(entry.lower(), name.lower())]
        if not any(c in name for c in "*?"):
            matched = matched[:1]
        else:
            # Where the file system keeps short (8.3) names, *.cpp also takes x.cppm through
            # its short name X~1.CPP: which it takes differs from machine to machine.
            stem, dot, extension = name.rpartition(".")
            if dot and len(extension) == 3 and not any(c in extension for c in "*?"):
                for entry in entries:
                    longer = entry.lower().rpartition(".")[2]
                    if (len(longer) > 3 and longer.startswith(extension.lower())
                            and fnmatch.fnmatchcase(entry.lower(), name.lower() + "*")):
                        raise LineError(f"{pattern} also matches {entry} through its short "
                                        "name on some Windows file systems: rename it")
        if not matched:
            raise LineError(f"{pattern}: cl cannot open source file (nothing matches)")
        for entry in matched:
            path = os.path.relpath(os.path.join(directory, entry), source_dir).replace("\\", "/")
            if not entry.lower().endswith(CXX_EXTENSIONS):
                raise LineError(f"{path}, matched by {pattern}, is not a C++ source: cl would "
                                "hand it to the linker")
            if path not in files:
                files.append(path)
    return files


# What the line decides (its files, include folders, definitions, standard, character sets and
# the macros its optimisation and floating-point options define) is read by the preprocessor
# and the front end: with -fsyntax-only each file still finds every include, expands every macro
# and declares, instantiates and evaluates all it uses, so a file the line cannot compile fails
# here as it would making an object. Only the optimiser's and code generator's work is left
# out: RealSdkCompile makes objects of the same files against the same headers with the same
# compiler, its warnings errors. Of GCC's warnings (the line turns on none), those the optimiser
# raises would no longer be shown or counted: making objects shows the same messages as this
# for every file of the module against the SDK, and its warnings about the SDK are front-end
# warnings about its declarations.
FRONT_END_ONLY = ["-fsyntax-only"]


def compile_file(config, command, source):
    result = subprocess.run(command + [*FRONT_END_ONLY, source], cwd=config["source_dir"],
                            capture_output=True, text=True)
    return source, result.returncode, result.stderr.rstrip()


def check(config, sdk):
    with open(config["readme"], encoding="utf-8") as text:
        line = readme_line(text.read())
    real_sdk_check.report(f"README: {line}")
    folders = {**config["placeholder_folders"], "%BAKKESMOD_SDK_DIR%": sdk}
    check_variables(line, folders)
    wanted = translate(split_words(line))

    # The SDK's include folder as GCC can read it (names in another case, backslashes), and
    # MSVC's own spellings the SDK's headers use; everything else as the line gives it.
    shutil.rmtree(config["work_dir"], ignore_errors=True)
    view = os.path.join(config["work_dir"], "sdk-include")
    unresolved = sdk_view.make_view(os.path.join(sdk, "include"), view)
    if unresolved:
        raise RuntimeError("the SDK's headers name files it does not hold:\n" +
                           "\n".join(unresolved))
    includes = []
    for spelled in wanted.include_dirs:
        folder = folder_path(spelled, folders, config["source_dir"])
        if not os.path.isdir(folder):
            raise LineError(f"/I{spelled}: there is no folder {folder}")
        includes.append(view if os.path.samefile(folder, os.path.join(sdk, "include"))
                        else folder)
    # Only files after /link: the SDK's import library must be where the line says.
    for spelled in wanted.link_inputs:
        if spelled.startswith(("/", "-")):
            raise LineError(f"/link {spelled}: no linker option is known to this check")
        library = folder_path(spelled, folders, config["source_dir"])
        if not os.path.isfile(library):
            raise LineError(f"/link {spelled}: there is no file {library}")
    sources = expand_sources(wanted.sources, config["source_dir"])

    units = {os.path.relpath(unit, config["source_dir"]) for unit in config["units"]}
    same = True
    for source in sorted(set(sources) - units):
        real_sdk_check.report(f"{source}: on the README's line, not a unit of the module")
        same = False
    for unit in sorted(units - set(sources)):
        real_sdk_check.report(f"{unit}: a unit of the module, not on the README's line")
        same = False

    command = [config["compiler"], *wanted.options, *real_sdk_check.MSVC_SPELLINGS]
    command += [f"-D{definition}" for definition in wanted.definitions]
    command += [f"-I{folder}" for folder in includes]
    with concurrent.futures.ThreadPoolExecutor(config["jobs"]) as pool:
        results = list(pool.map(lambda source: compile_file(config, command, source), sources))
    failed = [(source, messages) for source, status, messages in results if status != 0]
    for source, messages in failed:
        real_sdk_check.report(f"{source} does not compile from the README's line:\n{messages}")
    if failed or not same:
        return False
    real_sdk_check.report(f"{len(sources)} files compile as the README's line names them, "
                          f"against {sdk}/include (MinGW-w64, {' '.join(command[1:])}):")
    for source in sources:
        real_sdk_check.report(f"  {source}")
    # The line asks for no warnings as errors; GCC's about the SDK's own headers (MSVC code)
    # are counted, any about the module's files shown.
    sdk_warnings = 0
    for source, _status, messages in results:
        for line in messages.splitlines():
            where = re.match(r"^(.+?):\d+:\d+: warning: ", line)
            if not where:
                continue
            path = os.path.abspath(os.path.join(config["source_dir"], where[1]))
            if path.startswith(view + os.sep):
                sdk_warnings += 1
            else:
                real_sdk_check.report(f"{source}: {line}")
    real_sdk_check.report(f"{sdk_warnings} of GCC's warnings are about the SDK's headers")
    return True


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as text:
        config = json.load(text)
    try:
        sdk = real_sdk_check.sdk_folder(config, {"compiler": real_sdk_check.TOOLS["compiler"]})
        if sdk is None:
            return real_sdk_check.SKIPPED
        return 0 if check(config, sdk) else 1
    except LineError as error:
        real_sdk_check.report(f"error: the README's cl command line: {error}")
        return 1
    except (OSError, RuntimeError) as error:
        real_sdk_check.report(f"error: {error}")
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
