# The source rules over a folder:
#   cmake -DRULES=<rule file>[,<rule file>...] -DROOT=<folder> [-DFILES=<list file>]
#         [-DBUILD=<build folder> -DNM=<nm> -DOBJDUMP=<objdump>] [-DUNUSED_PLACES=ON]
#         [-DSTAMP=<file>] -P SourceScan.cmake
# reads every C and C++ source under ROOT (or, with FILES, the files it names,
# one a line) as the compiler reads it and checks the rules' spellings
# (SourceScanRules.cmake says the rule files' form); with BUILD, checks their
# calls, if they name any, on every object of the build compiled from ROOT's code
# (SourceScanObjects.cmake); with UNUSED_PLACES, a place that spared nothing
# is broken too. Fails naming each file and line, or call, where a rule is
# broken; STAMP is written when none is.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceScanObjects.cmake)

if(NOT RULES)
  message(FATAL_ERROR "SourceScan: no RULES")
endif()
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "SourceScan: ROOT is no folder: ${ROOT}")
endif()

string(REPLACE "," ";" rule_files "${RULES}")
korz_rules_read(ids "${rule_files}")

if(FILES)
  file(STRINGS "${FILES}" files)
else()
  set(globs)
  foreach(extension IN ITEMS h hh hpp hxx h++ inl ipp tpp c cc cpp cxx c++)
    list(APPEND globs "${ROOT}/*.${extension}")
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${globs})
  if(NOT files)
    message(FATAL_ERROR "SourceScan: no sources under ${ROOT}")
  endif()
endif()
list(SORT files)
korz_scan_sources("${ids}" "${ROOT}" "${files}")

set(checked "")
set(calls 0)
foreach(id IN LISTS ids)
  get_property(count GLOBAL PROPERTY KORZ_RULE_${id}_call)
  math(EXPR calls "${calls} + ${count}")
endforeach()
if(BUILD AND calls GREATER 0)
  korz_units_of_build(units "${BUILD}" "${ROOT}")
  korz_scan_objects("${ids}" "${units}")
  list(LENGTH units count)
  set(checked " and ${count} objects")
endif()
if(UNUSED_PLACES)
  korz_rules_unused_places("${ids}")
endif()

korz_rules_report(report "${ids}")
if(NOT report STREQUAL "")
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH files count)
set(kept)
foreach(id IN LISTS ids)
  get_property(what GLOBAL PROPERTY KORZ_RULE_${id}_WHAT)
  list(APPEND kept "${what}")
endforeach()
list(JOIN kept "; " kept)
message(STATUS "None in ${count} files${checked}: ${kept}")
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()
