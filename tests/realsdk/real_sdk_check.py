#!/usr/bin/env python3
"""Checks the module's sources against the platform's own SDK, found through BAKKESMOD_SDK_DIR.

  real_sdk_check.py compile CONFIG   every unit of the module compiles with the MinGW-w64
                                     cross compiler against the SDK's headers (the registration
                                     record's layout and values are checked in that compile),
                                     and calls the same host functions, with the same parameter
                                     types, as it does against the stand-in's headers
                                     (a unit that reads no host header is against both the
                                     same translation unit, which the compiler shows: it is
                                     compiled once)
  real_sdk_check.py link CONFIG      every host function those objects call is in the SDK's
                                     import library lib/pluginsdk.lib, returning there the type
                                     its declaration returns (in the SDK's headers and in the
                                     stand-in's)

CONFIG is the JSON file the build writes. Exit status 0 on success, 77 when BAKKESMOD_SDK_DIR
is not set (the test is skipped), 1 on a failure.
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

import host_symbols
import return_types
import sdk_view

SKIPPED = 77


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


TOOLS = {
    "compiler": "the MinGW-w64 C++ cross compiler (x86_64-w64-mingw32-g++-posix)",
    "nm": "x86_64-w64-mingw32-nm",
    "cxxfilt": "x86_64-w64-mingw32-c++filt",
    "llvm_nm": "llvm-nm",
    "llvm_undname": "llvm-undname",
}


# MSVC's own spellings that the SDK's headers use and GCC lacks, given to GCC for them: given
# here and nowhere in the module.
MSVC_SPELLINGS = ["-D__pragma(x)=", "-D_NODISCARD=[[nodiscard]]", "-fpermissive"]


def sdk_folder(config, tools=TOOLS):
    """The SDK's folder, or None when the checks are to be skipped; tools are those the check
    needs."""
    folder = config["sdk_dir"] or os.environ.get("BAKKESMOD_SDK_DIR", "")
    if not folder:
        if os.environ.get("FLYCUE_REAL_SDK_REQUIRED"):
            raise RuntimeError("BAKKESMOD_SDK_DIR is not set, and FLYCUE_REAL_SDK_REQUIRED "
                               "says this run must check against the platform's SDK")
        report("BAKKESMOD_SDK_DIR is not set: the module is not checked against the platform's "
               "SDK. Set it to the SDK's folder (the one holding include/ and lib/).")
        return None
    folder = os.path.normpath(os.path.join(config["source_dir"], folder))
    for part in ("include", "lib/pluginsdk.lib"):
        if not os.path.exists(os.path.join(folder, part)):
            raise RuntimeError(f"BAKKESMOD_SDK_DIR={folder} holds no {part}")
    for key, name in tools.items():
        if not config[key]:
            raise RuntimeError(f"{name} was not found when the build was configured "
                               "(scripts/install-deps windows)")
    return folder


def object_path(config, against, unit):
    relative = os.path.relpath(unit, config["source_dir"])
    return os.path.join(config["work_dir"], against, relative + ".o")


def compile_unit(config, against, include_dirs, unit):
    """Returns the compiler's messages, empty when the unit compiled cleanly."""
    return compile_file(config, against, include_dirs, unit, object_path(config, against, unit))


def compile_command(config, include_dirs, unit, action):
    """The compiler's command for the unit against one SDK's include options; action is what
    it makes (-c -o OBJECT, or -E ...)."""
    command = [config["compiler"], *config["options"], *action]
    command += [f"-D{definition}" for definition in config["definitions"]]
    command += [f"-I{folder}" for folder in config["module_include_dirs"]]
    command += include_dirs
    command += [f"-isystem{folder}" for folder in config["third_party_include_dirs"]]
    command.append(unit)
    return command


