"""Tests of report.py on a result file that flycue-bench wrote (three
repetitions, so each benchmark has its median)."""

import copy
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import report  # noqa: E402

STORED = os.path.join(HERE, "testdata", "results.json")


def stored():
    with open(STORED) as f:
        return json.load(f)


def with_median(results, name, nanoseconds):
    """The results with one benchmark's median replaced, in nanoseconds."""
    changed = copy.deepcopy(results)
    for run in changed["benchmarks"]:
        if run["run_name"] == name and run.get("aggregate_name") == "median":
            run["real_time"] = nanoseconds
            run["time_unit"] = "ns"
    return changed


class ReportTest(unittest.TestCase):
    def test_each_figure_against_its_floor_then_the_key_size(self):
        self.assertEqual(report.report_lines(stored()), [
            "BM_OnDraw/600                 317 ns  / BM_TimeScan/600               206 ns"
            "  =  1.54x  goal <= 3.0: met",
            "BM_OnDraw/36000               330 ns  / BM_TimeScan/36000           17100 ns"
            "  =  0.02x  goal <= 1.2: met",
            "BM_OnDraw/36000               330 ns  / BM_OnDraw/600                 317 ns"
            "  =  1.04x  goal <= 1.5: met",
            "BM_Capture/600               1925 ns  / BM_OnDraw/600                 317 ns"
            "  =  6.07x",
            "BM_Capture/36000             1922 ns  / BM_TimeScan/36000           17100 ns"
            "  =  0.11x  goal <= 1.2: met",
            "BM_KeyToCameraPose            270 ns  / BM_TrigChain                  193 ns"
            "  =  1.40x  goal <= 1.5: met",
            "BM_KeyToCameraPose            270 ns  / BM_TrigFloor                  175 ns"
            "  =  1.54x",
            "BM_Load/36000            67691342 ns  / BM_SaxOnly/36000         61870156 ns"
            "  =  1.09x  goal <= 1.15: met",
            "BM_Load/36000            67691342 ns  / BM_ParseOnly/36000       97517150 ns"
            "  =  0.69x",
            "BM_CaptureFile/36000     25940147 ns  / BM_CaptureFileFloor/36000     23073946 ns"
            "  =  1.12x  goal <= 1.15: met",
            "BM_OnDraw/3600000/repeats:3          348 ns  goal <= 2000 ns: met",
            "BM_CaptureTwentyMinutes  slowest frame 8.5 us (of any run 36.7 us)  goal <= 50.0: met",
            "BM_CaptureTwentyMinutes  peak memory 1.01x the samples'  goal <= 1.25: met",
            "sizeof(CameraFrame)  36 bytes",
        ])

    def test_medians_only_and_in_nanoseconds(self):
        median = report.medians(stored())
        # Stored in milliseconds, with its mean and deviation beside it.
        self.assertAlmostEqual(median["BM_Load/36000"], 67691342, delta=1)
        self.assertEqual(len(median), 16)

    def test_the_goal_is_the_ratio_s_upper_bound(self):
        cases = [
            ("just over", 1201.0, "=  1.20x  goal <= 1.2: MISSED"),
            ("at the goal", 1200.0, "=  1.20x  goal <= 1.2: met"),
            ("under", 600.0, "=  0.60x  goal <= 1.2: met"),
        ]
        for guards, figure, ending in cases:
            with self.subTest(guards):
                results = with_median(stored(), "BM_TimeScan/36000", 1000.0)
                results = with_median(results, "BM_OnDraw/36000", figure)
                line = report.ratio_lines(report.medians(results))[1]
                self.assertTrue(line.endswith(ending), line)

    def test_the_time_limit_is_an_upper_bound(self):
        name = "BM_OnDraw/3600000/repeats:3"
        cases = [
            ("just over", 2001.0, "goal <= 2000 ns: MISSED"),
            ("at the limit", 2000.0, "goal <= 2000 ns: met"),
            ("under", 348.0, "goal <= 2000 ns: met"),
        ]
        for guards, figure, ending in cases:
            with self.subTest(guards):
                line = report.limit_lines(report.medians(with_median(stored(), name, figure)))[0]
                self.assertTrue(line.startswith(name), line)
                self.assertTrue(line.endswith(ending), line)

    def test_a_counted_figure_is_read_from_its_median_against_its_bound(self):
        cases = [
            ("over", "slowest_frame_us", 50.5, 0, "slowest frame 50.5 us", "goal <= 50.0: MISSED"),
            ("at the bound", "slowest_frame_us", 50.0, 0, "slowest frame 50.0 us",
             "goal <= 50.0: met"),
            ("memory over", "memory_ratio", 1.3, 1, "peak memory 1.30x", "goal <= 1.25: MISSED"),
        ]
        for guards, counter, value, line, shown, ending in cases:
            with self.subTest(guards):
                results = stored()
                for run in results["benchmarks"]:
                    if run["run_name"].startswith("BM_CaptureTwentyMinutes/"):
                        # Only the median counts.
                        run[counter] = value if run["aggregate_name"] == "median" else 0.0
                text = report.counter_lines(results)[line]
                self.assertIn(shown, text)
                self.assertTrue(text.endswith(ending), text)

    def test_what_a_report_needs_and_does_not_find(self):
        no_repetitions = stored()
        no_repetitions["benchmarks"] = [
            run for run in no_repetitions["benchmarks"]
            if not (run["run_name"] == "BM_TrigFloor" and run.get("aggregate_name") == "median")]
        no_long_shot = stored()
        no_long_shot["benchmarks"] = [
            run for run in no_long_shot["benchmarks"]
            if not run["run_name"].startswith("BM_OnDraw/3600000")]
        no_counter = stored()
        for run in no_counter["benchmarks"]:
            run.pop("frame_bytes", None)
        no_capture_counter = stored()
        for run in no_capture_counter["benchmarks"]:
            run.pop("memory_ratio", None)
        cases = [
            ("a figure's floor without its median", no_repetitions, "BM_TrigFloor"),
            ("a time limit's figure without its median", no_long_shot, "BM_OnDraw/3600000"),
            ("no key size counted", no_counter, "frame_bytes"),
            ("no capture memory counted", no_capture_counter, "memory_ratio"),
        ]
        for guards, results, named in cases:
            with self.subTest(guards):
                with self.assertRaises(report.ReportError) as caught:
                    report.report_lines(results)
                self.assertIn(named, str(caught.exception))

    def test_command_line(self):
        with tempfile.TemporaryDirectory() as folder:
            broken = os.path.join(folder, "broken.json")
            with open(broken, "w") as f:
                f.write("{")
            cases = [
                ("the stored file", [STORED], 0, "sizeof(CameraFrame)  36 bytes\n", ""),
                ("a file that is not there", [os.path.join(folder, "none.json")], 1, "",
                 "report.py: " + os.path.join(folder, "none.json") + ": "),
                ("a file that is not JSON", [broken], 1, "", "report.py: " + broken + ": "),
            ]
            for guards, argv, status, out_end, err_start in cases:
                with self.subTest(guards):
                    out, err = io.StringIO(), io.StringIO()
                    with redirect_stdout(out), redirect_stderr(err):
                        self.assertEqual(report.main(argv), status)
                    self.assertTrue(out.getvalue().endswith(out_end), out.getvalue())
                    self.assertTrue(err.getvalue().startswith(err_start), err.getvalue())

    def test_the_session_options_go_together(self):
        err = io.StringIO()
        with redirect_stderr(err), self.assertRaises(SystemExit) as caught:
            report.main([STORED, "--host", "flycue-host"])
        self.assertEqual(caught.exception.code, 2)
        self.assertIn("go together", err.getvalue())


if __name__ == "__main__":
    unittest.main()
