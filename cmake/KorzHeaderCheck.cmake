# korz_header_check(TARGET [ROOT dir] [RECURSE] FOLDERS dir... [EXCLUDE dir...]
#                   [CXX_STANDARD n] [OPTIONS flag...])
# Compiles every header of the folders on its own, with TARGET's flags, in an
# object library TARGET_headers: a header that only compiles after some other
# include fails where it is, not in the next file that happens to include it
# first. Folders are relative to ROOT (default: the current source folder),
# the folder that headers are included from.
# The libraries are not part of the build but of the target korz_header_check,
# which a test builds: a unit per header parses Qt's headers once for every
# header, which would add about two thirds to a clean build (the build's own
# units come in batches), so the check is asked for: -DKORZ_HEADER_CHECK=ON.
option(KORZ_HEADER_CHECK "Compile every header on its own (a test)" OFF)

function(korz_header_check target)
  if(NOT KORZ_HEADER_CHECK)
    return()
  endif()
  cmake_parse_arguments(H "RECURSE" "ROOT;CXX_STANDARD" "FOLDERS;EXCLUDE;OPTIONS" ${ARGN})
  if(NOT H_ROOT)
    set(H_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(globs)
  foreach(folder IN LISTS H_FOLDERS)
    if(folder STREQUAL ".")
      list(APPEND globs ${H_ROOT}/*.h)
    else()
      list(APPEND globs ${H_ROOT}/${folder}/*.h)
    endif()
  endforeach()
  if(H_RECURSE)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${globs})
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${globs})
  endif()
  foreach(sub IN LISTS H_EXCLUDE)
    list(FILTER headers EXCLUDE REGEX "^${H_ROOT}/${sub}/")
  endforeach()
  if(NOT headers)
    return()
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH path ${H_ROOT} ${header})
    set(source ${CMAKE_BINARY_DIR}/header_check/${target}/${path}.cpp)
    # The path as the code includes it, so the unit is the same in every
    # checkout (and the compiler cache finds it); rewritten only on a change.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${path}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${target}_headers PRIVATE ${target})
  # Without the precompiled headers, which would hide a missing include.
  set_target_properties(${target}_headers PROPERTIES UNITY_BUILD OFF AUTOMOC OFF
    DISABLE_PRECOMPILE_HEADERS ON)
  if(H_CXX_STANDARD)
    set_target_properties(${target}_headers PROPERTIES CXX_STANDARD ${H_CXX_STANDARD})
  endif()
  if(H_OPTIONS)
    target_compile_options(${target}_headers PRIVATE ${H_OPTIONS})
  endif()
  if(NOT TARGET korz_header_check)
    add_custom_target(korz_header_check)
  endif()
  add_dependencies(korz_header_check ${target}_headers)
endfunction()
