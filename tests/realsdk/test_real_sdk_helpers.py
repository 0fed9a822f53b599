#!/usr/bin/env python3
"""Tests of the helpers behind the checks against the platform SDK: the header view and the
comparison of the two compilers' names."""

import contextlib
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import host_symbols  # noqa: E402
import real_sdk_check  # noqa: E402
import return_types  # noqa: E402
import sdk_view  # noqa: E402


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


class SdkViewTest(unittest.TestCase):
    """A small tree with each spelling MSVC accepts and GCC on Linux does not."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.sdk = os.path.join(self.temp.name, "sdk")
        self.view = os.path.join(self.temp.name, "view")
        write(self.sdk, "kit/top.h",
              '#pragma once\n#include "kit/parts/Lower.h"\n#include "parts\\Engine.h"\n'
              'int top_value = LOWER + ENGINE;\n')
        # Named in another case, from the include root.
        write(self.sdk, "kit/parts/lower.h",
              '#pragma once\n#include "../Shared.h"\n#define LOWER 1\n')
        # Reached with a backslash; its own include starts from its folder.
        write(self.sdk, "kit/parts/engine.h",
              '#pragma once\n#include "nested/Deep.h"\n#define ENGINE DEEP\n')
        write(self.sdk, "kit/parts/nested/deep.h", '#pragma once\n#define DEEP 2\n')
        # Found in a folder further up, as MSVC finds it through the including files.
        write(self.sdk, "kit/parts/nested/more/uses.h", '#pragma once\n#include "shared.h"\n')
        write(self.sdk, "kit/shared.h", "#pragma once\n#define SHARED 3\n")

    def tearDown(self):
        self.temp.cleanup()

    def test_gcc_compiles_through_the_view(self):
        self.assertEqual(sdk_view.make_view(self.sdk, self.view), [])
        unit = os.path.join(self.temp.name, "unit.cpp")
        with open(unit, "w", encoding="utf-8") as out:
            out.write('#include "kit/top.h"\n#include "kit/parts/nested/more/uses.h"\n'
                      "static_assert(LOWER + ENGINE + SHARED == 6);\n")
        result = subprocess.run(["g++", "-std=c++20", "-fsyntax-only", "-I", self.view, unit],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_sdk_itself_is_left_alone(self):
        before = sorted(os.walk(self.sdk))
        sdk_view.make_view(self.sdk, self.view)
        self.assertEqual(sorted(os.walk(self.sdk)), before)

    def test_a_file_that_is_nowhere_is_reported(self):
        write(self.sdk, "kit/broken.h", '#include "missing.h"\n')
        unresolved = sdk_view.make_view(self.sdk, self.view)
        self.assertEqual(len(unresolved), 1)
        self.assertIn('broken.h: no file for #include "missing.h"', unresolved[0])


class NameComparisonTest(unittest.TestCase):
    # (GCC's demangling, MSVC's demangling, same function?, what the row guards)
    CASES = [
        ("CameraWrapper::SetFOV(float)",
         "public: void __cdecl CameraWrapper::SetFOV(float)", True,
         "the return type and the calling convention are not part of the name"),
        ("CameraWrapper::SetFOV(double)",
         "public: void __cdecl CameraWrapper::SetFOV(float)", False,
         "a parameter type that differs is caught"),
        ("CanvasWrapper::CanvasWrapper(CanvasWrapper const&)",
         "public: __cdecl CanvasWrapper::CanvasWrapper(class CanvasWrapper const &)", True,
         "copy constructor: class-key and spacing"),
        ("CameraWrapper::~CameraWrapper()",
         "public: __cdecl CameraWrapper::~CameraWrapper(void)", True,
         "destructor: MSVC's (void)"),
        ("GameWrapper::GetDataFolder[abi:cxx11]()",
         "public: class std::filesystem::path __cdecl GameWrapper::GetDataFolder(void)", True,
         "GCC's ABI tag"),
        ("CVarManagerWrapper::log(std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> >)",
         "public: void __cdecl CVarManagerWrapper::log(class std::basic_string<char, struct "
         "std::char_traits<char>, class std::allocator<char>>)", True,
         "libstdc++'s inline namespace and the closing brackets' spacing"),
        ("CVarManagerWrapper::log(std::__cxx11::basic_string<wchar_t, "
         "std::char_traits<wchar_t>, std::allocator<wchar_t> >)",
         "public: void __cdecl CVarManagerWrapper::log(class std::basic_string<char, struct "
         "std::char_traits<char>, class std::allocator<char>>)", False,
         "an overload on another text type is another function"),
        ("GameWrapper::RegisterDrawable(std::function<void (CanvasWrapper)>)",
         "public: void __cdecl GameWrapper::RegisterDrawable(class std::function<void __cdecl"
         "(class CanvasWrapper)>)", True,
         "a function type inside a template argument"),
        ("ObjectWrapper::ObjectWrapper(unsigned long long)",
         "public: __cdecl ObjectWrapper::ObjectWrapper(unsigned __int64)", True,
         "MSVC's 64-bit integer name"),
        ("ArrayWrapper<CarWrapper>::Count()",
         "public: int __cdecl ArrayWrapper<class CarWrapper>::Count(void)", True,
         "a member of a class template's instance"),
        ("ArrayWrapper<CarWrapper>::~ArrayWrapper()",
         "public: __cdecl ArrayWrapper<class CarWrapper>::~ArrayWrapper<class CarWrapper>(void)",
         True, "its destructor, which MSVC names with the arguments again"),
        ("ArrayWrapper<CarWrapper>::Count()",
         "public: int __cdecl ArrayWrapper<class BallWrapper>::Count(void)", False,
         "another instance is another function"),
    ]

    def test_gcc_and_msvc_names_compare(self):
        for gcc, msvc, same, note in self.CASES:
            with self.subTest(note):
                ours = host_symbols.normalise(gcc)
                theirs = host_symbols.msvc_member(msvc)
                self.assertEqual(ours == theirs, same, f"{ours!r} vs {theirs!r}")

    # (MSVC's demangling, the return type read from it, what the row guards)
    RETURNS = [
        ("public: float __cdecl CameraWrapper::GetFOV(void)", "float", "a plain type"),
        ("public: class std::filesystem::path __cdecl GameWrapper::GetDataFolder(void)",
         "std::filesystem::path", "a class type, its class-key dropped"),
        ("public: bool __cdecl ActorWrapper::IsNull(void) const", "bool",
         "a const member function"),
        ("public: void __cdecl GameWrapper::RegisterDrawable(class std::function<void __cdecl"
         "(class CanvasWrapper)>)", "void",
         "the function's own calling convention, not its parameter's"),
        ("public: __cdecl CameraWrapper::~CameraWrapper(void)", "", "a destructor returns nothing"),
        ("public: static unsigned __int64 __cdecl ObjectWrapper::Count(void)",
         "unsignedlonglong", "static, and MSVC's 64-bit integer name, spaces dropped"),
    ]

    def test_msvc_return_types(self):
        for msvc, returned, note in self.RETURNS:
            with self.subTest(note):
                self.assertEqual(host_symbols.msvc_signature(msvc)[1], returned)

    def test_only_member_functions_of_wrapper_classes_count(self):
        self.assertIsNone(host_symbols.msvc_member("const Foo::`vftable'"))
        self.assertTrue(host_symbols.WRAPPER_MEMBER.match("ServerWrapper::GetSecondsElapsed()"))
        self.assertTrue(host_symbols.WRAPPER_MEMBER.match("ArrayWrapper<CarWrapper>::Get(int)"))
        self.assertFalse(host_symbols.WRAPPER_MEMBER.match(
            "BakkesMod::Plugin::BakkesModPlugin::onLoad()"))
        self.assertFalse(host_symbols.WRAPPER_MEMBER.match(
            "std::function<void(CanvasWrapper)>::operator()(CanvasWrapper)const"))


class ReturnTypesTest(unittest.TestCase):
    # (GCC's demangling, what parse_member reads from it, what the row guards)
    MEMBERS = [
        ("CameraWrapper::SetFOV(float)", ("CameraWrapper", "SetFOV", ["float"], False),
         "one parameter"),
        ("ActorWrapper::IsNull() const", ("ActorWrapper", "IsNull", [], True), "const, none"),
        ("GameWrapper::GetDataFolder[abi:cxx11]()", ("GameWrapper", "GetDataFolder", [], False),
         "GCC's ABI tag is not part of the name"),
        ("CVarManagerWrapper::registerNotifier(std::map<int, char>, void (*)(int, int), "
         "unsigned char)", ("CVarManagerWrapper", "registerNotifier",
                            ["std::map<int, char>", "void (*)(int, int)", "unsigned char"], False),
         "commas inside template arguments and a function pointer's parameters"),
        ("FunctionWrapper::operator()(int)", ("FunctionWrapper", "operator()", ["int"], False),
         "an operator whose name holds brackets"),
        ("CanvasWrapper::CanvasWrapper(CanvasWrapper const&)", None, "a constructor"),
        ("CameraWrapper::~CameraWrapper()", None, "a destructor"),
        ("ArrayWrapper<CarWrapper>::Get(int)", ("ArrayWrapper<CarWrapper>", "Get", ["int"], False),
         "a member of a class template's instance"),
        ("ArrayWrapper<CarWrapper>::~ArrayWrapper()", None, "its destructor"),
    ]

    def test_members_are_read_from_gcc_names(self):
        for gcc, member, note in self.MEMBERS:
            with self.subTest(note):
                self.assertEqual(return_types.parse_member(gcc), member)

    def test_the_probe_reads_each_declared_return_type(self):
        """The probe compiled with the build machine's GCC against a small header."""
        with tempfile.TemporaryDirectory() as temp:
            write(temp, "include/bakkesmod/wrappers/kit.h",
                  "#pragma once\n#include <functional>\n#include <string>\n"
                  "struct Vector { float X; };\n"
                  "class CameraWrapper { public: double GetFOV(); bool IsNull(); "
                  "int IsNull() const; void SetFOV(float fov); const Vector GetLocation(); };\n"
                  "class GameWrapper { public: std::filesystem::path GetDataFolder(); "
                  "void RegisterDrawable(std::function<void(int)> callback); "
                  "CameraWrapper& GetCamera(std::string name, unsigned char flags); };\n")
            calls = ["CameraWrapper::GetFOV()", "CameraWrapper::IsNull()",
                     "CameraWrapper::IsNull() const", "CameraWrapper::SetFOV(float)",
                     "CameraWrapper::GetLocation()", "CameraWrapper::~CameraWrapper()",
                     "GameWrapper::GetDataFolder[abi:cxx11]()",
                     "GameWrapper::RegisterDrawable(std::function<void (int)>)",
                     "GameWrapper::GetCamera(std::__cxx11::basic_string<char, "
                     "std::char_traits<char>, std::allocator<char> >, unsigned char)"]
            source, probed = return_types.probe_source(["bakkesmod/wrappers/kit.h"], calls)
            probe = os.path.join(temp, "probe.cpp")
            with open(probe, "w", encoding="utf-8") as out:
                out.write(source)
            result = subprocess.run(["g++", "-std=c++20", "-c", "-I", os.path.join(temp, "include"),
                                     "-o", probe + ".o", probe], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            names = host_symbols.defined_names("nm", "c++filt", probe + ".o")
            self.assertEqual(return_types.read_probes(names, probed), {
                "CameraWrapper::GetFOV()": "double",
                "CameraWrapper::IsNull()": "bool",
                "CameraWrapper::IsNull() const": "int",
                "CameraWrapper::SetFOV(float)": "void",
                "CameraWrapper::GetLocation()": "Vectorconst",
                "GameWrapper::GetDataFolder[abi:cxx11]()": "std::filesystem::path",
                "GameWrapper::RegisterDrawable(std::function<void (int)>)": "void",
                calls[-1]: "CameraWrapper&",
            })
            # As MSVC spells the same types.
            self.assertEqual(host_symbols.normalise("struct Vector const"), "Vectorconst")
            self.assertEqual(host_symbols.normalise("class CameraWrapper &"), "CameraWrapper&")

    def test_the_sdk_headers_the_module_includes(self):
        texts = ['#include "bakkesmod/wrappers/GameWrapper.h"\n#include "Logging.h"\n',
                 '#include <bakkesmod/plugin/bakkesmodplugin.h>\n'
                 '  #  include "bakkesmod/wrappers/GameWrapper.h"\n'
                 '// #include "bakkesmod/wrappers/commented.h" is not an include\n']
        self.assertEqual(return_types.included_headers(texts),
                         ["bakkesmod/plugin/bakkesmodplugin.h", "bakkesmod/wrappers/GameWrapper.h"])


class SameTranslationUnitTest(unittest.TestCase):
    """A unit is compiled once only when the build machine's GCC, as the check drives it,
    finds it the same against the SDK and the stand-in."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        root = self.temp.name
        write(root, "sdk/include/bakkesmod/wrappers/kit.h", "#pragma once\nint host();\n")
        write(root, "sdk/include/bakkesmod/wrappers/extra.h", "#pragma once\n")
        write(root, "stand-in/bakkesmod/wrappers/kit.h", "#pragma once\nint host();\n")
        write(root, "source/own.h", "#pragma once\n#include <cassert>\ninline int own() "
              "{ assert(true); return 1; }\n")
        # A file that only the stand-in's folder holds, and the libraries' folder too.
        write(root, "stand-in/shared.h", "#pragma once\n#define SHARED 1\n")
        write(root, "libraries/shared.h", "#pragma once\n#define SHARED 1\n")
        self.config = {"source_dir": root, "work_dir": os.path.join(root, "work"),
                       "compiler": "g++", "options": ["-std=c++20"], "definitions": [],
                       "module_include_dirs": [os.path.join(root, "source")],
                       "stand_in_include_dir": os.path.join(root, "stand-in"),
                       "third_party_include_dirs": [os.path.join(root, "libraries")]}
        sdk = os.path.join(root, "sdk")
        sdk_view.make_view(os.path.join(sdk, "include"), os.path.join(root, "work", "sdk-include"))
        self.flags = real_sdk_check.include_flags(self.config)
        self.folders = real_sdk_check.host_folders(self.config, sdk)

    def tearDown(self):
        self.temp.cleanup()

    # (the unit's text, the same translation unit?, what the row guards)
    CASES = [
        ('#include "own.h"\nint f() { return own(); }\n', True,
         "no host header: the same files, the same text"),
        ('#include "bakkesmod/wrappers/kit.h"\nint f() { return host(); }\n', False,
         "a host header, even one alike in both"),
        ("_NODISCARD int f();\n", False, "an MSVC spelling the SDK's compile defines"),
        ("#ifdef __pragma\n#endif\nint f();\n", False, "a spelling tested, not expanded"),
        ('#include <shared.h>\nint f() { return SHARED; }\n', False,
         "a header the stand-in's folder holds under the same name: another file read"),
        ("#if __has_include(<bakkesmod/wrappers/extra.h>)\nint f();\n#endif\n", False,
         "a header only the SDK holds, looked for and not read: the text differs"),
    ]

    def test_cases(self):
        for text, same, note in self.CASES:
            with self.subTest(note):
                unit = os.path.join(self.temp.name, "source", "unit.cpp")
                write(self.temp.name, "source/unit.cpp", text)
                messages = real_sdk_check.compile_unit(self.config, "sdk", self.flags["sdk"], unit)
                self.assertEqual(messages, "")
                dependencies = real_sdk_check.read_dependencies(
                    real_sdk_check.object_path(self.config, "sdk", unit) + ".d")
                self.assertIn(os.path.normpath(unit), dependencies)
                self.assertEqual(real_sdk_check.same_translation_unit(
                    self.config, self.flags, self.folders, unit, dependencies), same)

    def test_host_folders_as_spelt_or_through_links(self):
        view = os.path.join(self.temp.name, "work", "sdk-include")
        cases = [(os.path.join(view, "bakkesmod", "wrappers", "kit.h"), True, "in the view"),
                 (os.path.join(self.temp.name, "sdk", "include", "bakkesmod"), True,
                  "in the SDK itself"),
                 (os.path.join(self.temp.name, "stand-in", "shared.h"), True, "the stand-in"),
                 (os.path.join(self.temp.name, "stand-in-other", "x.h"), False,
                  "a folder whose name only begins alike"),
                 (os.path.join(self.temp.name, "source", "own.h"), False, "the module's own")]
        for path, inside, note in cases:
            with self.subTest(note):
                self.assertEqual(real_sdk_check.within(path, self.folders), inside)

    def test_dependency_list(self):
        rule = "out.o: /a/unit.cpp /a/b\\ c.h \\\n /usr/include/x.h\n"
        self.assertEqual(real_sdk_check.dependency_paths(rule),
                         ["/a/unit.cpp", "/a/b c.h", "/usr/include/x.h"])


class SkipRuleTest(unittest.TestCase):
    """The checks are skipped only when no SDK folder is named, and never where a run
    requires them (CI)."""

    def run_check(self, sdk_dir, environment):
        with tempfile.TemporaryDirectory() as temp:
            config = os.path.join(temp, "config.json")
            with open(config, "w", encoding="utf-8") as out:
                json.dump({"source_dir": temp, "sdk_dir": sdk_dir, "work_dir": temp,
                           **{key: "tool" for key in real_sdk_check.TOOLS}}, out)
            saved = dict(os.environ)
            os.environ.pop("BAKKESMOD_SDK_DIR", None)
            os.environ.pop("FLYCUE_REAL_SDK_REQUIRED", None)
            os.environ.update(environment)
            output = io.StringIO()
            try:
                with contextlib.redirect_stdout(output):
                    status = real_sdk_check.main(["real_sdk_check.py", "link", config])
            finally:
                os.environ.clear()
                os.environ.update(saved)
            return status, output.getvalue()

    # (configured folder, environment, exit status, start of the message, what the row guards)
    CASES = [
        ("", {}, real_sdk_check.SKIPPED, "BAKKESMOD_SDK_DIR is not set",
         "nothing named: skipped, saying why"),
        ("", {"FLYCUE_REAL_SDK_REQUIRED": "1"}, 1,
         "error: BAKKESMOD_SDK_DIR is not set, and FLYCUE_REAL_SDK_REQUIRED",
         "a run that requires the checks fails instead of skipping"),
        ("no-such-sdk", {}, 1, "error: BAKKESMOD_SDK_DIR=",
         "a folder named but missing is a failure, not a skip"),
        ("", {"BAKKESMOD_SDK_DIR": "no-such-sdk"}, 1, "error: BAKKESMOD_SDK_DIR=",
         "the environment at test time counts too"),
    ]

    def test_skip_only_without_a_folder(self):
        for sdk_dir, environment, status, message, note in self.CASES:
            with self.subTest(note):
                got_status, output = self.run_check(sdk_dir, environment)
                self.assertEqual(got_status, status, output)
                self.assertTrue(output.startswith(message), output)


if __name__ == "__main__":
    unittest.main()
