# Options every target of the project builds with.
add_library(flycue-options INTERFACE)
add_library(flycue::options ALIAS flycue-options)

# Test code only (the suites, their plug-in fixture and host runner, the corpus
# replays): built for a short build, not for speed, since its run time is the
# product's and MPFR's. -O1 compiles the heaviest suite some 40% faster than
# -O2 and -g1 keeps the line tables a failure's stack needs. The product's code,
# the benchmarks and what they share keep the build type's flags; the float
# model below stays on everything, so the results are the same bits.
add_library(flycue-test-options INTERFACE)
add_library(flycue::test-options ALIAS flycue-test-options)
if(NOT MSVC AND NOT FLYCUE_BUILD_FUZZERS)
  target_compile_options(flycue-test-options INTERFACE
    $<$<CONFIG:RelWithDebInfo>:-O1 -g1> $<$<CONFIG:Debug>:-g1>)
endif()

# GoogleTest's header and the standard headers most suites include,
# precompiled once per test program instead of parsed again in each suite
# (about a second of each unit's 2 to 9 s), in the builds whose presets ask
# for it (FLYCUE_TEST_PCH: the Linux release and sanitizer trees). The Windows
# cross build compiles every suite without them, so a suite that leaves out an
# include it needs still fails to build there; the module's and the host's
# units have none. {fmt} and nlohmann JSON in it made the units slower.
option(FLYCUE_TEST_PCH "Precompile the test suites' common headers" OFF)
function(flycue_test_precompiled_headers)
  if(FLYCUE_TEST_PCH)
    foreach(target IN LISTS ARGN)
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <cmath> <cstdint>
        <filesystem> <fstream> <functional> <limits> <optional> <sstream> <string> <vector>)
    endforeach()
  endif()
endfunction()

# The pose arithmetic must give the same bits on every build: single rounding
# per operation, SSE2 registers, no contraction into fused multiply-adds.
# No errno from maths functions: a square root is then the bare instruction,
# with the same result.
if(MSVC)
  # The same model with MSVC: /fp:precise and no /fp:contract, so no fused
  # multiply-adds; x64 code is SSE2 throughout. UTF-8 sources. No /permissive-:
  # the SDK's headers lean on MSVC's own rules (GCC needs -fpermissive for them).
  target_compile_options(flycue-options INTERFACE /W4 /Zc:__cplusplus /utf-8 /fp:precise)
  return()
endif()
target_compile_options(flycue-options INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse -fno-math-errno)

# Neither compiler counts a float-to-integer conversion out of range as
# "undefined" for the sanitizer; it is asked for by name.
if(FLYCUE_SANITIZE)
  target_compile_options(flycue-options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(flycue-options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

if(FLYCUE_BUILD_FUZZERS)
  # Coverage for libFuzzer and both sanitizers on every target; only the fuzz
  # programs link libFuzzer itself (-fsanitize=fuzzer, in fuzz/).
  target_compile_options(flycue-options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow
    # The vptr check needs the type information of each class it meets; the
    # plug-in base class's lives in the module alone, as with the real host,
    # so the host's side goes without that one check.
    $<$<STREQUAL:$<TARGET_PROPERTY:NAME>,flycue-hostlib>:-fno-sanitize=vptr>)
  target_link_options(flycue-options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# The sanitizers' options and leak suppressions go into every program of a
# sanitizer build, so it checks the same run by hand as under CTest.
if(FLYCUE_SANITIZE OR FLYCUE_BUILD_FUZZERS)
  target_sources(flycue-options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp>)
endif()

if(WIN32)
  # libstdc++, libgcc and winpthread go inside every binary: a game's process
  # has none of their DLLs, so the module imports only Windows' own DLLs and
  # the host's.
  target_link_options(flycue-options INTERFACE -static)
endif()
