# cmake -DTABLES=dir -DLAYOUTS=dir -DOUT=dir -P GenDeskTables.cmake
# Writes a desk's plain profile values as C++: each table
# data/desks/<desk>/<kind>.csv becomes the header desktables/<Desk><Kind>.h
# with one function, korz::desktables::<desk><Kind>(Profile &p), that gives
# the profile of that kind its members by name (fra/quote.csv:
# desktables/FraQuote.h, fraQuote(QuoteProfile &)). A member the profile
# lacks fails the build; a value the desk does not give is named by the
# profile's check() when the desk's windows register. Hooks and logic stay in
# the desk's C++.
#
# A row: member,cell[,cell...]; "#" starts a comment line.
#   member,cell           p.member = cell
#   member,cell,cell...   p.member = {cell, cell...}       (a struct, an array)
#   member[],cell...      one element of the list p.member per row, in order:
#                         p.member = {row, row...}, a row of several cells
#                         being {cell, cell...}
# The member is a path of names (texts.caption, confirm.width).
#
# A cell's type follows from how it is written:
#   "..."          a text, always (a quote inside is ""); the only way to write
#                  a text with a comma, a leading or trailing space, or one that
#                  would read as another type ("11", "true")
#   12 -1 2.5      a number; 0x00E6E6FF a number too (colours, 0x00BBGGRR)
#   true false     a flag
#   null           no text (nullptr)
#   'u' '\0'       a character
#   FQ01.Rate      the field Rate of the record FQ01 in data/layouts
#   QuoteRole::Key a C++ name (an enum value); Profile:: stands for the
#                  profile's class (Profile::Align::Left)
#   anything else  a text, trimmed; an empty cell is the empty text
# A backslash in a text is C++'s (\r, \n). A number with a leading 0 ("03") is
# refused: quote it as a text. The generated cells convert only to members of
# their own kind (desks/common/frame/engine/TableValue.h), so a cell in the
# wrong column fails the build, and the compiler names the table's file and
# line.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KorzWriteIfChanged.cmake)

if(NOT TABLES OR NOT LAYOUTS OR NOT OUT)
  message(FATAL_ERROR "GenDeskTables: give -DTABLES=dir -DLAYOUTS=dir -DOUT=dir")
endif()

# The profile kinds: the table's file name, the profile's class and header.
set(profile_kinds
  "quote|QuoteProfile|desks/common/engine/QuoteProfile.h"
  "trade|TradeBoardProfile|desks/common/engine/TradeBoardProfile.h"
  "tradeConfirm|TradeConfirmProfile|desks/common/engine/TradeConfirmEngine.h"
  "inquiry|InquiryProfile|desks/common/engine/InquiryProfile.h"
  "inquiryAnswer|InquiryAnswerProfile|desks/common/engine/InquiryAnswerProfile.h"
  "dealQuery|DealQueryProfile|desks/common/engine/DealQueryProfile.h"
  "autoTrade|AutoTradeProfile|desks/common/engine/AutoTradeEngine.h"
  "market|MarketBoardProfile|desks/common/engine/MarketBoardProfile.h")

# Bytes that stand for ";", "[" and "]" while a table is read as CMake lists.
string(ASCII 1 semi)
string(ASCII 2 open)
string(ASCII 3 close)

function(capitalised text out)
  string(SUBSTRING "${text}" 0 1 head)
  string(SUBSTRING "${text}" 1 -1 tail)
  string(TOUPPER "${head}" head)
  set(${out} "${head}${tail}" PARENT_SCOPE)
endfunction()

