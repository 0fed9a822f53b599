"""Run many exporter and reference jobs in one Blender session.

    blender -b --factory-startup --python blender/tests/batch.py -- JOBS.json RESULTS.json

Starting Blender costs more than most exports, so the test scripts hand the
jobs over in one file (batch_jobs.py): each opens its scene afresh, runs its
setup Python, then the command line of the exporter, the reference dumper,
the view projection or a scene builder in this process, with the same words
as on the command line. A job without a scene builds scenes from the
factory settings, as its own Blender would; a "python" job runs a script
file (its argv) on the factory settings' startup scene, as
blender -b --factory-startup --python-exit-code 1 --python SCRIPT does; a
"check" job runs one of the in-Blender check scripts (check_import.py and the
like) as blender -b --factory-startup --python SCRIPT -- ARGS does, and fails
when the script leaves the session other than it found it (session_state).
Results hold each job's exit
status (argparse's usage exit included) and what it printed. A job that
registers the add-on (the view projection) has it unregistered after it,
so the next job starts without it, as in a Blender of its own.
"""

import contextlib
import io
import json
import os
import sys
import types

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir))
sys.path.insert(0, HERE)
import flycue  # noqa: E402
import flycue.blender.command_line  # noqa: E402
import dump_reference  # noqa: E402
import make_scenes  # noqa: E402
import view_reference  # noqa: E402
import view_scenes  # noqa: E402



def run_python(argv):
    """The script argv[0] as --python runs it, on a fresh startup scene; an
    exception fails the job (--python-exit-code 1)."""
    bpy.ops.wm.read_factory_settings()
    with open(argv[0], encoding="utf-8") as stream:
        code = compile(stream.read(), argv[0], "exec")
    exec(code, {"__name__": "__main__", "__file__": argv[0]})
    return 0


# The check scripts' folder: their modules (check_import.py, which the other
# check scripts import) a check job imports afresh, as in its own process.
TESTS = os.path.realpath(HERE)


FUNCTIONS = (types.FunctionType, types.BuiltinFunctionType, classmethod, staticmethod,
             property)


def session_state():
    """What a script could leave to the scripts after it in this Blender and
    that no factory reset takes back: the registered types, the app handlers,
    the enabled add-ons, the preferences, and every function and class member
    of the add-on's modules (a check that replaces one to make it fail must
    put it back). bpy.data is not here: each check job starts from the
    factory settings."""
    preferences = bpy.context.preferences
    settings = {}
    for group in ("edit", "view", "filepaths", "system", "inputs"):
        struct = getattr(preferences, group)
        for prop in struct.bl_rna.properties:
            if prop.type not in ("POINTER", "COLLECTION"):
                value = getattr(struct, prop.identifier)
                settings[group + "." + prop.identifier] = repr(
                    tuple(value) if getattr(prop, "is_array", False) else value)
    members = {}
    for name, module in list(sys.modules.items()):
        if name.split(".")[0] != "flycue" or module is None:
            continue
        for attr, value in vars(module).items():
            if isinstance(value, FUNCTIONS):
                members[name + "." + attr] = id(value)
            if isinstance(value, type) and value.__module__ == name:
                for key, member in vars(value).items():
                    if isinstance(member, FUNCTIONS):
                        members["%s.%s.%s" % (name, attr, key)] = id(member)
    return {"types": sorted(dir(bpy.types)),
            "handlers": {name: [repr(f) for f in getattr(bpy.app.handlers, name)]
                         for name in dir(bpy.app.handlers)
                         if isinstance(getattr(bpy.app.handlers, name), list)},
            "add-ons": sorted(preferences.addons.keys()), "preferences": settings,
            "members": members}


def left_behind(before, after):
    """What differs between two session states, for a message."""
    said = []
    for part in before:
        if part == "members":
            # A module the script imported first is no change to the others.
            said += ["replaced %s" % key for key in sorted(before[part])
                     if key in after[part] and before[part][key] != after[part][key]]
        elif isinstance(before[part], dict):
            keys = sorted(set(before[part]) | set(after[part]))
            said += ["%s %s" % (part, key) for key in keys
                     if before[part].get(key) != after[part].get(key)]
        elif before[part] != after[part]:
            said += ["%s %s" % (part, sorted(set(before[part]) ^ set(after[part])))]
    return said


def run_check(argv):
    """The check script argv[0] with the words argv[1:] after "--", as in a
    Blender of its own: the factory settings, the test scripts' modules
    imported afresh, sys.argv as its command line has it; its exit status.
    A script that leaves the session otherwise than it found it fails."""
    bpy.ops.wm.read_factory_settings()
    for name, module in list(sys.modules.items()):
        where = getattr(module, "__file__", None) or ""
        if name.startswith("check_") and os.path.dirname(os.path.realpath(where)) == TESTS:
            del sys.modules[name]
    saved = sys.argv[:], sys.path[:]
    before = session_state()
    sys.argv[:] = [bpy.app.binary_path, "-b", "--factory-startup", "--python",
                   argv[0], "--"] + argv[1:]
    try:
        with open(argv[0], encoding="utf-8") as stream:
            code = compile(stream.read(), argv[0], "exec")
        try:
            exec(code, {"__name__": "__main__", "__file__": argv[0]})
            status = 0
        except SystemExit as error:
            status = error.code
    finally:
        sys.argv[:], sys.path[:] = saved
    left = left_behind(before, session_state())
    if left:
        print("batch: %s left the session changed: %s"
              % (os.path.basename(argv[0]), "; ".join(left[:10])), file=sys.stderr)
        return 1
    if status is None or isinstance(status, int):
        return status or 0
    print(status, file=sys.stderr)
    return 1


MAINS = {"export": flycue.blender.command_line.main, "reference": dump_reference.main,
         "view": view_reference.main, "scenes": make_scenes.main,
         "view-scenes": view_scenes.main, "python": run_python,
         "check": run_check}


def add_on_registered():
    return hasattr(bpy.types, "EXPORT_ANIM_OT_flycue")


def run_job(job):
    registered = add_on_registered()
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            if job["blend"]:
                bpy.ops.wm.open_mainfile(filepath=job["blend"])
            if job.get("setup"):
                exec(job["setup"], {})
            status = MAINS[job["script"]](job["argv"])
        except SystemExit as error:
            # As Python exits: None is success, a message goes to stderr.
            status = error.code
            if status is None:
                status = 0
            elif not isinstance(status, int):
                print(status, file=sys.stderr)
                status = 1
        except Exception:
            import traceback
            traceback.print_exc()
            status = 1
        finally:
            if add_on_registered() and not registered:
                flycue.unregister()
    return {"returncode": status, "stdout": out.getvalue(),
            "stderr": err.getvalue()}


def main(argv):
    with open(argv[0], encoding="utf-8") as stream:
        jobs = json.load(stream)
    results = [run_job(job) for job in jobs]
    with open(argv[1], "w", encoding="utf-8") as stream:
        json.dump(results, stream)
    return 0


if __name__ == "__main__":
    flycue.blender.command_line.run_script(main)
