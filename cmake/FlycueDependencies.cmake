# {fmt} and nlohmann JSON, as targets flycue::fmt and flycue::json; GoogleTest
# as GTest::gtest and GTest::gtest_main when the tests are built, and then on
# the Linux build MPFR as flycue::mpfr.
add_library(flycue-fmt INTERFACE)
add_library(flycue::fmt ALIAS flycue-fmt)
add_library(flycue-json INTERFACE)
add_library(flycue::json ALIAS flycue-json)

# The releases the module is built and tested with: {fmt} 9.1 (Debian) to 12, nlohmann JSON
# 3.11 (Debian's 3.11.2, vcpkg.json's 3.11.3). A package's version file may take any newer
# release than the lowest asked for (nlohmann JSON's does), so each version found is checked
# against the range too.
set(FLYCUE_FMT_VERSIONS 9.1...<13)
set(FLYCUE_JSON_VERSIONS 3.11...<3.12)
# nlohmann JSON's package file takes no range (CMake warns that it uses the lowest), so it is
# asked for the lowest alone.
string(REGEX REPLACE "\\.\\.\\..*" "" flycue_json_lowest "${FLYCUE_JSON_VERSIONS}")

# Appends to problems_var what is wrong with a library's version: nothing when it lies in range
# (a version range "LOW...<HIGH"), else a sentence naming what was found, if anything.
function(flycue_check_version problems_var library version range)
  string(REGEX MATCH "^([0-9.]+)\\.\\.\\.<(([0-9]+\\.)*)([0-9]+)$" bounds "${range}")
  set(low "${CMAKE_MATCH_1}")
  set(high "${CMAKE_MATCH_2}${CMAKE_MATCH_4}")
  math(EXPR last "${CMAKE_MATCH_4} - 1")
  set(wanted "${library} ${low} to ${CMAKE_MATCH_2}${last}.x")
  if("${low}.x" STREQUAL "${CMAKE_MATCH_2}${last}.x")
    set(wanted "${library} ${low}.x")
  endif()
  if(version STREQUAL "")
    set(${problems_var} ${${problems_var}} "${wanted} was not found" PARENT_SCOPE)
  elseif(version VERSION_LESS low OR NOT version VERSION_LESS high)
    set(${problems_var} ${${problems_var}} "${wanted} is needed, ${version} was found"
        PARENT_SCOPE)
  endif()
endfunction()

if(MSVC)
  # A player's Windows machine: the packages vcpkg installs from vcpkg.json (the msvc preset
  # uses its toolchain file), or those CMAKE_PREFIX_PATH names. {fmt} is used header-only.
  find_package(fmt ${FLYCUE_FMT_VERSIONS} CONFIG QUIET)
  find_package(nlohmann_json ${flycue_json_lowest} CONFIG QUIET)
  set(problems "")
  foreach(package fmt nlohmann_json)
    if(NOT ${package}_FOUND)
      set(${package}_VERSION "")  # a release outside the range is not found: it is refused
    endif()
  endforeach()
  flycue_check_version(problems "{fmt}" "${fmt_VERSION}" ${FLYCUE_FMT_VERSIONS})
  flycue_check_version(problems "nlohmann JSON" "${nlohmann_json_VERSION}"
                       ${FLYCUE_JSON_VERSIONS})
  if(problems)
    list(JOIN problems "; " problems)
    message(FATAL_ERROR "${problems}. Configure with the msvc preset from a Developer Command "
      "Prompt for Visual Studio 2022, where VCPKG_ROOT names vcpkg: vcpkg then installs the "
      "versions vcpkg.json pins. Or install both libraries yourself and name their folders in "
      "CMAKE_PREFIX_PATH.")
  endif()
  target_link_libraries(flycue-fmt INTERFACE fmt::fmt-header-only)
  target_link_libraries(flycue-json INTERFACE nlohmann_json::nlohmann_json)
  if(FLYCUE_BUILD_TESTS)
    find_package(GTest CONFIG QUIET)
    if(NOT GTest_FOUND)
      message(FATAL_ERROR "GoogleTest was not found for the tests (FLYCUE_BUILD_TESTS): configure "
        "with -DVCPKG_MANIFEST_FEATURES=tests, which has vcpkg install it, or with "
        "-DFLYCUE_BUILD_TESTS=OFF as the msvc preset does.")
    endif()
  endif()
  return()
endif()