# The header of the record layout that holds the record MSG; "" none.
function(layout_header msg out)
  file(GLOB layout_csvs ${LAYOUTS}/*.csv)
  list(SORT layout_csvs)
  foreach(csv IN LISTS layout_csvs)
    get_filename_component(stem ${csv} NAME_WE)
    if(stem MATCHES "^(tags|items|filelines)$")
      continue()
    endif()
    file(STRINGS ${csv} rows REGEX "^${msg},")
    if(rows)
      capitalised(${stem} head)
      set(${out} "layouts/${head}Layout.h" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The C++ of one cell: TYPE "Q" (quoted) or "U", TEXT as read (with the bytes
# that stand for ";", "[" and "]" until the header is written).
function(cell_code where type text out)
  if(type STREQUAL "U")
    if(text MATCHES "^-?0[0-9]+$")
      message(FATAL_ERROR "${where}: ${text}: a number has no leading 0 (a text is quoted)")
    elseif(text MATCHES "^-?[0-9]+$" OR text MATCHES "^0x[0-9A-Fa-f]+$")
      set(${out} "TableNumber(${text}LL)" PARENT_SCOPE)
      return()
    elseif(text MATCHES "^-?[0-9]+\\.[0-9]+$")
      set(${out} "TableNumber(${text})" PARENT_SCOPE)
      return()
    elseif(text MATCHES "^(true|false)$")
      set(${out} "TableFlag(${text})" PARENT_SCOPE)
      return()
    elseif(text STREQUAL "null")
      set(${out} "nullptr" PARENT_SCOPE)
      return()
    elseif(text MATCHES "^'([^'\\\\]|\\\\0)'$")
      set(${out} "${text}" PARENT_SCOPE)
      return()
    elseif(text MATCHES "^([A-Z][A-Z0-9]*)\\.([A-Za-z_][A-Za-z0-9_]*)$")
      set(msg ${CMAKE_MATCH_1})
      set(name ${CMAKE_MATCH_2})
      layout_header(${msg} header)
      if(header STREQUAL "")
        message(FATAL_ERROR "${where}: ${text}: data/layouts has no record ${msg}")
      endif()
      set_property(GLOBAL APPEND PROPERTY desk_table_includes ${header})
      set(${out} "layout::${msg}::${name}" PARENT_SCOPE)
      return()
    elseif(text MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)+$")
      set(${out} "${text}" PARENT_SCOPE)
      return()
    endif()
  endif()
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "TableText(\"${text}\")" PARENT_SCOPE)
endfunction()

# The cells of one line as a list of "Q<text>" and "U<text>".
function(split_cells where line out)
  set(rest "${line}")
  set(cells "")
  while(TRUE)
    if(rest MATCHES "^\"(([^\"]|\"\")*)\"")
      string(REPLACE "\"\"" "\"" text "${CMAKE_MATCH_1}")
      list(APPEND cells "Q${text}")
    elseif(rest MATCHES "^[^,\"]*")
      string(STRIP "${CMAKE_MATCH_0}" text)
      list(APPEND cells "U${text}")
    else()
      message(FATAL_ERROR "${where}: a quote inside an unquoted cell, or one not closed")
    endif()
    string(LENGTH "${CMAKE_MATCH_0}" used)
    string(SUBSTRING "${rest}" ${used} -1 rest)
    string(STRIP "${rest}" rest)
    if(rest STREQUAL "")
      break()
    endif()
    if(NOT rest MATCHES "^,")
      message(FATAL_ERROR "${where}: a cell must end at a comma: ${rest}")
    endif()
    string(SUBSTRING "${rest}" 1 -1 rest)
    string(REGEX REPLACE "^[ \t]+" "" rest "${rest}")
    if(rest STREQUAL "")
      list(APPEND cells "U")
      break()
    endif()
  endwhile()
  set(${out} "${cells}" PARENT_SCOPE)
endfunction()

file(GLOB csvs ${TABLES}/*/*.csv)
list(SORT csvs)
file(MAKE_DIRECTORY ${OUT})

