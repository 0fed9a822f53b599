# Helpers for the checks that compile the module outside this build (against the platform's
# SDK, against other library releases): the module's units and the JSON their scripts read.

# Every unit of the module, absolute: the rules, the plug-in's library and the registration unit.
function(flycue_module_units out)
  set(units "")
  foreach(target flycue-rules flycue-plugin flycue)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.cpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
        list(APPEND units ${source})
      endif()
    endforeach()
  endforeach()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# The arguments as a JSON list of strings.
function(json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# A generator expression's list as a JSON list.
function(json_genex_list out list)
  set(${out} "[$<$<BOOL:${list}>:\"$<JOIN:${list},\", \">\">]" PARENT_SCOPE)
endfunction()
