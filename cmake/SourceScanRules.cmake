# The source rules' reader and their text check, for SourceScan.cmake (a
# folder's sources) and SourceScanPlanted.cmake (the planted rows); the check
# of the objects is SourceScanObjects.cmake's.
#
# A rule file holds one entry a line; a line beginning with "#" is a comment:
#   rule <what holds>             what the report says is broken
#   scans <folder>                the project's folder the rule holds (the
#                                 tests run it over that folder)
#   call <name>: <regex>          a call that breaks the rule, matched against
#                                 each function or variable the compiled code
#                                 of a source refers to (its objects' undefined
#                                 symbols, demangled: "rename",
#                                 "QFile::rename(QString const&)"), so that no
#                                 spelling, macro or alias hides it
#   forbid <name>: <regex>        a spelling that breaks the rule, matched
#                                 against the text: for what the objects
#                                 cannot show (a virtual call through a
#                                 pointer, a name in a string, a flag, an
#                                 include)
#   spare <name>: <regex>         a spelling that keeps it: taken out of the
#                                 text before the forbidden ones are looked for
#   place <path>[ <name>]: <why>  a file (its path from the folder) that is the
#                                 rule's one place: no call or spelling (or
#                                 none of that name) breaks the rule there
# The regular expressions are CMake's. A text's is matched against a file's
# code as one text: "\n" ends a line, so "[^;{}]*" reads on over a wrapped
# line; "\t" is a tab. CMake knows no "\b" or "\s": "(^|[^A-Za-z0-9_])" begins
# a word. A call's is matched against one symbol: "^" and "$" are its ends. A
# name holds no ":".
#
# korz_rules_read(OUT FILES [SKIP FILE:LINE]) reads the rule files (a list)
# into rules whose ids it gives in OUT; SKIP leaves one entry out (to try the
# planted rows without it). A rule's entries and what a check found are
# global properties KORZ_RULE_<id>_<key>:
#   WHAT, FILE, FOLDER
#   forbid, call, spare: how many; forbid_<i>, forbid_<i>_name, forbid_<i>_at
#     (the regex, its name, "File.rules:line"), and so for call and spare
#   places, places_at: "path" or "path|name", and where each stands
#   broken: the report, a line each; hits: the entries that matched
#     ("forbid_3"); used: the places that spared a match

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)

# The next number of the global count COUNTER, in OUT.
function(korz_scan_next out counter)
  get_property(number GLOBAL PROPERTY ${counter})
  if("${number}" STREQUAL "")
    set(number 0)
  endif()
  math(EXPR number "${number} + 1")
  set_property(GLOBAL PROPERTY ${counter} ${number})
  set(${out} ${number} PARENT_SCOPE)
endfunction()

function(korz_rules_read out files)
  cmake_parse_arguments(R "" "SKIP" "" ${ARGN})
  set(ids)
  foreach(rule_file IN LISTS files)
    korz_scan_next(id KORZ_RULE_COUNT)
    list(APPEND ids ${id})
    set(p KORZ_RULE_${id}_)
    get_filename_component(file_name "${rule_file}" NAME)
    foreach(key IN ITEMS WHAT FILE FOLDER forbid call spare places places_at broken hits used)
      set_property(GLOBAL PROPERTY ${p}${key} "")
    endforeach()
    set_property(GLOBAL PROPERTY ${p}WHAT "${rule_file}")
    set_property(GLOBAL PROPERTY ${p}FILE "${rule_file}")
    set(count_forbid 0)
    set(count_call 0)
    set(count_spare 0)
    korz_source_lines_raw(entries "${rule_file}")
    set(line_number 0)
    foreach(entry IN LISTS entries)
      math(EXPR line_number "${line_number} + 1")
      if(R_SKIP STREQUAL "${rule_file}:${line_number}")
        continue()
      endif()
      korz_source_text(entry "${entry}")
      if(entry MATCHES "^[ \t]*(#|$)")
        continue()
      elseif(entry MATCHES "^rule[ \t]+(.+)$")
        set_property(GLOBAL PROPERTY ${p}WHAT "${CMAKE_MATCH_1}")
      elseif(entry MATCHES "^scans[ \t]+([^ \t]+)$")
        set_property(GLOBAL PROPERTY ${p}FOLDER "${CMAKE_MATCH_1}")
      elseif(entry MATCHES "^(forbid|spare|call)[ \t]+([^:]+):[ \t]+(.+)$")
        set(kind ${CMAKE_MATCH_1})
        set(name "${CMAKE_MATCH_2}")
        set(regex "${CMAKE_MATCH_3}")
        string(REPLACE "\\n" "\n" regex "${regex}")
        string(REPLACE "\\t" "\t" regex "${regex}")
        math(EXPR count_${kind} "${count_${kind}} + 1")
        set(e ${p}${kind}_${count_${kind}})
        set_property(GLOBAL PROPERTY ${e} "${regex}")
        set_property(GLOBAL PROPERTY ${e}_name "${name}")
        set_property(GLOBAL PROPERTY ${e}_at "${file_name}:${line_number}")
      elseif(entry MATCHES "^place[ \t]+([^ \t:]+)([ \t]+([^:]+))?:[ \t]+.+$")
        # A place, for every spelling or for one: "path" or "path|name".
        if(CMAKE_MATCH_3)
          set_property(GLOBAL APPEND PROPERTY ${p}places "${CMAKE_MATCH_1}|${CMAKE_MATCH_3}")
        else()
          set_property(GLOBAL APPEND PROPERTY ${p}places "${CMAKE_MATCH_1}")
        endif()
        set_property(GLOBAL APPEND PROPERTY ${p}places_at "${file_name}:${line_number}")
      else()
        message(FATAL_ERROR "SourceScan: ${rule_file}:${line_number}: no entry: ${entry}")
      endif()
    endforeach()
    if(count_forbid EQUAL 0 AND count_call EQUAL 0 AND R_SKIP STREQUAL "")
      message(FATAL_ERROR "SourceScan: ${rule_file} forbids nothing")
    endif()
    foreach(kind IN ITEMS forbid call spare)
      set_property(GLOBAL PROPERTY ${p}${kind} ${count_${kind}})
    endforeach()
  endforeach()
  set(${out} "${ids}" PARENT_SCOPE)
