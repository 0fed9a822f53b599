# Every GoogleTest suite in the test program runs under a CTest entry: a suite whose file was
# added without flycue_add_test_suite, or whose name is not its file's, would never run.
#   cmake -DPROGRAM=<flycue-tests> -DENTRIES=<name,name,...> -P tests/cmake/SuiteEntriesTest.cmake
# An entry NAME runs the suites NAME, NAME/... and .../NAME (tests/CMakeLists.txt); that each
# entry selects a test at all, the test program checks itself (tests/support/TestMain.cpp).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()
string(REPLACE "," ";" entries "${ENTRIES}")

# A suite's line starts in the first column and ends in a dot, with a note on the type or
# the parameter after it for a typed suite; a test's line is indented.
# Semicolons and brackets (in a parameter's note) would split a line or join two as CMake
# lists do; the names have neither.
foreach(character ";" "[" "]")
  string(REPLACE "${character}" "_" listing "${listing}")
endforeach()
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(orphans)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  list(APPEND suites "${suite}")
  set(covered FALSE)
  string(LENGTH "${suite}" suite_length)
  foreach(entry IN LISTS entries)
    string(FIND "${suite}" "${entry}/" head)
    string(FIND "${suite}" "/${entry}" tail REVERSE)
    string(LENGTH "/${entry}" tail_length)
    math(EXPR tail_at "${suite_length} - ${tail_length}")
    if(suite STREQUAL entry OR head EQUAL 0 OR (tail GREATER_EQUAL 0 AND tail EQUAL tail_at))
      set(covered TRUE)
      break()
    endif()
  endforeach()
  if(NOT covered)
    list(APPEND orphans "${suite}")
  endif()
endforeach()

if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests lists no suite:\n${listing}")
endif()
if(orphans)
  list(JOIN orphans ", " orphans)
  message(FATAL_ERROR "suites with no CTest entry (flycue_add_test_suite(NAME) in "
                      "tests/CMakeLists.txt, NAME.cpp holding the suite NAME): ${orphans}")
endif()
message(STATUS "every suite has its entry")
