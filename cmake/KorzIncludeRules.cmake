# korz_include_rules(TARGET [RECURSE] FOLDERS dir... FORBID prefix...)
# Fails the build of TARGET when a source or header of its folders (paths from
# the current source folder) includes a header whose quoted path begins with
# one of the prefixes: the areas keep to their places in the plan.
function(korz_include_rules target)
  cmake_parse_arguments(R "RECURSE" "" "FOLDERS;FORBID" ${ARGN})
  set(globs)
  foreach(folder IN LISTS R_FOLDERS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                      ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  if(R_RECURSE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  else()
    file(GLOB files CONFIGURE_DEPENDS ${globs})
  endif()
  if(NOT files)
    return()
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.txt)
  string(REPLACE ";" "\n" file_lines "${files}")
  string(REPLACE ";" "\n" forbid_lines "${R_FORBID}")
  file(WRITE ${list_file} "${forbid_lines}\n--\n${file_lines}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DTARGET=${target} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "What ${target} includes"
    VERBATIM)
  add_custom_target(${target}_include_rules DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_rules)
endfunction()
