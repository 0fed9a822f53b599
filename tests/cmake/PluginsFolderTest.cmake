# The install step's plug-ins and data folders for each way the mod's folder can be known, with
# the environment faked: cmake -P tests/cmake/PluginsFolderTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/FlycuePluginsFolder.cmake)
cmake_path(SET repository NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../..")
string(REGEX REPLACE "/$" "" repository "${repository}")

# The registry, as the case at hand has it.
function(flycue_registered_mod_folder out)
  set(${out} "${fake_registry}" PARENT_SCOPE)
endfunction()

set(unset "<unset>")
set(cases 0)
set(failures 0)

# One case: the FLYCUE_PLUGINS_DIR setting, the same in the environment, the registry's record
# and APPDATA (each a value or <unset>), then the plug-ins and data folders expected.
function(check note setting environment fake_registry appdata expected_plugins expected_data)
  set(FLYCUE_PLUGINS_DIR "")
  if(NOT setting STREQUAL unset)
    set(FLYCUE_PLUGINS_DIR "${setting}")
  endif()
  unset(ENV{FLYCUE_PLUGINS_DIR})
  unset(ENV{APPDATA})
  if(NOT environment STREQUAL unset)
    set(ENV{FLYCUE_PLUGINS_DIR} "${environment}")
  endif()
  if(NOT appdata STREQUAL unset)
    set(ENV{APPDATA} "${appdata}")
  endif()
  if(fake_registry STREQUAL unset)
    set(fake_registry "")
  endif()
  flycue_plugins_folder(plugins data)
  math(EXPR count "${cases} + 1")
  set(cases ${count} PARENT_SCOPE)
  if(NOT plugins STREQUAL expected_plugins OR NOT data STREQUAL expected_data)
    message("FAIL ${note}:\n  plug-ins \"${plugins}\", expected \"${expected_plugins}\"\n"
            "  data \"${data}\", expected \"${expected_data}\"")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

set(roaming "C:/Users/p/AppData/Roaming/bakkesmod/bakkesmod")
check("nothing known: no folder"
      ${unset} ${unset} ${unset} ${unset} "" "")
check("APPDATA alone, as Windows spells it"
      ${unset} ${unset} ${unset} "C:\\Users\\p\\AppData\\Roaming"
      "${roaming}/plugins" "${roaming}/data/flycue")
check("APPDATA alone, a POSIX path"
      ${unset} ${unset} ${unset} "/home/p/roaming"
      "/home/p/roaming/bakkesmod/bakkesmod/plugins"
      "/home/p/roaming/bakkesmod/bakkesmod/data/flycue")
check("the installer's record wins over APPDATA, without its trailing separator"
      ${unset} ${unset} "D:\\Games\\BakkesMod\\" "C:\\Users\\p\\AppData\\Roaming"
      "D:/Games/BakkesMod/plugins" "D:/Games/BakkesMod/data/flycue")
check("the installer's record alone"
      ${unset} ${unset} "D:\\Games\\BakkesMod" ${unset}
      "D:/Games/BakkesMod/plugins" "D:/Games/BakkesMod/data/flycue")
check("the setting wins over the record and APPDATA, the data folder beside it"
      "E:\\mods\\plugins" ${unset} "D:\\Games\\BakkesMod" "C:\\Users\\p\\AppData\\Roaming"
      "E:/mods/plugins" "E:/mods/data/flycue")
check("the environment's override wins over the record"
      ${unset} "E:\\mods\\plugins\\" "D:\\Games\\BakkesMod" ${unset}
      "E:/mods/plugins" "E:/mods/data/flycue")
check("the setting wins over the environment's override"
      "E:/a/plugins" "E:/b/plugins" ${unset} ${unset}
      "E:/a/plugins" "E:/a/data/flycue")
check("an empty override in the environment is none"
      ${unset} "" ${unset} "C:\\Users\\p\\AppData\\Roaming"
      "${roaming}/plugins" "${roaming}/data/flycue")
check("a relative override starts at the repository"
      "build/mod/plugins" ${unset} ${unset} ${unset}
      "${repository}/build/mod/plugins" "${repository}/build/mod/data/flycue")
check("dot-dot in an override is resolved"
      "E:\\mods\\x\\..\\plugins" ${unset} ${unset} ${unset}
      "E:/mods/plugins" "E:/mods/data/flycue")

if(failures)
  message(FATAL_ERROR "${failures} of ${cases} cases failed")
endif()
message("${cases} cases: each plug-ins and data folder as expected")
