#!/usr/bin/env python3
"""Tests of the Windows workflow's check: the project's workflow passes, and each way the
workflow and the build can come apart is found."""

import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_release_workflow as check  # noqa: E402


def step(workflow, start):
    """The first step whose run or uses text starts with start."""
    for entry in next(iter(workflow["jobs"].values()))["steps"]:
        if entry.get("run", "").startswith(start) or entry.get("uses", "").startswith(start):
            return entry
    raise AssertionError(f"no step starts with {start!r}")


def preset(presets, kind, name):
    return check.preset(presets, kind, name)


class ReleaseWorkflowTest(unittest.TestCase):
    def setUp(self):
        self.loaded = check.load(check.REPOSITORY)
        if self.loaded[4] is None:
            self.skipTest("the SDK's ORIGIN.md is missing (BAKKESMOD_SDK_DIR)")

    def test_the_projects_workflow_agrees_with_the_build(self):
        self.assertEqual(check.problems(*self.loaded), [])

    def replace_run(self, workflow, start, old, new):
        entry = step(workflow, start)
        self.assertIn(old, entry["run"])
        entry["run"] = entry["run"].replace(old, new)

    # (what the row guards, the change to (workflow, presets, manifest, files), the start of
    # the one problem expected, or of each when it makes more)
    def cases(self):
        def job(w):
            return next(iter(w["jobs"].values()))

        def upload(w):
            return step(w, "actions/upload-artifact@")["with"]

        return [
            ("a configure preset CMakePresets.json does not have",
             lambda w, p, m, f: self.replace_run(w, "cmake --preset", "--preset msvc",
                                                 "--preset windows-msvc"),
             "the configure preset 'windows-msvc' is not in"),
            ("a build preset of another tree",
             lambda w, p, m, f: preset(p, "buildPresets", "msvc").update(
                 {"configurePreset": "release"}),
             "the build preset 'msvc' is of the configure preset 'release'"),
            ("a build of another configuration than the tests and the install",
             lambda w, p, m, f: preset(p, "buildPresets", "msvc").update(
                 {"configuration": "Debug"}),
             ("the test preset runs the 'Release' configuration, the build preset builds",
              "the install step is 'cmake --install build/msvc --config Release'")),
            ("a tree moved in the presets, the install step left",
             lambda w, p, m, f: preset(p, "configurePresets", "msvc").update(
                 {"binaryDir": "${sourceDir}/build/vs2022"}),
             "the install step is 'cmake --install build/msvc --config Release'"),
            ("the tests not switched on",
             lambda w, p, m, f: self.replace_run(w, "cmake --preset", "-DFLYCUE_BUILD_TESTS=ON",
                                                 ""),
             "the configure step does not switch the tests on"),
            ("GoogleTest's feature gone from vcpkg.json",
             lambda w, p, m, f: m.pop("features"),
             "VCPKG_MANIFEST_FEATURES 'tests' is not a feature"),
            ("the plug-ins folder moved, the artifact left",
             lambda w, p, m, f: self.replace_run(w, "cmake --preset", "$STAGE/plugins",
                                                 "$STAGE/bakkesmod/plugins"),
             ("the artifact holds ['stage/flycue-*.zip', 'stage/plugins/flycue.dll'], the build "
              "writes ['stage/bakkesmod/plugins/flycue.dll', 'stage/flycue-*.zip']",
              "the release gets ['stage/flycue-*.zip', 'stage/plugins/flycue.dll']")),
            ("the DLL uploaded from the build tree instead of the install",
             lambda w, p, m, f: upload(w).update(
                 {"path": "flycue/build/msvc/bin/flycue.dll\nstage/flycue-*.zip"}),
             "the artifact holds"),
            ("the release given other files than the artifact",
             lambda w, p, m, f: self.replace_run(w, "files=(", '"$STAGE"/flycue-*.zip', ""),
             "the release gets ['stage/plugins/flycue.dll'], the artifact"),
            ("the release on every push",
             lambda w, p, m, f: step(w, "files=(").pop("if"),
             "the release step does not run on version tags alone"),
            ("the SDK at another commit than ORIGIN.md's",
             lambda w, p, m, f: job(w)["env"].update({"SDK_COMMIT": "6fcafbb"}),
             "SDK_COMMIT is '6fcafbb', ORIGIN.md names"),
            ("BAKKESMOD_SDK_DIR beside the SDK's checkout",
             lambda w, p, m, f: job(w)["env"].update(
                 {"BAKKESMOD_SDK_DIR": "${{ github.workspace }}/sdk"}),
             "BAKKESMOD_SDK_DIR is '${{ github.workspace }}/sdk', not the SDK's checkout"),
            ("a third-party action by its tag",
             lambda w, p, m, f: job(w)["steps"].append(
                 {"uses": "softprops/action-gh-release@v2"}),
             "the action softprops/action-gh-release@v2 is not pinned by a full commit"),
            ("the install rule gone from the module's CMake file",
             lambda w, p, m, f: f.update({"cmake/FlycueGameModule.cmake": ""}),
             "cmake/FlycueGameModule.cmake no longer installs flycue"),
        ]

    def test_what_comes_apart_is_found(self):
        for note, change, starts in self.cases():
            with self.subTest(note):
                starts = (starts,) if isinstance(starts, str) else starts
                loaded = copy.deepcopy(self.loaded)
                change(*loaded[:4])
                found = check.problems(*loaded)
                self.assertEqual(len(found), len(starts), found)
                for problem, start in zip(found, starts):
                    self.assertTrue(problem.startswith(start), found)

    def test_a_third_party_action_at_a_full_commit_passes(self):
        loaded = copy.deepcopy(self.loaded)
        next(iter(loaded[0]["jobs"].values()))["steps"].append(
            {"uses": "softprops/action-gh-release@" + "0123456789abcdef" * 2 + "01234567"})
        self.assertEqual(check.problems(*loaded), [])


if __name__ == "__main__":
    unittest.main()
