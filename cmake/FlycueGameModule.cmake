# The module for the game, built with MSVC against the platform's BakkesMod SDK: only
# flycue.dll, linked with the SDK's import library pluginsdk.lib, an install step into the
# mod's plug-ins folder (cmake/FlycuePluginsFolder.cmake finds it), and a target that swaps
# the new build into a running game with the SDK's patch tool.
#
# The SDK's folder (holding include/ and lib/pluginsdk.lib) is, in this order:
# BAKKESMOD_SDK_DIR (a CMake setting or the environment; relative paths start at the
# repository), the folder the mod's installer records (registry value BakkesModPath under
# HKEY_CURRENT_USER\Software\BakkesMod\AppPath, plus bakkesmodsdk), and
# %APPDATA%/bakkesmod/bakkesmod/bakkesmodsdk.

include(${CMAKE_CURRENT_LIST_DIR}/FlycuePluginsFolder.cmake)

set(candidates "")
if(BAKKESMOD_SDK_DIR)
  list(APPEND candidates "${BAKKESMOD_SDK_DIR}")
elseif(DEFINED ENV{BAKKESMOD_SDK_DIR})
  list(APPEND candidates "$ENV{BAKKESMOD_SDK_DIR}")
else()
  flycue_registered_mod_folder(mod_folder)
  if(mod_folder)
    list(APPEND candidates "${mod_folder}/bakkesmodsdk")
  endif()
  if(DEFINED ENV{APPDATA})
    list(APPEND candidates "$ENV{APPDATA}/bakkesmod/bakkesmod/bakkesmodsdk")
  endif()
endif()

set(flycue_sdk "")
foreach(candidate IN LISTS candidates)
  cmake_path(CONVERT "${candidate}" TO_CMAKE_PATH_LIST candidate NORMALIZE)
  cmake_path(ABSOLUTE_PATH candidate BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE)
  if(EXISTS "${candidate}/include/bakkesmod/plugin/bakkesmodplugin.h"
     AND EXISTS "${candidate}/lib/pluginsdk.lib")
    set(flycue_sdk "${candidate}")
    break()
  endif()
endforeach()
if(NOT flycue_sdk)
  message(FATAL_ERROR
    "The BakkesMod SDK was not found (looked in: ${candidates}). Install BakkesMod, or set "
    "BAKKESMOD_SDK_DIR to the SDK's folder, the one holding include/ and lib/pluginsdk.lib.")
endif()
set(FLYCUE_BAKKESMOD_SDK "${flycue_sdk}" CACHE INTERNAL "The SDK this build uses")
message(STATUS "BakkesMod SDK: ${flycue_sdk}")

# The names the module's targets link, here the platform's SDK instead of the stand-in: its
# headers (system headers, so /W4 reports the module's own warnings only) and its import
# library. The plug-in base class's members are inline in the SDK's header, so the module
# defines and exports them itself and flycue-sdk-plugin brings nothing more.
add_library(flycue-sdk INTERFACE)
target_include_directories(flycue-sdk SYSTEM INTERFACE "${flycue_sdk}/include")
target_link_libraries(flycue-sdk INTERFACE "${flycue_sdk}/lib/pluginsdk.lib")
add_library(flycue-sdk-plugin INTERFACE)

# Where the mod loads plug-ins from, and the module's data folder beside them: found in the
# mod's own folder, not beside the SDK's (BAKKESMOD_SDK_DIR may name a separate SDK checkout).
set(FLYCUE_PLUGINS_DIR "" CACHE PATH
    "The mod's plug-ins folder, where the install step puts flycue.dll (empty: the mod's own)")
flycue_plugins_folder(flycue_plugins flycue_data)
if(NOT flycue_plugins)
  message(FATAL_ERROR "The mod's plug-ins folder is unknown: no BakkesModPath in the registry "
                      "and no APPDATA. Set FLYCUE_PLUGINS_DIR to it.")
endif()
message(STATUS "Installs flycue.dll into ${flycue_plugins}, and makes ${flycue_data}")

function(flycue_game_module_steps)
  # The SDK's patch tool swaps the plug-in in a running game: it unloads the plug-in, puts the
  # new DLL in its place and loads it again. A build has no use for that (and no game need be
  # running), so it runs only when asked for: cmake --build --preset msvc --target flycue-swap.
  if(EXISTS "${flycue_sdk}/bakkesmod-patch.exe")
    add_custom_target(flycue-swap
                      COMMAND "${flycue_sdk}/bakkesmod-patch.exe" "$<TARGET_FILE:flycue>"
                      COMMENT "bakkesmod-patch: flycue.dll into the running game" VERBATIM)
    add_dependencies(flycue-swap flycue)
  endif()
  install(TARGETS flycue LIBRARY DESTINATION "${flycue_plugins}"
          RUNTIME DESTINATION "${flycue_plugins}")
  # The folder flycue_load reads animation files from, made if it is not there yet.
  install(DIRECTORY DESTINATION "${flycue_data}")
endfunction()
