#!/usr/bin/env python3
"""Checks the module's sources against the platform's own SDK, found through BAKKESMOD_SDK_DIR.

  real_sdk_check.py compile CONFIG   every unit of the module compiles with the MinGW-w64
                                     cross compiler against the SDK's headers (the registration
                                     record's layout and values are checked in that compile),
                                     and calls the same host functions, with the same parameter
                                     types, as it does against the stand-in's headers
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


def compile_file(config, against, include_dirs, unit, output):
    os.makedirs(os.path.dirname(output), exist_ok=True)
    command = [config["compiler"], *config["options"], "-c", "-o", output]
    command += [f"-D{definition}" for definition in config["definitions"]]
    command += [f"-I{folder}" for folder in config["module_include_dirs"]]
    command += include_dirs
    command += [f"-isystem{folder}" for folder in config["third_party_include_dirs"]]
    command.append(unit)
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        return f"{unit} against {against}:\n{result.stderr.rstrip()}"
    return ""


def include_flags(config):
    """The compiler's include options against each of the two SDKs."""
    view = os.path.join(config["work_dir"], "sdk-include")
    # The SDK's headers are system headers, so their own warnings stay quiet; their paths
    # are kept as the view spells them, so quoted includes start from the view's folders.
    # MSVC spellings GCC lacks, given here and nowhere in the module.
    real = ["-isystem", view, "-fno-canonical-system-headers", *MSVC_SPELLINGS]
    return {"sdk": real, "stand-in": [f"-I{config['stand_in_include_dir']}"]}


def compile_all(config, sdk):
    for against in ("sdk", "stand-in"):
        shutil.rmtree(os.path.join(config["work_dir"], against), ignore_errors=True)
    view = os.path.join(config["work_dir"], "sdk-include")
    unresolved = sdk_view.make_view(os.path.join(sdk, "include"), view)
    if unresolved:
        raise RuntimeError("the SDK's headers name files it does not hold:\n" + "\n".join(unresolved))
    flags = include_flags(config)
    real, stand_in = flags["sdk"], flags["stand-in"]
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(config["jobs"]) as pool:
        for unit in config["units"]:
            jobs.append(pool.submit(compile_unit, config, "sdk", real, unit))
            jobs.append(pool.submit(compile_unit, config, "stand-in", stand_in, unit))
    failures = [job.result() for job in jobs if job.result()]
    for failure in failures:
        report(failure)
    if failures:
        return False
    report(f"{len(config['units'])} units compile against {sdk}/include (MinGW-w64, -Werror)")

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
