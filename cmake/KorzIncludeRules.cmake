# korz_include_rules(TARGET [RECURSE] FOLDERS dir... [EXCLUDE dir...]
#                    FORBID prefix... [ALLOW prefix...])
# Fails the build of TARGET when a source or header of its folders (paths from
# the current source folder) includes a header whose quoted path begins with
# one of the FORBID prefixes and with none of the ALLOW prefixes: the areas
# keep to their places in the plan. EXCLUDE: sub-folders of a RECURSE rule that
# hold an area of their own, checked by that area's rule.
# The rule is a rule file of the one scanner (cmake/SourceScan.cmake), each
# FORBID prefix forbidden and each ALLOW prefix spared; its path is recorded
# in the global property KORZ_INCLUDE_RULES_<TARGET>, so a test can try the
# real rule on a planted file.
include(${CMAKE_CURRENT_LIST_DIR}/KorzWriteIfChanged.cmake)

function(korz_include_rules target)
  cmake_parse_arguments(R "RECURSE" "" "FOLDERS;FORBID;ALLOW;EXCLUDE" ${ARGN})
  set(globs)
  foreach(folder IN LISTS R_FOLDERS)
    foreach(extension IN ITEMS h hh hpp hxx c cc cpp cxx)
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.${extension})
    endforeach()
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
  # The rule for the one scanner (SourceScan.cmake), and the files it reads.
  set(rule_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.rules)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.txt)
  set(rule_text "rule ${target} may not include these\n")
  foreach(kind IN ITEMS FORBID ALLOW)
    foreach(prefix IN LISTS R_${kind})
      string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" escaped "${prefix}")
      set(include "(^|\\n)[ \\t]*#[ \\t]*include[ \\t]*\"${escaped}")
      if(kind STREQUAL "FORBID")
        string(APPEND rule_text "forbid an include of ${prefix}: ${include}\n")
      else()
        string(APPEND rule_text "spare an include of ${prefix}: ${include}[^\"\\n]*\"\n")
      endif()
    endforeach()
  endforeach()
  string(REPLACE ";" "\n" file_lines "${files}")
  # Written only when they change: a newer file makes the rule run again, and
  # its target rebuild, at every configure.
  korz_write_if_changed(${rule_file} "${rule_text}" wrote)
  korz_write_if_changed(${list_file} "${file_lines}\n" wrote)
  set_property(GLOBAL PROPERTY KORZ_INCLUDE_RULES_${target} ${rule_file})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_rules.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rule_file} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}
            -DFILES=${list_file} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/SourceScan.cmake
    DEPENDS ${files} ${rule_file} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/SourceScan.cmake
            ${PROJECT_SOURCE_DIR}/cmake/SourceScanRules.cmake
            ${PROJECT_SOURCE_DIR}/cmake/SourceScanObjects.cmake
            ${PROJECT_SOURCE_DIR}/cmake/SourceLines.cmake
    COMMENT "What ${target} includes"
    VERBATIM)
  add_custom_target(${target}_include_rules DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_rules)
endfunction()