foreach(csv IN LISTS csvs)
  get_filename_component(kind ${csv} NAME_WE)
  get_filename_component(desk_dir ${csv} DIRECTORY)
  get_filename_component(desk ${desk_dir} NAME)
  set(file_name "${desk}/${kind}.csv")
  if(NOT desk MATCHES "^[a-z][a-z0-9]*$")
    message(FATAL_ERROR "data/desks/${file_name}: a desk's folder is its name in small letters")
  endif()
  set(profile_class "")
  foreach(entry IN LISTS profile_kinds)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 k)
    if(k STREQUAL kind)
      list(GET entry 1 profile_class)
      list(GET entry 2 profile_header)
    endif()
  endforeach()
  if(profile_class STREQUAL "")
    message(FATAL_ERROR "data/desks/${file_name}: no profile kind ${kind}")
  endif()

  file(READ ${csv} text)
  string(REPLACE ";" "${semi}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set_property(GLOBAL PROPERTY desk_table_includes "")
  set(members "")
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(where "data/desks/${file_name}:${line_no}")
    split_cells("${where}" "${line}" cells)
    list(POP_FRONT cells member)
    string(SUBSTRING "${member}" 1 -1 member)
    string(REPLACE "${open}${close}" "[]" member "${member}")
    if(NOT member MATCHES "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*(\\[\\])?$")
      message(FATAL_ERROR "${where}: no member name: ${member}")
    endif()
    list(LENGTH cells n)
    if(n EQUAL 0)
      message(FATAL_ERROR "${where}: ${member} without a value")
    endif()
    set(codes "")
    foreach(cell IN LISTS cells)
      string(SUBSTRING "${cell}" 0 1 type)
      string(SUBSTRING "${cell}" 1 -1 cell_text)
      cell_code("${where}" ${type} "${cell_text}" code)
      list(APPEND codes "${code}")
    endforeach()
    string(REPLACE ";" ", " joined "${codes}")
    if(n GREATER 1)
      set(joined "{${joined}}")
    endif()
    string(REPLACE "[]" "" name "${member}")
    string(MAKE_C_IDENTIFIER "${name}" key)
    # The compiler names the table's row of a cell that fits no member.
    set(at "#line ${line_no} \"data/desks/${file_name}\"\n")
    if(DEFINED value_${key})
      if(NOT member MATCHES "\\[\\]$" OR NOT is_list_${key})
        message(FATAL_ERROR "${where}: ${name} is given twice")
      endif()
      string(APPEND value_${key} ",\n${at}        ${joined}")
    else()
      list(APPEND members ${name})
      set(is_list_${key} FALSE)
      set(value_${key} "${at}    giveTableValue(p.${name}, ${joined});\n")
      if(member MATCHES "\\[\\]$")
        set(is_list_${key} TRUE)
        set(value_${key} "${at}    giveTableValue(p.${name}, {\n${at}        ${joined}")
      endif()
    endif()
  endforeach()

  capitalised(${desk} desk_head)
  capitalised(${kind} kind_head)
  get_property(includes GLOBAL PROPERTY desk_table_includes)
  list(APPEND includes ${profile_header} "desks/common/frame/engine/TableValue.h")
  list(REMOVE_DUPLICATES includes)
  list(SORT includes)
  set(body "// Generated by cmake/GenDeskTables.cmake from data/desks/${file_name}: do not edit.\n")
  string(APPEND body "#pragma once\n")
  foreach(header IN LISTS includes)
    string(APPEND body "#include \"${header}\"\n")
  endforeach()
  string(APPEND body "\nnamespace korz::desktables\n{\n")
  set(assignments "")
  foreach(name IN LISTS members)
    string(MAKE_C_IDENTIFIER "${name}" key)
    string(APPEND assignments "${value_${key}}")
    if(is_list_${key})
      string(APPEND assignments "});\n")
    endif()
  endforeach()
  string(APPEND body "inline void ${desk}${kind_head}(${profile_class} &p)\n{\n")
  if(assignments MATCHES "[ {(]Profile::")
    string(APPEND body "    using Profile = ${profile_class};\n")
  endif()
  string(APPEND body "${assignments}")
  string(APPEND body "}\n} // namespace korz::desktables\n")
  string(REPLACE "${semi}" ";" body "${body}")
  string(REPLACE "${open}" "[" body "${body}")
  string(REPLACE "${close}" "]" body "${body}")
  foreach(name IN LISTS members)
    string(MAKE_C_IDENTIFIER "${name}" key)
    unset(value_${key})
    unset(is_list_${key})
  endforeach()

  korz_write_if_changed(${OUT}/${desk_head}${kind_head}.h "${body}" wrote)
endforeach()
