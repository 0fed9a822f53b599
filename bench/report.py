"""Prints each benchmark figure against its floor, from flycue-bench's JSON
results, and with --host the peak memory of a host session that loads a shot.

Usage: report.py RESULTS [--host FLYCUE_HOST --data-dir DIR --shot NAME]
"""

import argparse
import json
import subprocess
import sys

# Figure, its floor, and the ratio it should stay within (None: shown only).
GOALS = [
    ("BM_OnDraw/600", "BM_TimeScan/600", 3.0),
    ("BM_OnDraw/36000", "BM_TimeScan/36000", 1.2),
    # A frame searches ascending key times: a ten-minute shot's costs about
    # what a ten-second shot's does.
    ("BM_OnDraw/36000", "BM_OnDraw/600", 1.5),
    # A frame with a capture running that samples the ball and the cars (one
    # in two at 60 frames a second and 30 ticks): against the same frame
    # without, and a long shot's still within the frame's goal.
    ("BM_Capture/600", "BM_OnDraw/600", None),
    ("BM_Capture/36000", "BM_TimeScan/36000", 1.2),
    # The conversion against its trig calls in the order their data comes
    # (the orientation's arc sines wait for the rotation's sines), and beside
    # the same calls made all at once, which no conversion can.
    ("BM_KeyToCameraPose", "BM_TrigChain", 1.5),
    ("BM_KeyToCameraPose", "BM_TrigFloor", None),
    # A load is the JSON library's SAX parse of the file and the frames.
    ("BM_Load/36000", "BM_SaxOnly/36000", 1.15),
    ("BM_Load/36000", "BM_ParseOnly/36000", None),
    # The capture file's writer (the console's presentation of each number)
    # against std::to_chars formatting the same numbers, row by row.
    ("BM_CaptureFile/36000", "BM_CaptureFileFloor/36000", 1.15),
]

# Figure and the time it should stay within, in nanoseconds.
LIMITS = [
    # A frame of a sixteen-hour shot, 3.6 million keys (run three times: each
    # run loads it, which takes seconds).
    ("BM_OnDraw/3600000/repeats:3", 2000.0),
]

# Figures a benchmark counts, read from the median over its repetitions:
# the benchmark, the counter and how it reads ({} its value), its bound, and
# a counter shown beside it with how that reads (None: none).
COUNTER_GOALS = [
    # A twenty-minute capture through the module: its slowest frame in the
    # thread's own processor time, each frame at its fastest of three runs,
    # so that the machine's other work does not count (the slowest frame of
    # any run beside it); and the memory it held at its peak against the
    # bytes of its samples.
    ("BM_CaptureTwentyMinutes/iterations:1", "slowest_frame_us", "slowest frame {:.1f} us", 50.0,
     "slowest_of_any_run_us", "of any run {:.1f} us"),
    ("BM_CaptureTwentyMinutes/iterations:1", "memory_ratio", "peak memory {:.2f}x the samples'",
     1.25, None, None),
]

# What loading the ten-minute shot may add to a host session's peak resident
# memory, in MiB.
LOAD_MEMORY_GOAL_MIB = 8

NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class ReportError(Exception):
    """A result file that does not hold what the report needs."""


def medians(results):
    """Each benchmark's median real time in nanoseconds, by name."""
    median = {}
    for run in results.get("benchmarks", []):
        if run.get("aggregate_name") == "median":
            median[run["run_name"]] = run["real_time"] * NANOSECONDS[run["time_unit"]]
    return median


def frame_bytes(results):
    """The size of one key as the benchmark program measured it."""
    for run in results.get("benchmarks", []):
        if run.get("run_name", "").startswith("BM_OnDraw/") and "frame_bytes" in run:
            return int(run["frame_bytes"])
    raise ReportError("no BM_OnDraw result carries the frame_bytes counter")


def ratio_lines(median):
    lines = []
    for figure, floor, goal in GOALS:
        for name in (figure, floor):
            if name not in median:
                raise ReportError(f"no median for {name} (run with --benchmark_repetitions)")
        ratio = median[figure] / median[floor]
        verdict = "" if goal is None else f"  goal <= {goal}: " + ("met" if ratio <= goal else "MISSED")
        lines.append(f"{figure:20} {median[figure]:12.0f} ns  / {floor:20} {median[floor]:12.0f} ns"
                     f"  = {ratio:5.2f}x{verdict}")
    return lines


