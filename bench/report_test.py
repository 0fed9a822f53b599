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
            "BM_OnDraw/600                 342 ns  / BM_TimeScan/600               205 ns"
            "  =  1.67x  goal <= 3.0: met",
            "BM_OnDraw/36000               364 ns  / BM_TimeScan/36000           22741 ns"
            "  =  0.02x  goal <= 1.2: met",
            "BM_OnDraw/36000               364 ns  / BM_OnDraw/600                 342 ns"
            "  =  1.06x  goal <= 1.5: met",
            "BM_Capture/600               1900 ns  / BM_OnDraw/600                 342 ns"
            "  =  5.55x",
            "BM_Capture/36000             1896 ns  / BM_TimeScan/36000           22741 ns"
            "  =  0.08x  goal <= 1.2: met",
            "BM_KeyToCameraPose            271 ns  / BM_TrigChain                  202 ns"
            "  =  1.34x  goal <= 1.5: met",
            "BM_KeyToCameraPose            271 ns  / BM_TrigFloor                  175 ns"
            "  =  1.55x",
            "BM_Load/36000            72212465 ns  / BM_SaxOnly/36000         67353779 ns"
            "  =  1.07x  goal <= 1.15: met",
            "BM_Load/36000            72212465 ns  / BM_ParseOnly/36000       98656373 ns"
            "  =  0.73x",
            "BM_OnDraw/3600000/repeats:3          362 ns  goal <= 2000 ns: met",
            "sizeof(CameraFrame)  36 bytes",
        ])

    def test_medians_only_and_in_nanoseconds(self):
        median = report.medians(stored())
        # Stored in milliseconds, with its mean and deviation beside it.
        self.assertAlmostEqual(median["BM_Load/36000"], 72212465, delta=1)
        self.assertEqual(len(median), 13)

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
            ("under", 362.0, "goal <= 2000 ns: met"),
        ]
        for guards, figure, ending in cases:
            with self.subTest(guards):
                line = report.limit_lines(report.medians(with_median(stored(), name, figure)))[0]
                self.assertTrue(line.startswith(name), line)
                self.assertTrue(line.endswith(ending), line)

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
        cases = [
            ("a figure's floor without its median", no_repetitions, "BM_TrigFloor"),
            ("a time limit's figure without its median", no_long_shot, "BM_OnDraw/3600000"),
            ("no key size counted", no_counter, "frame_bytes"),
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
