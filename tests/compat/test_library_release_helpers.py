#!/usr/bin/env python3
"""Tests of the helpers behind the check against the library releases: reading the compiler's
dependency output, telling a release's headers from the build machine's, reading FMT_VERSION,
the {fmt} namespaces of a program and GoogleTest's report."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import library_release_check as check  # noqa: E402


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)
    return full


class DependencyPathsTest(unittest.TestCase):
    def test_continued_lines_and_escaped_spaces(self):
        rule = ("/b/x.cpp.o: /s/x.cpp /d/fmt-12.1.0/include/fmt/format.h \\\n"
                " /usr/include/c++/12/string /s/my\\ dir/y.h \\\n /s/a/../z.h\n")
        self.assertEqual(check.dependency_paths(rule),
                         ["/s/x.cpp", "/d/fmt-12.1.0/include/fmt/format.h",
                          "/usr/include/c++/12/string", "/s/my dir/y.h", "/s/z.h"])


class ForeignHeadersTest(unittest.TestCase):
    libraries = {"fmt": "/d/fmt-12.1.0/include", "nlohmann": "/d/nlohmann-json-3.11.3/single_include"}

    def test_cases(self):
        cases = [
            (["/d/fmt-12.1.0/include/fmt/format.h",
              "/d/nlohmann-json-3.11.3/single_include/nlohmann/json.hpp"], [],
             "the releases' own headers"),
            (["/usr/include/fmt/core.h"], ["/usr/include/fmt/core.h"],
             "Debian's {fmt} through the compiler's own folders"),
            (["/usr/include/nlohmann/detail/macro_scope.hpp"],
             ["/usr/include/nlohmann/detail/macro_scope.hpp"],
             "a nlohmann header the single include does not hold"),
            (["/d/fmt-11.1.4/include/fmt/base.h"], ["/d/fmt-11.1.4/include/fmt/base.h"],
             "another release's headers"),
            (["/usr/include/c++/12/string", "/s/source/rules/ConsoleFormat.h", "/s/fmt.h"], [],
             "headers of neither library, a file named like one included"),
        ]
        for paths, expected, guards in cases:
            with self.subTest(guards):
                self.assertEqual(check.foreign_headers(paths, self.libraries), expected)


class FmtVersionTest(unittest.TestCase):
    def test_version_number(self):
        self.assertEqual(check.fmt_version_number("9.1.0"), 90100)
        self.assertEqual(check.fmt_version_number("12.1.0"), 120100)
        self.assertEqual(check.fmt_version_number("10.2.1"), 100201)

    def test_defined_version_from_base_or_core(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "new/fmt/base.h", "#ifndef B\n#define FMT_VERSION 120100\n#endif\n")
            write(root, "new/fmt/core.h", '#include "format.h"\n')
            write(root, "old/fmt/core.h", "// FMT_VERSION 1\n#define FMT_VERSION 100201\n")
            write(root, "none/fmt/core.h", "#define FMT_VERSION_X 1\n")
            self.assertEqual(check.defined_fmt_version(os.path.join(root, "new")), 120100)
            self.assertEqual(check.defined_fmt_version(os.path.join(root, "old")), 100201)
            self.assertIsNone(check.defined_fmt_version(os.path.join(root, "none")))
            self.assertIsNone(check.defined_fmt_version(os.path.join(root, "missing")))


class FmtNamespacesTest(unittest.TestCase):
    def test_other_versions_named(self):
        symbols = ("0000 t fmt::v12::detail::write<char>(...)\n"
                   "0000 W fmt::v9::vformat[abi:cxx11](...)\n"
                   "0000 U std::string fmt::v10::to_string(int)\n"
                   "0000 T notfmt::v3::thing()\n")
        self.assertEqual(check.foreign_fmt_namespaces(symbols, 12), ["fmt::v10", "fmt::v9"])
        self.assertEqual(check.foreign_fmt_namespaces("fmt::v12::x", 12), [])


class GtestOutcomesTest(unittest.TestCase):
    def test_passed_failed_and_skipped(self):
        report = {"testsuites": [
            {"name": "A", "testsuite": [
                {"name": "Passes", "result": "COMPLETED"},
                {"name": "Fails", "result": "COMPLETED", "failures": [{"failure": "x"}]},
                {"name": "Skipped", "result": "SKIPPED"}]},
            {"name": "B", "testsuite": [{"name": "Passes", "result": "COMPLETED"}]}]}
        with tempfile.TemporaryDirectory() as root:
            path = write(root, "report.json", json.dumps(report))
            self.assertEqual(check.gtest_outcomes(path),
                             {"A.Passes": True, "A.Fails": False, "A.Skipped": False,
                              "B.Passes": True})


class DepsFolderTest(unittest.TestCase):
    def setUp(self):
        self.saved = {name: os.environ.pop(name, None)
                      for name in ("FLYCUE_DEPS_DIR", "FLYCUE_DEPS_REQUIRED")}

    def tearDown(self):
        for name, value in self.saved.items():
            os.environ.pop(name, None)
            if value is not None:
                os.environ[name] = value

    def test_unset_skips_unless_required(self):
        config = {"deps_dir": "", "source_dir": "/repo"}
        with open(os.devnull, "w", encoding="utf-8") as quiet:
            saved, sys.stdout = sys.stdout, quiet
            try:
                self.assertIsNone(check.deps_folder(config))
            finally:
                sys.stdout = saved
        os.environ["FLYCUE_DEPS_REQUIRED"] = "1"
        with self.assertRaisesRegex(RuntimeError, "FLYCUE_DEPS_DIR is not set"):
            check.deps_folder(config)

    def test_relative_to_the_repository_configured_first(self):
        os.environ["FLYCUE_DEPS_DIR"] = "/from/environment"
        self.assertEqual(check.deps_folder({"deps_dir": "../shared/deps", "source_dir": "/w/repo"}),
                         "/w/shared/deps")
        self.assertEqual(check.deps_folder({"deps_dir": "", "source_dir": "/w/repo"}),
                         "/from/environment")


if __name__ == "__main__":
    unittest.main()
