# Shows that the plug-in's pure rules build with no SDK: every unit of
# flycue-rules is in the build's compile commands, and none of their command
# lines names an SDK's headers (the stand-in's or the platform's) or the
# host's side of them. Run as
#   cmake -DCOMMANDS=compile_commands.json -DUNITS=N -DSTAND_IN=sdk/include -P RulesWithoutSdk.cmake
file(READ "${COMMANDS}" text)
string(JSON entries LENGTH "${text}")
set(found 0)
math(EXPR last "${entries} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${text}" ${index} command)
  if(NOT command MATCHES "flycue-rules\\.dir/")
    continue()
  endif()
  math(EXPR found "${found} + 1")
  string(JSON unit GET "${text}" ${index} file)
  foreach(forbidden "${STAND_IN}" "bakkesmodsdk" "-D_BAKKESMOD")
    string(FIND "${command}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${unit} compiles with ${forbidden}:\n${command}")
    endif()
  endforeach()
endforeach()
if(NOT found EQUAL UNITS)
  message(FATAL_ERROR "${found} units of flycue-rules in ${COMMANDS}, not ${UNITS}")
endif()
message(STATUS "${found} units of flycue-rules, none with an SDK on its command line")