if(NOT CMAKE_CROSSCOMPILING)
  find_package(fmt ${FLYCUE_FMT_VERSIONS} REQUIRED)
  find_package(nlohmann_json ${flycue_json_lowest} REQUIRED)
  set(problems "")
  flycue_check_version(problems "{fmt}" "${fmt_VERSION}" ${FLYCUE_FMT_VERSIONS})
  flycue_check_version(problems "nlohmann JSON" "${nlohmann_json_VERSION}"
                       ${FLYCUE_JSON_VERSIONS})
  if(problems)
    list(JOIN problems "; " problems)
    message(FATAL_ERROR "${problems}: install libfmt-dev and nlohmann-json3-dev "
                        "(scripts/install-deps)")
  endif()
  target_link_libraries(flycue-fmt INTERFACE fmt::fmt)
  target_link_libraries(flycue-json INTERFACE nlohmann_json::nlohmann_json)
  if(FLYCUE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # MPFR, the reference for the correctly rounded trig functions and the
    # source of their tables, as flycue::mpfr.
    find_path(MPFR_INCLUDE_DIR mpfr.h REQUIRED)
    find_library(MPFR_LIBRARY mpfr REQUIRED)
    find_library(GMP_LIBRARY gmp REQUIRED)
    add_library(flycue-mpfr INTERFACE)
    add_library(flycue::mpfr ALIAS flycue-mpfr)
    target_include_directories(flycue-mpfr INTERFACE ${MPFR_INCLUDE_DIR})
    target_link_libraries(flycue-mpfr INTERFACE ${MPFR_LIBRARY} ${GMP_LIBRARY})
  endif()
  return()
endif()

# Cross build: no library of the build machine can be linked, so both come from
# the build machine's headers ({fmt} compiled here, below). Only their own
# folders are staged on the include path: /usr/include itself holds the Linux
# C library's headers, which must never reach the target compiler.
set(FLYCUE_DEPENDENCY_HEADERS /usr/include CACHE PATH
    "Folder holding the fmt/ and nlohmann/ header folders for the cross build")
set(FLYCUE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source tree, built for the cross build's test programs")

set(flycue_staged_headers ${PROJECT_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${flycue_staged_headers})
foreach(folder fmt nlohmann)
  if(NOT IS_DIRECTORY ${FLYCUE_DEPENDENCY_HEADERS}/${folder})
    message(FATAL_ERROR "${FLYCUE_DEPENDENCY_HEADERS}/${folder} is missing: "
                        "install libfmt-dev and nlohmann-json3-dev (scripts/install-deps)")
  endif()
  file(CREATE_LINK ${FLYCUE_DEPENDENCY_HEADERS}/${folder} ${flycue_staged_headers}/${folder}
       SYMBOLIC)
endforeach()

# {fmt} 11 and later define the version in base.h, earlier releases in core.h.
set(flycue_fmt_version_header ${flycue_staged_headers}/fmt/base.h)
if(NOT EXISTS ${flycue_fmt_version_header})
  set(flycue_fmt_version_header ${flycue_staged_headers}/fmt/core.h)
endif()
file(STRINGS ${flycue_fmt_version_header} flycue_fmt_version
     REGEX "^#define FMT_VERSION [0-9]+")
string(REGEX REPLACE "^#define FMT_VERSION ([0-9]+).*" "\\1" flycue_fmt_version
       "${flycue_fmt_version}")
math(EXPR fmt_major "${flycue_fmt_version} / 10000")
math(EXPR fmt_minor "${flycue_fmt_version} / 100 % 100")
math(EXPR fmt_patch "${flycue_fmt_version} % 100")
file(STRINGS ${flycue_staged_headers}/nlohmann/json.hpp flycue_json_version
     REGEX "^#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+")
if(flycue_json_version STREQUAL "")
  file(STRINGS ${flycue_staged_headers}/nlohmann/detail/abi_macros.hpp flycue_json_version
       REGEX "^#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+")
endif()
string(REGEX REPLACE ".*MAJOR +([0-9]+).*MINOR +([0-9]+).*PATCH +([0-9]+).*" "\\1.\\2.\\3"
       flycue_json_version "${flycue_json_version}")
set(problems "")
flycue_check_version(problems "{fmt}" "${fmt_major}.${fmt_minor}.${fmt_patch}"
                     ${FLYCUE_FMT_VERSIONS})
flycue_check_version(problems "nlohmann JSON" "${flycue_json_version}" ${FLYCUE_JSON_VERSIONS})
if(problems)
  list(JOIN problems "; " problems)
  message(FATAL_ERROR "${problems} in ${FLYCUE_DEPENDENCY_HEADERS}")
endif()

target_include_directories(flycue-fmt SYSTEM INTERFACE ${flycue_staged_headers})
# {fmt} 9 (Debian 12's) is compiled once, as its own library (FmtLibrary.cpp): header-only, its
# code is compiled again in every unit that formats, some 3 s of each at -O2. Another release is
# used header-only.
if(fmt_major EQUAL 9)
  add_library(flycue-fmt-library STATIC ${CMAKE_CURRENT_LIST_DIR}/FmtLibrary.cpp)
  target_include_directories(flycue-fmt-library SYSTEM PRIVATE ${flycue_staged_headers})
  target_link_libraries(flycue-fmt-library PRIVATE flycue::options)
  target_link_libraries(flycue-fmt INTERFACE flycue-fmt-library)
else()
  target_compile_definitions(flycue-fmt INTERFACE FMT_HEADER_ONLY=1)
endif()
target_include_directories(flycue-json SYSTEM INTERFACE ${flycue_staged_headers})

if(FLYCUE_BUILD_TESTS)
  if(NOT EXISTS ${FLYCUE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are missing at ${FLYCUE_GOOGLETEST_SOURCE}: "
                        "install googletest (scripts/install-deps)")
  endif()
  # Static libraries inside the test program; they define GTest::gtest and
  # GTest::gtest_main themselves.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${FLYCUE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/third_party/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  # Test code, compiled as the suites are (flycue::test-options): -O1 takes a
  # quarter off its one large unit.
  target_compile_options(gtest PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
endif()
