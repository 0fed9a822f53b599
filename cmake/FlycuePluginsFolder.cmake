# Where the game's mod reads plug-ins from, for the install step of the module for the game.
# Also included by a script test (tests/cmake), so it holds nothing but functions.

set(flycue_repository "${CMAKE_CURRENT_LIST_DIR}/..")
cmake_path(NORMAL_PATH flycue_repository)

# The folder the mod's installer records: registry value BakkesModPath under
# HKEY_CURRENT_USER\Software\BakkesMod\AppPath, empty when there is none (or no registry).
# Its own function, so that a test can stand in for the registry.
function(flycue_registered_mod_folder out)
  cmake_host_system_information(RESULT folder QUERY WINDOWS_REGISTRY
                                "HKCU/Software/BakkesMod/AppPath" VALUE BakkesModPath
                                ERROR_VARIABLE ignored)
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Sets plugins_var to the mod's plug-ins folder and data_var to the module's data folder in it
# (data/flycue beside plugins), both absolute CMake paths, or both empty when no folder is known.
# The plug-ins folder is FLYCUE_PLUGINS_DIR (a CMake setting, else the environment; a relative
# path starts at the repository), else plugins in the mod's folder: the one its installer
# recorded, else %APPDATA%\bakkesmod\bakkesmod, where the mod installs itself.
function(flycue_plugins_folder plugins_var data_var)
  if(FLYCUE_PLUGINS_DIR)
    set(plugins "${FLYCUE_PLUGINS_DIR}")
  elseif(NOT "$ENV{FLYCUE_PLUGINS_DIR}" STREQUAL "")
    set(plugins "$ENV{FLYCUE_PLUGINS_DIR}")
  else()
    flycue_registered_mod_folder(mod)
    if(mod STREQUAL "" AND NOT "$ENV{APPDATA}" STREQUAL "")
      set(mod "$ENV{APPDATA}/bakkesmod/bakkesmod")
    endif()
    if(mod STREQUAL "")
      set(${plugins_var} "" PARENT_SCOPE)
      set(${data_var} "" PARENT_SCOPE)
      return()
    endif()
    set(plugins "${mod}/plugins")
  endif()
  # Windows' separators as CMake's; a drive letter counts as absolute on every host, so the
  # test on Linux sees what Windows would.
  string(REPLACE "\\" "/" plugins "${plugins}")
  if(NOT IS_ABSOLUTE "${plugins}" AND NOT plugins MATCHES "^[A-Za-z]:/")
    set(plugins "${flycue_repository}/${plugins}")
  endif()
  cmake_path(NORMAL_PATH plugins)
  string(REGEX REPLACE "(.)/$" "\\1" plugins "${plugins}")
  cmake_path(GET plugins PARENT_PATH mod)
  set(${plugins_var} "${plugins}" PARENT_SCOPE)
  set(${data_var} "${mod}/data/flycue" PARENT_SCOPE)
endfunction()
