# The {fmt} and nlohmann JSON releases the module for the game takes from packages, as found by
# find_package in cmake/FlycueDependencies.cmake (its MSVC branch, the one vcpkg serves): each
# case configures a small project against packages made up for it, whose version files accept
# any newer release as the libraries' own do.
#   cmake -DWORK=<folder> -DGENERATOR=<generator> -DMAKE_PROGRAM=<its program>
#         -P tests/cmake/DependencyVersionsTest.cmake
cmake_minimum_required(VERSION 3.25)
cmake_path(SET repository NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../..")
file(REMOVE_RECURSE "${WORK}")

# A package of that name and version under prefix, with the target the build links.
function(make_package prefix package version target)
  set(folder "${prefix}/lib/cmake/${package}")
  file(WRITE "${folder}/${package}-config.cmake"
       "add_library(${target} INTERFACE IMPORTED)\n")
  file(WRITE "${folder}/${package}-config-version.cmake" "set(PACKAGE_VERSION ${version})
if(PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
")
endfunction()

set(project "${WORK}/project")
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES NONE)
set(MSVC 1)  # the branch of the module for the game
include(\"${repository}/cmake/FlycueDependencies.cmake\")
message(STATUS \"taken: {fmt} \${fmt_VERSION}, nlohmann JSON \${nlohmann_json_VERSION}\")
")

set(cases 0)
set(failures 0)

# One case: the versions of the packages made for it ("-" for none), and a regular expression
# the configure's output must match; a case named "taken" must configure, any other must fail.
function(check note outcome fmt_version json_version pattern)
  string(MAKE_C_IDENTIFIER "${note}" name)
  set(prefix "${WORK}/packages/${name}")
  file(MAKE_DIRECTORY "${prefix}")
  if(NOT fmt_version STREQUAL "-")
    make_package("${prefix}" fmt ${fmt_version} fmt::fmt-header-only)
  endif()
  if(NOT json_version STREQUAL "-")
    make_package("${prefix}" nlohmann_json ${json_version} nlohmann_json::nlohmann_json)
  endif()
  # Only the packages made here: none of the build machine's own.
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${project}" -B "${WORK}/build/${name}"
                          -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
                          "-DCMAKE_PREFIX_PATH=${prefix}"
                          -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF
                          -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
                          -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  math(EXPR count "${cases} + 1")
  set(cases ${count} PARENT_SCOPE)
  set(configured NO)
  if(status EQUAL 0)
    set(configured YES)
  endif()
  set(wanted NO)
  if(outcome STREQUAL "taken")
    set(wanted YES)
  endif()
  if(configured STREQUAL wanted AND output MATCHES "${pattern}")
    return()
  endif()
  message("FAIL ${note} (exit status ${status}), expected ${outcome} matching \"${pattern}\":\n"
          "${output}")
  math(EXPR count "${failures} + 1")
  set(failures ${count} PARENT_SCOPE)
endfunction()

set(advice "Configure with the msvc preset .* VCPKG_ROOT .* vcpkg.json .* CMAKE_PREFIX_PATH")
check("the oldest releases taken" taken 9.1.0 3.11.0 "taken: {fmt} 9.1.0, nlohmann JSON 3.11.0")
check("the releases vcpkg.json pins" taken 12.0.0 3.11.3
      "taken: {fmt} 12.0.0, nlohmann JSON 3.11.3")
check("the newest releases the range takes" taken 12.99.99 3.11.99
      "taken: {fmt} 12.99.99, nlohmann JSON 3.11.99")
check("a {fmt} after 12" refused 13.0.0 3.11.3
      "{fmt} 9.1 to 12.x is needed, 13.0.0 was found. ${advice}")
check("a nlohmann JSON after 3.11" refused 12.0.0 3.12.0
      "nlohmann JSON 3.11.x is needed, 3.12.0 was found. ${advice}")
check("a {fmt} before 9.1" refused 9.0.0 3.11.3 "{fmt} 9.1 to 12.x was not found")
check("neither library" refused - -
      "{fmt} 9.1 to 12.x was not found; nlohmann JSON 3.11.x was not found. ${advice}")

if(failures)
  message(FATAL_ERROR "${failures} of ${cases} cases failed")
endif()
message("${cases} cases: each release taken or refused as expected")
