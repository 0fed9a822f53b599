#!/usr/bin/env python3
"""Tests of the helpers behind the check against the library releases: reading the compiler's
dependency output, telling a release's headers from the build machine's, reading FMT_VERSION,
the {fmt} namespaces of a program and GoogleTest's report."""

import concurrent.futures
import contextlib
import io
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


class CompileOnceTest(unittest.TestCase):
    """Small releases compiled with the build machine's GCC as the check drives it: a unit is
    compiled once only where the compiler finds it the same against every release."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        root = self.temp.name
        # 10 has only core.h, the newer ones base.h too; only the newest offers fmt::newest().
        write(root, "deps/fmt-10.2.1/include/fmt/core.h", "#pragma once\n")
        write(root, "deps/fmt-11.1.4/include/fmt/base.h", "#pragma once\n")
        write(root, "deps/fmt-12.1.0/include/fmt/base.h",
              "#pragma once\nnamespace fmt { inline int newest() { return 1; } }\n")
        for release in ("10.2.1", "11.1.4", "12.1.0"):
            write(root, f"deps/fmt-{release}/include/fmt/format.h",
                  '#pragma once\n#include "core.h"\n' if release == "10.2.1"
                  else '#pragma once\n#include "base.h"\n')
        write(root, "deps/nlohmann-json-3.11.3/single_include/nlohmann/json.hpp",
              "#pragma once\nnamespace nlohmann { struct json {}; }\n")
        self.config = {"source_dir": root, "work_dir": os.path.join(root, "work"),
                       "compiler": "g++", "options": ["-std=c++20", "-Werror"],
                       "json_release": "3.11.3", "module_include_dirs": [],
                       "module_definitions": []}
        deps = os.path.join(root, "deps")
        self.releases = [check.Release(self.config, deps, fmt)
                         for fmt in ("10.2.1", "11.1.4", "12.1.0")]

    def tearDown(self):
        self.temp.cleanup()

    def unit(self, name, text):
        return write(self.temp.name, f"source/{name}", text)

    def test_releases_alike(self):
        # (the unit's text, the older releases alike, what the row guards)
        cases = [
            ("#include <nlohmann/json.hpp>\nnlohmann::json j;\n", ["fmt-10.2.1", "fmt-11.1.4"],
             "no {fmt} header: the same against every release"),
            ("#if __has_include(<fmt/base.h>)\nint with_base;\n#endif\n", ["fmt-11.1.4"],
             "a {fmt} header looked for, not read: the releases that hold it differ"),
        ]
        newest, older = self.releases[-1], self.releases[:-1]
        for text, alike, note in cases:
            with self.subTest(note):
                unit = self.unit("unit.cpp", text)
                self.assertEqual([release.name for release in
                                  check.releases_alike(self.config, newest, older, unit)], alike)

    def run_all(self, units):
        self.config["units"] = units
        output = io.StringIO()
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            with contextlib.redirect_stdout(output):
                ok = check.compile_all(self.config, self.releases, pool)
        return ok, output.getvalue()

    def test_compile_all(self):
        plain = self.unit("plain.cpp", "#include <nlohmann/json.hpp>\nnlohmann::json j;\n")
        formats = self.unit("formats.cpp", "#include <fmt/format.h>\nint f();\n")
        ok, output = self.run_all([plain, formats])
        self.assertTrue(ok, output)
        self.assertIn("1 of them read no {fmt} header", output)
        for release in self.releases:
            self.assertTrue(os.path.exists(release.object_path(self.config, formats)))
        # The unit that reads no {fmt} header has its object against the newest only.
        self.assertTrue(os.path.exists(self.releases[-1].object_path(self.config, plain)))
        self.assertFalse(os.path.exists(self.releases[0].object_path(self.config, plain)))

    def test_an_api_only_the_newest_offers(self):
        newer = self.unit("newer.cpp", "#include <fmt/format.h>\n#include <nlohmann/json.hpp>\n"
                          "int f() { return fmt::newest(); }\n")
        ok, output = self.run_all([newer])
        self.assertFalse(ok)
        self.assertIn(f"{newer} against fmt-10.2.1:", output)
        self.assertIn(f"{newer} against fmt-11.1.4:", output)
        self.assertNotIn("against fmt-12.1.0:", output)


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
