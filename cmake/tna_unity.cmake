# tna_unity_build(target): compiles the target's sources in batches of
# eight, grouped by tools/build/unity_groups.py so that no name means two
# things within a batch (a file-local helper, or two headers' definitions).
# Every source of the target becomes a configure dependency, so a new local
# name regroups the batches.
find_package(Python3 COMPONENTS Interpreter)
function(tna_unity_build target)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "${target}: no python3, so no unity build")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/build/unity_groups.py 8
                          ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/tests -- ${sources}
                  OUTPUT_VARIABLE groups RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${target}: unity_groups.py failed")
  endif()
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(line IN LISTS groups)
    if(line MATCHES "^([0-9]+) (.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
endfunction()
