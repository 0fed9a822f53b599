"""Run many exporter and reference jobs in one Blender session.

    blender -b --factory-startup --python blender/tests/batch.py -- JOBS.json RESULTS.json

Starting Blender costs more than most exports, so the test scripts hand the
jobs over in one file (batch_jobs.py): each opens its scene afresh, runs its
setup Python, then the command line of the exporter, the reference dumper,
the view projection or a scene builder in this process, with the same words
as on the command line. A job without a scene builds scenes from the
factory settings, as its own Blender would; a "python" job runs a script
file (its argv) on the factory settings' startup scene, as
blender -b --factory-startup --python-exit-code 1 --python SCRIPT does. Results hold each job's exit
status (argparse's usage exit included) and what it printed. A job that
registers the add-on (the view projection) has it unregistered after it,
so the next job starts without it, as in a Blender of its own.
"""

import contextlib
import io
import json
import os
import sys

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


MAINS = {"export": flycue.blender.command_line.main, "reference": dump_reference.main,
         "view": view_reference.main, "scenes": make_scenes.main,
         "view-scenes": view_scenes.main, "python": run_python}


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