endfunction()

# Forgets what the checks found with the rules IDS.
function(korz_rules_clear ids)
  foreach(id IN LISTS ids)
    foreach(key IN ITEMS broken hits used)
      set_property(GLOBAL PROPERTY KORZ_RULE_${id}_${key} "")
    endforeach()
  endforeach()
endfunction()

# Whether rule ID spares PATH from the entry named NAME: the place that does,
# or empty, in OUT.
function(korz_rule_place out id path name)
  get_property(places GLOBAL PROPERTY KORZ_RULE_${id}_places)
  set(${out} "" PARENT_SCOPE)
  if(path IN_LIST places)
    set(${out} "${path}" PARENT_SCOPE)
  elseif("${path}|${name}" IN_LIST places)
    set(${out} "${path}|${name}" PARENT_SCOPE)
  endif()
endfunction()

# Records a break of rule ID: LINE once in its report.
function(korz_rule_broken id line)
  get_property(broken GLOBAL PROPERTY KORZ_RULE_${id}_broken)
  string(FIND "${broken}" "${line}\n" at)
  if(at EQUAL -1)
    set_property(GLOBAL APPEND_STRING PROPERTY KORZ_RULE_${id}_broken "${line}\n")
  endif()
endfunction()

# A match of rule ID's ENTRY ("call_2") at PATH: spared by a place (which is
# then used) or not, in OUT.
function(korz_rule_match out id entry path)
  set_property(GLOBAL APPEND PROPERTY KORZ_RULE_${id}_hits ${entry})
  get_property(name GLOBAL PROPERTY KORZ_RULE_${id}_${entry}_name)
  korz_rule_place(place ${id} "${path}" "${name}")
  if(place STREQUAL "")
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  get_property(used GLOBAL PROPERTY KORZ_RULE_${id}_used)
  if(NOT place IN_LIST used)
    set_property(GLOBAL APPEND PROPERTY KORZ_RULE_${id}_used "${place}")
  endif()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# The number of lines TEXT ends, in OUT.
