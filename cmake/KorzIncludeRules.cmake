# korz_include_rules(TARGET [RECURSE] FOLDERS dir... [EXCLUDE dir...]
#                    FORBID prefix... [ALLOW prefix...])
# Fails the build of TARGET when a source or header of its folders (paths from
# the current source folder) includes a header whose quoted path begins with
# one of the FORBID prefixes and with none of the ALLOW prefixes: the areas
# keep to their places in the plan. EXCLUDE: sub-folders of a RECURSE rule that
# hold an area of their own, checked by that area's rule.
# The rule's list file is recorded in the global property
# KORZ_INCLUDE_RULES_<TARGET>, so a test can try the real rule on a file.
function(korz_include_rules target)
  cmake_parse_arguments(R "RECURSE" "" "FOLDERS;FORBID;ALLOW;EXCLUDE" ${ARGN})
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
  foreach(sub IN LISTS R_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(NOT files)
    return()
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.txt)
  set(rule_lines ${R_FORBID})
  foreach(prefix IN LISTS R_ALLOW)
    list(APPEND rule_lines "+${prefix}")
  endforeach()
  string(REPLACE ";" "\n" file_lines "${files}")
  string(REPLACE ";" "\n" rule_text "${rule_lines}")
  # Written only when it changes: a newer list makes the rule run again, and
  # its target rebuild, at every configure.
  set(text "${rule_text}\n--\n${file_lines}\n")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${list_file} "${text}")
  endif()
  set_property(GLOBAL PROPERTY KORZ_INCLUDE_RULES_${target} ${list_file})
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