def limit_lines(median):
    lines = []
    for figure, limit in LIMITS:
        if figure not in median:
            raise ReportError(f"no median for {figure} (run with --benchmark_repetitions)")
        verdict = "met" if median[figure] <= limit else "MISSED"
        lines.append(f"{figure:20} {median[figure]:12.0f} ns"
                     f"  goal <= {limit:.0f} ns: {verdict}")
    return lines


def median_counters(results):
    """Each benchmark's median aggregate with its counters, by name."""
    return {run["run_name"]: run for run in results.get("benchmarks", [])
            if run.get("aggregate_name") == "median"}


def counter_lines(results):
    runs = median_counters(results)
    lines = []
    for benchmark, counter, reads, goal, beside, beside_reads in COUNTER_GOALS:
        run = runs.get(benchmark)
        if run is None:
            raise ReportError(f"no median for {benchmark} (run with --benchmark_repetitions)")
        for name in (counter, beside):
            if name is not None and name not in run:
                raise ReportError(f"{benchmark} carries no {name} counter")
        value = run[counter]
        shown = reads.format(value)
        if beside is not None:
            shown += " (" + beside_reads.format(run[beside]) + ")"
        verdict = "met" if value <= goal else "MISSED"
        lines.append(f"{benchmark.split('/')[0]:24} {shown}  goal <= {goal}: {verdict}")
    return lines


def report_lines(results):
    median = medians(results)
    lines = ratio_lines(median) + limit_lines(median)
    lines.extend(counter_lines(results))
    lines.append(f"sizeof(CameraFrame)  {frame_bytes(results)} bytes")
    return lines


def peak_resident_kib(host, data_dir, command):
    """Runs one console command in a host session; returns its line and the
    session's peak resident memory. The peak is read from the live process
    (VmHWM starts afresh at exec), not from getrusage, which would count the
    memory of this script that the child had before it ran the host."""
    child = subprocess.Popen([host, "--data-dir", data_dir], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    child.stdin.write(command + "\n")
    child.stdin.flush()
    line = child.stdout.readline().strip()
    with open(f"/proc/{child.pid}/status") as status:
        peak = next(int(row.split()[1]) for row in status if row.startswith("VmHWM:"))
    child.stdin.close()
    child.stdout.read()
    if child.wait() != 0:
        raise ReportError(f"{host} exited with {child.returncode} after {command}")
    return line, peak


def memory_line(host, data_dir, shot):
    """A host session that loads the shot, against the same session loading
    nothing: what the load adds to the peak resident memory."""
    _, idle_kib = peak_resident_kib(host, data_dir, "flycue_load")
    out, load_kib = peak_resident_kib(host, data_dir, f"flycue_load {shot}")
    if not out.startswith("Loaded "):
        raise ReportError(f"the host session did not load {shot}: {out!r}")
    added = (load_kib - idle_kib) / 1024
    verdict = "met" if added <= LOAD_MEMORY_GOAL_MIB else "MISSED"
    return (f"host session loading {shot} ({out}): peak resident {load_kib / 1024:.1f} MiB,"
            f" {added:.1f} MiB above the same session loading nothing ({idle_kib / 1024:.1f} MiB)"
            f"  goal <= {LOAD_MEMORY_GOAL_MIB}: {verdict}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results")
    parser.add_argument("--host")
    parser.add_argument("--data-dir")
    parser.add_argument("--shot")
    args = parser.parse_args(argv)
    session = [args.host, args.data_dir, args.shot]
    if any(session) and not all(session):
        parser.error("--host, --data-dir and --shot go together")
    try:
        with open(args.results) as f:
            results = json.load(f)
        lines = report_lines(results)
        if args.host:
            lines.append(memory_line(args.host, args.data_dir, args.shot))
    except (OSError, ValueError, KeyError, ReportError) as error:
        print(f"report.py: {args.results}: {error}", file=sys.stderr)
        return 1
    try:
        sys.stdout.write("".join(line + "\n" for line in lines))
        sys.stdout.flush()
    except OSError as error:
        print(f"report.py: cannot write the report: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
