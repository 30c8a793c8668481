# korz_write_if_changed(FILE TEXT WROTE): writes TEXT to FILE only when the
# file holds something else, and sets WROTE to TRUE or FALSE. A generated file
# written anew at every configure, though the same, is newer than what was
# made from it: whatever depends on it runs or compiles again.
function(korz_write_if_changed file text wrote)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(old STREQUAL text)
    set(${wrote} FALSE PARENT_SCOPE)
  else()
    file(WRITE "${file}" "${text}")
    set(${wrote} TRUE PARENT_SCOPE)
  endif()
endfunction()
