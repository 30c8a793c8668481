# The lines of a C++ source for the source scanner (SourceScan.cmake):
# korz_source_lines(OUT FILE) gives FILE's lines with their comments blanked,
# as a list whose n-th element is line n.
#
# CMake's lists split at ";", except inside "[...]" and after "\", so a line
# holding an unbalanced "[" or "]" or ending in "\" would join the lines after
# it into one element, hide them from a check and shift the line numbers. The
# elements therefore come with those characters standing in for control
# characters no source holds; korz_source_text(OUT ELEMENT) gives one back as
# text. Comments are read as the compiler reads them: "/*" inside a string is
# no comment, and a line of a block comment is a comment whatever it begins
# with. A line that ends in "\" goes on in the next, as the compiler splices
# them before it looks for comments: the joined line stands in the first one's
# place, and the lines it took stay blank, so that the numbers hold. Every
# literal of C++17 is read as one: strings and characters with their prefixes
# (u8, u, U, L), raw strings with their delimiters, a quote between digits
# (1'000); and tokens pasted with "##" are read as the name they make.

string(ASCII 1 korz_sl_semicolon)
string(ASCII 2 korz_sl_open)
string(ASCII 3 korz_sl_close)
string(ASCII 4 korz_sl_backslash)
string(ASCII 5 korz_sl_splice)

function(korz_source_text out element)
  string(REPLACE "${korz_sl_semicolon}" ";" element "${element}")
  string(REPLACE "${korz_sl_open}" "[" element "${element}")
  string(REPLACE "${korz_sl_close}" "]" element "${element}")
  string(REPLACE "${korz_sl_backslash}" "\\" element "${element}")
  set(${out} "${element}" PARENT_SCOPE)
endfunction()

# TEXT with the characters a CMake list would take for its own (";", "[",
# "]", "\\") kept as stand-ins, in OUT.
function(korz_source_escaped out text)
  string(REPLACE ";" "${korz_sl_semicolon}" text "${text}")
  string(REPLACE "[" "${korz_sl_open}" text "${text}")
  string(REPLACE "]" "${korz_sl_close}" text "${text}")
  string(REPLACE "\\" "${korz_sl_backslash}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# FILE's text in that form, into the variable text.
macro(korz_sl_read_escaped file)
  file(READ "${file}" text)
  korz_source_escaped(text "${text}")
endmacro()

# FILE's lines as they are, in the same form (the rules of SourceScan.cmake).
function(korz_source_lines_raw out file)
  korz_sl_read_escaped("${file}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(korz_source_lines out file)
  korz_sl_read_escaped("${file}")
  string(REGEX REPLACE "${korz_sl_backslash}[ \t\r]*\n" "${korz_sl_splice}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result)
  set(separator)
  # What the line before left open: a block comment, or a raw string
  # (raw_end: the text that closes it).
  set(in_comment FALSE)
  set(raw_end "")
  foreach(line IN LISTS lines)
    # The blank lines a spliced line owes, as list separators.
    set(owed "")
    if(line MATCHES "${korz_sl_splice}")
      string(REGEX REPLACE "[^${korz_sl_splice}]" "" owed "${line}")
      string(REPLACE "${korz_sl_splice}" ";" owed "${owed}")
      string(REPLACE "${korz_sl_splice}" "" line "${line}")
    endif()
    if(NOT in_comment AND raw_end STREQUAL "" AND NOT line MATCHES "[/\"']")
      if(line MATCHES "##")
        # Tokens pasted as the preprocessor pastes them: "ex ## ec" is exec.
        string(REGEX REPLACE "[ \t]*##[ \t]*" "" line "${line}")
      endif()
      string(APPEND result "${separator}${line}${owed}")
      set(separator ";")
      continue()
    endif()
    korz_source_text(rest "${line}")
    set(code "")
    while(NOT rest STREQUAL "")
      if(NOT raw_end STREQUAL "")
        string(FIND "${rest}" "${raw_end}" at)
        if(at EQUAL -1)
          string(APPEND code "${rest}")
          break()
        endif()
        string(LENGTH "${raw_end}" length)
        math(EXPR at "${at} + ${length}")
        string(SUBSTRING "${rest}" 0 ${at} literal)
        string(APPEND code "${literal}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        set(raw_end "")
      elseif(in_comment)
        string(FIND "${rest}" "*/" at)
        if(at EQUAL -1)
          break()
        endif()
        math(EXPR at "${at} + 2")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(APPEND code " ")
        set(in_comment FALSE)
      else()
        string(REGEX MATCH "^[^\"'/]+" head "${rest}")
        if(NOT head STREQUAL "")
          string(LENGTH "${head}" length)
          string(SUBSTRING "${rest}" ${length} -1 rest)
          if(head MATCHES "##")
            string(REGEX REPLACE "[ \t]*##[ \t]*" "" head "${head}")
          endif()
          string(APPEND code "${head}")
        endif()
        if(rest STREQUAL "" OR rest MATCHES "^//")
          break()
        elseif(rest MATCHES "^/\\*")
          string(SUBSTRING "${rest}" 2 -1 rest)
          set(in_comment TRUE)
        elseif(code MATCHES "(^|[^A-Za-z0-9_])(u8|u|U|L)?R$" AND rest MATCHES "^\"([^ ()\\\\\t\"]*)\\(")
          set(raw_end ")${CMAKE_MATCH_1}\"")
          set(literal "${CMAKE_MATCH_0}")
          string(LENGTH "${literal}" length)
          string(APPEND code "${literal}")
          string(SUBSTRING "${rest}" ${length} -1 rest)
        elseif(rest MATCHES "^\"([^\"\\\\]|\\\\.)*\"")
          # A string, taken whole so that what it holds starts no comment.
          set(literal "${CMAKE_MATCH_0}")
          string(LENGTH "${literal}" length)
          string(APPEND code "${literal}")
          string(SUBSTRING "${rest}" ${length} -1 rest)
        elseif(NOT code MATCHES "(^|[^A-Za-z0-9_.'])\\.?[0-9][0-9A-Za-z_.']*$"
               AND rest MATCHES "^'([^'\\\\]|\\\\.)*'")
          # A character likewise, its prefix (u8, u, U, L) or a keyword
          # (case'"') before it; within a number "'" parts the digits (1'000,
          # 0x1'F).
          set(literal "${CMAKE_MATCH_0}")
          string(LENGTH "${literal}" length)
          string(APPEND code "${literal}")
          string(SUBSTRING "${rest}" ${length} -1 rest)
        else()
          # A lone "/", or a quote that closes on no later character of the line.
          string(SUBSTRING "${rest}" 0 1 literal)
          string(APPEND code "${literal}")
          string(SUBSTRING "${rest}" 1 -1 rest)
        endif()
      endif()
    endwhile()
    string(REPLACE ";" "${korz_sl_semicolon}" code "${code}")
    string(REPLACE "[" "${korz_sl_open}" code "${code}")
    string(REPLACE "]" "${korz_sl_close}" code "${code}")
    string(REPLACE "\\" "${korz_sl_backslash}" code "${code}")
    string(APPEND result "${separator}${code}${owed}")
    set(separator ";")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
