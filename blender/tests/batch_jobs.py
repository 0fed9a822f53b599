"""Hand many exporter and reference jobs to one Blender session (batch.py).

Starting Blender costs more than most of the jobs the tests give it, the
more so in a Debian root, so the test scripts collect their jobs here and
start Blender once for all of them. Each job gets what it would get from its
own command line (the scene opened afresh, the same words after "--"), so
its exit status, output and files are those of a process of its own;
run_tests.py checks that a real command-line export writes the batch's file.

Plain Python, without bpy: the test scripts import it outside Blender.
"""

import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
BATCH = os.path.join(HERE, "batch.py")


class BatchFailed(RuntimeError):
    """Blender's batch session itself failed: no job has a result."""


class Result:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr


def tail(stdout, stderr, lines=8):
    return "\n    ".join((stdout + stderr).strip().splitlines()[-lines:])


class Batch:
    """Jobs for batch.py, run in one Blender session; each add() returns the
    index of its result."""

    def __init__(self):
        self.jobs = []
        self.results = None

    def add(self, blend, script, argv, setup=None):
        """A job: open blend (None: keep the session's file), run setup
        Python on it, then script's main (batch.py's MAINS) with argv."""
        self.jobs.append({"blend": blend, "script": script, "argv": argv,
                          "setup": setup})
        return len(self.jobs) - 1

    def run(self, executable, work):
        """Every job in one Blender started with -b --factory-startup;
        raises BatchFailed when that Blender fails."""
        jobs = os.path.join(work, "batch-jobs.json")
        results = os.path.join(work, "batch-results.json")
        with open(jobs, "w", encoding="utf-8") as stream:
            json.dump(self.jobs, stream)
        if os.path.exists(results):
            os.remove(results)
        command = [executable, "-b", "--factory-startup", "--python", BATCH,
                   "--", jobs, results]
        ran = subprocess.run(command, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, universal_newlines=True)
        if ran.returncode != 0 or not os.path.exists(results):
            raise BatchFailed("batch of %d jobs: exit %d:\n    %s"
                              % (len(self.jobs), ran.returncode,
                                 tail(ran.stdout, ran.stderr)))
        with open(results, encoding="utf-8") as stream:
            self.results = [Result(**r) for r in json.load(stream)]

    def __getitem__(self, index):
        return self.results[index]

    def succeeded(self, index, what):
        """The job's result; RuntimeError naming what when it failed."""
        result = self.results[index]
        if result.returncode != 0:
            job = self.jobs[index]
            raise RuntimeError("%s failed (exit %d):\n    %s %s\n    %s"
                               % (what, result.returncode, job["script"],
                                  " ".join(job["argv"]),
                                  tail(result.stdout, result.stderr, 12)))
        return result