function(korz_scan_newlines out text)
  string(REGEX REPLACE "[^\n]+" "" text "${text}")
  string(LENGTH "${text}" count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# CODE with every match of REGEX taken out, the lines it ended kept.
function(korz_scan_spare out code regex)
  set(kept "")
  while(code MATCHES "${regex}")
    set(match "${CMAKE_MATCH_0}")
    if(match STREQUAL "")
      break()
    endif()
    string(FIND "${code}" "${match}" at)
    string(SUBSTRING "${code}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]+" "" ends "${match}")
    string(APPEND kept "${before} ${ends}")
    string(LENGTH "${match}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${code}" ${at} -1 code)
  endwhile()
  set(${out} "${kept}${code}" PARENT_SCOPE)
endfunction()

# Reports for rule ID each line of CODE (whose lines are LINES, as
# SourceLines gives them) where REGEX matches, as "path:line: name: code".
function(korz_scan_forbid id path code lines name regex)
  set(line 1)
  while(code MATCHES "${regex}")
    set(match "${CMAKE_MATCH_0}")
    string(FIND "${code}" "${match}" at)
    # The line where the spelling begins, blanks before it left out.
    set(lead_length 0)
    if(match MATCHES "^[ \t\n]+")
      string(LENGTH "${CMAKE_MATCH_0}" lead_length)
    endif()
    math(EXPR begins "${at} + ${lead_length}")
    string(SUBSTRING "${code}" 0 ${begins} before)
    korz_scan_newlines(ends "${before}")
    math(EXPR line "${line} + ${ends}")
    math(EXPR index "${line} - 1")
    list(GET lines ${index} shown)
    korz_source_text(shown "${shown}")
    string(STRIP "${shown}" shown)
    string(REPLACE "\n" " " shown "${shown}")
    korz_rule_broken(${id} "${path}:${line}: ${name}: ${shown}")
    # On after the line the spelling began on.
    string(SUBSTRING "${code}" ${begins} -1 code)
    string(FIND "${code}" "\n" next)
    if(next EQUAL -1)
      break()
    endif()
    math(EXPR next "${next} + 1")
    string(SUBSTRING "${code}" ${next} -1 code)
    math(EXPR line "${line} + 1")
  endwhile()
endfunction()

# The text check of the rules IDS over FILES (paths shown from ROOT): each
# file read once, as the compiler reads it (SourceLines.cmake).
function(korz_scan_sources ids root files)
  set(texts)
  foreach(id IN LISTS ids)
    get_property(forbids GLOBAL PROPERTY KORZ_RULE_${id}_forbid)
    if(forbids GREATER 0)
      list(APPEND texts ${id})
    endif()
  endforeach()
  if(NOT texts)
    return()
  endif()
  foreach(file IN LISTS files)
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(RELATIVE_PATH path "${root}" "${file}")
    if(path MATCHES "^\\.\\./")
      set(path "${file}")
    endif()
    korz_source_lines(lines "${file}")
    if(lines STREQUAL "")
      continue()
    endif()
    string(REPLACE ";" "\n" file_code "${lines}")
    korz_source_text(file_code "${file_code}")
    foreach(id IN LISTS texts)
      set(p KORZ_RULE_${id}_)
      set(code "${file_code}")
      get_property(spares GLOBAL PROPERTY ${p}spare)
      foreach(i RANGE 1 ${spares})
        if(i GREATER spares)
          break()
        endif()
        get_property(regex GLOBAL PROPERTY ${p}spare_${i})
        if(code MATCHES "${regex}")
          set_property(GLOBAL APPEND PROPERTY ${p}hits spare_${i})
          korz_scan_spare(code "${code}" "${regex}")
        endif()
      endforeach()
      get_property(forbids GLOBAL PROPERTY ${p}forbid)
      foreach(i RANGE 1 ${forbids})
        get_property(regex GLOBAL PROPERTY ${p}forbid_${i})
        if(code MATCHES "${regex}")
          korz_rule_match(spared ${id} forbid_${i} "${path}")
          if(NOT spared)
            get_property(name GLOBAL PROPERTY ${p}forbid_${i}_name)
            korz_scan_forbid(${id} "${path}" "${code}" "${lines}" "${name}" "${regex}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Reports, for the rules IDS, each place that spared nothing: a place that
# keeps no call and no spelling of the folder is a hole left open.
function(korz_rules_unused_places ids)
  foreach(id IN LISTS ids)
    get_property(places GLOBAL PROPERTY KORZ_RULE_${id}_places)
    get_property(places_at GLOBAL PROPERTY KORZ_RULE_${id}_places_at)
    get_property(used GLOBAL PROPERTY KORZ_RULE_${id}_used)
    set(n 0)
    foreach(place IN LISTS places)
      list(GET places_at ${n} at)
      math(EXPR n "${n} + 1")
      if(NOT place IN_LIST used)
        string(REPLACE "|" " " shown "${place}")
        korz_rule_broken(${id} "${at}: place ${shown}: no call or spelling there needs it")
      endif()
    endforeach()
  endforeach()
endfunction()

# The report of the rules IDS in OUT ("" when none is broken): each rule
# broken, then its lines.
function(korz_rules_report out ids)
  set(text "")
  foreach(id IN LISTS ids)
    get_property(broken GLOBAL PROPERTY KORZ_RULE_${id}_broken)
    if(NOT broken STREQUAL "")
      get_property(what GLOBAL PROPERTY KORZ_RULE_${id}_WHAT)
      string(REGEX REPLACE "\n$" "" broken "${broken}")
      string(REPLACE "\n" "\n  " broken "${broken}")
      string(APPEND text "${what}:\n  ${broken}\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
