"""Run many exporter and reference jobs in one Blender session.

    blender -b --factory-startup --python blender/tests/batch.py -- JOBS.json RESULTS.json

Starting Blender costs more than most exports, so run_tests.py hands the
jobs over in one file: each opens its scene afresh, runs its setup Python,
then the exporter's or the reference dumper's command line in this process,
with the same words as on the command line. Results hold each job's exit
status (argparse's usage exit included) and what it printed.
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
import flycue.blender.command_line  # noqa: E402
import dump_reference  # noqa: E402

MAINS = {"export": flycue.blender.command_line.main, "reference": dump_reference.main}


def run_job(job):
    bpy.ops.wm.open_mainfile(filepath=job["blend"])
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            if job.get("setup"):
                exec(job["setup"], {})
            status = MAINS[job["script"]](job["argv"])
        except SystemExit as error:
            status = error.code if isinstance(error.code, int) else 1
        except Exception:
            import traceback
            traceback.print_exc()
            status = 1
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