def compile_file(config, against, include_dirs, unit, output):
    """Compiles to output, with the files it read listed in output.d; returns the compiler's
    messages, empty when it compiled cleanly."""
    os.makedirs(os.path.dirname(output), exist_ok=True)
    action = ["-c", "-o", output, "-MD", "-MF", output + ".d"]
    result = subprocess.run(compile_command(config, include_dirs, unit, action),
                            capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return f"{unit} against {against}:\n{result.stderr.rstrip()}"
    return ""


def dependency_paths(make_rule):
    """The files a compiler's dependency output (-MD) names as prerequisites."""
    text = make_rule.replace("\\\n", " ")
    _, _, prerequisites = text.partition(": ")
    # A space inside a path is written "\ ".
    words = re.split(r"(?<!\\)\s+", prerequisites.strip())
    return [os.path.normpath(word.replace("\\ ", " ")) for word in words if word]


def read_dependencies(path):
    with open(path, encoding="utf-8") as text:
        return dependency_paths(text.read())


def within(path, folders):
    """Whether the path, as spelt or with its links resolved, lies in one of the folders."""
    for spelling in {os.path.abspath(path), os.path.realpath(path)}:
        for folder in folders:
            for root in {os.path.abspath(folder), os.path.realpath(folder)}:
                if os.path.commonpath([spelling, root]) == root:
                    return True
    return False


def host_folders(config, sdk):
    """Where a host header can come from: the SDK's view and its own folder, the stand-in."""
    return [os.path.join(config["work_dir"], "sdk-include"), os.path.join(sdk, "include"),
            config["stand_in_include_dir"]]


def preprocessed(config, against, include_dirs, unit):
    """The unit as the compiler proper reads it against one SDK: its text after preprocessing
    with every macro it expanded or tested (-dU), and the real paths of the files it read; None
    when it does not preprocess cleanly."""
    relative = os.path.relpath(unit, config["source_dir"])
    rule = os.path.join(config["work_dir"], "preprocessed", against, relative + ".d")
    os.makedirs(os.path.dirname(rule), exist_ok=True)
    action = ["-E", "-P", "-dU", "-MD", "-MF", rule, "-MT", "unit"]
    result = subprocess.run(compile_command(config, include_dirs, unit, action),
                            capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return None
    return result.stdout, {os.path.realpath(path) for path in read_dependencies(rule)}


def same_translation_unit(config, flags, folders, unit, sdk_dependencies):
    """Whether the unit against the stand-in is the translation unit it is against the SDK.
    So it is when its compile against the SDK read no host header (sdk_dependencies), and
    preprocessed against either it reads the same files and gives the same text, expanding or
    testing the same macros (so neither of the MSVC spellings is used): the compiler proper then
    reads the same input. The SDK's -fpermissive turns some errors into warnings, which -Werror
    makes errors again."""
    if any(within(path, folders) for path in sdk_dependencies):
        return False
    sdk = preprocessed(config, "sdk", flags["sdk"], unit)
    return sdk is not None and sdk == preprocessed(config, "stand-in", flags["stand-in"], unit)


def compile_against_sdk(config, flags, folders, unit):
    """Compiles the unit against the SDK; returns the compiler's messages and whether the unit
    is against the stand-in the same translation unit, whose object is then a copy of this."""
    messages = compile_unit(config, "sdk", flags["sdk"], unit)
    sdk_object = object_path(config, "sdk", unit)
    if messages or not same_translation_unit(config, flags, folders, unit,
                                             read_dependencies(sdk_object + ".d")):
        return messages, False
    stand_in_object = object_path(config, "stand-in", unit)
    os.makedirs(os.path.dirname(stand_in_object), exist_ok=True)
    shutil.copyfile(sdk_object, stand_in_object)
    return "", True


def include_flags(config):
    """The compiler's include options against each of the two SDKs."""
    view = os.path.join(config["work_dir"], "sdk-include")
    # The SDK's headers are system headers, so their own warnings stay quiet; their paths
    # are kept as the view spells them, so quoted includes start from the view's folders.
    # MSVC spellings GCC lacks, given here and nowhere in the module.
    real = ["-isystem", view, "-fno-canonical-system-headers", *MSVC_SPELLINGS]
    # The other system headers' paths (the compiler's, the libraries' in third_party/, a
    # link to their folders) are spelt as found against the stand-in too, so a unit that
    # reads no host header names them alike (their asserts' __FILE__) on both sides.
    stand_in = [f"-I{config['stand_in_include_dir']}", "-fno-canonical-system-headers"]
    return {"sdk": real, "stand-in": stand_in}


def compile_all(config, sdk):
    for against in ("sdk", "stand-in", "preprocessed"):
        shutil.rmtree(os.path.join(config["work_dir"], against), ignore_errors=True)
    view = os.path.join(config["work_dir"], "sdk-include")
    unresolved = sdk_view.make_view(os.path.join(sdk, "include"), view)
    if unresolved:
        raise RuntimeError("the SDK's headers name files it does not hold:\n" + "\n".join(unresolved))
    flags = include_flags(config)
    folders = host_folders(config, sdk)
    failures = []
    once = 0
    with concurrent.futures.ThreadPoolExecutor(config["jobs"]) as pool:
        sdk_jobs = {pool.submit(compile_against_sdk, config, flags, folders, unit): unit
                    for unit in config["units"]}
        stand_in_jobs = []
        # A unit's compile against the stand-in is queued as soon as its first compile says
        # it is needed.
        for job in concurrent.futures.as_completed(sdk_jobs):
            unit = sdk_jobs[job]
            messages, same = job.result()
            failures.append(messages)
            once += same
            if not same:
                stand_in_jobs.append(pool.submit(compile_unit, config, "stand-in",
                                                 flags["stand-in"], unit))
        failures += [job.result() for job in stand_in_jobs]
    failures = [failure for failure in failures if failure]
    for failure in failures:
        report(failure)
    if failures:
        return False
    report(f"{len(config['units'])} units compile against {sdk}/include (MinGW-w64, -Werror)")
    report(f"{once} of them read no host header and against the stand-in are the same "
           "translation unit (the same files read, the same text preprocessed): compiled once")

    agree = True
    for unit in config["units"]:
        tools = (config["nm"], config["cxxfilt"])
        real_calls = host_symbols.object_calls(*tools, object_path(config, "sdk", unit))
        stand_in_calls = host_symbols.object_calls(*tools, object_path(config, "stand-in", unit))
        for call in sorted(stand_in_calls - real_calls):
            report(f"{unit}: calls {call} against the stand-in, not against the SDK")
            agree = False
        for call in sorted(real_calls - stand_in_calls):
            report(f"{unit}: calls {call} against the SDK, not against the stand-in")
            agree = False
    if agree:
        report("each unit calls the same host functions against the SDK and the stand-in")
    return agree


def module_headers(config):
    """The SDK headers the module's units and headers include."""
    paths = list(config["units"])
    for folder in config["module_include_dirs"]:
        for root, _, files in os.walk(folder):
            paths += [os.path.join(root, name) for name in files if name.endswith(".h")]
    texts = []
    for path in paths:
        with open(path, encoding="utf-8") as text:
            texts.append(text.read())
    return return_types.included_headers(texts)


def declared_returns(config, against, calls):
    """What each call (normalised name -> GCC's text) returns, as the declaration it was
    compiled against (the SDK's or the stand-in's) says."""
    source, probed = return_types.probe_source(module_headers(config), calls.values())
    probe = os.path.join(config["work_dir"], "return-probe", against, "probe.cpp")
    os.makedirs(os.path.dirname(probe), exist_ok=True)
    with open(probe, "w", encoding="utf-8") as out:
        out.write(source)
    messages = compile_file(config, against, include_flags(config)[against], probe,
                            probe + ".o")
    if messages:
        raise RuntimeError("the return types could not be read:\n" + messages)
    names = host_symbols.defined_names(config["nm"], config["cxxfilt"], probe + ".o")
    returns = return_types.read_probes(names, probed)
    if len(returns) != len(probed):
        raise RuntimeError(f"{probe}: {len(probed)} probes, {len(returns)} read back")
    by_text = {text: call for call, text in calls.items()}
    return {by_text[text]: returned for text, returned in returns.items()}


def link_all(config, sdk):
    library = os.path.join(sdk, "lib", "pluginsdk.lib")
    offered = host_symbols.import_library_members(config["llvm_nm"], config["llvm_undname"],
                                                  library)
    if not offered:
        raise RuntimeError(f"{library}: no member functions of wrapper classes read")
    if not os.path.isdir(os.path.join(config["work_dir"], "sdk-include")):
        raise RuntimeError("the SDK's header view is missing: run RealSdkCompile first")
    called = {}
    texts = {"sdk": {}, "stand-in": {}}
    tools = (config["nm"], config["cxxfilt"])
    for against in texts:
        for unit in config["units"]:
            path = object_path(config, against, unit)
            if not os.path.exists(path):
                raise RuntimeError(f"{path} is missing: run RealSdkCompile first, and see "
                                   "that every unit compiles")
            for call, text in host_symbols.object_call_texts(*tools, path).items():
                called.setdefault(call, set()).add(f"{os.path.basename(unit)} ({against})")
                texts[against][call] = text
    missing = sorted(call for call in called if call not in offered)
    for call in missing:
        report(f"{call}, called by {', '.join(sorted(called[call]))}, is not in {library}")
    if not called:
        report("no host function called: the objects hold no calls into the wrapper classes")
        return False
    # MSVC's names carry the return type, so a declaration that returns another type
    # names another function there.
    wrong = 0
    with concurrent.futures.ThreadPoolExecutor(config["jobs"]) as pool:
        declared = {against: pool.submit(declared_returns, config, against, calls)
                    for against, calls in texts.items()}
    for against, returns in declared.items():
        headers = "the SDK's headers" if against == "sdk" else "the stand-in's headers"
        for call, returned in sorted(returns.result().items()):
            if call in offered and returned != offered[call]:
                report(f"{call} returns {returned} as {headers} declare it, {offered[call]} "
                       f"in {library}")
                wrong += 1
    if not missing and not wrong:
        report(f"all {len(called)} host functions the module calls are in {library}, "
               "with the return types their declarations give:")
        for call in sorted(called):
            # A constructor or destructor has no return type.
            report(f"  {offered[call]} {call}" if offered[call] else f"  {call}")
    return not missing and not wrong


def main(argv):
    if len(argv) != 3 or argv[1] not in ("compile", "link"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], encoding="utf-8") as text:
        config = json.load(text)
    try:
        sdk = sdk_folder(config)
        if sdk is None:
            return SKIPPED
        ok = compile_all(config, sdk) if argv[1] == "compile" else link_all(config, sdk)
    except (OSError, RuntimeError) as error:
        report(f"error: {error}")
        return 1
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
