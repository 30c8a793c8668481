# moc parses every header it can find that a Qt object's header includes, the
# C++ standard library's among them: CMake hands it the compiler's own include
# folders. Nothing in those changes what moc writes, and they take about two
# thirds of its time, so the moc of the client and the tests runs through a
# wrapper that leaves them out: korz_moc_without_system_headers(), at the end
# of a folder's CMakeLists.txt, sets it on the folder's targets.
function(korz_moc_without_system_headers)
  set(wrapper ${PROJECT_BINARY_DIR}/korz-moc)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(patterns)
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND patterns "\"-I${dir}\"")
  endforeach()
  list(JOIN patterns "|" patterns)
  set(script "#!/bin/sh
# moc without the compiler's own include folders (cmake/KorzMoc.cmake).
for a do
  shift
  case \"$a\" in
    ${patterns}) continue ;;
  esac
  set -- \"$@\" \"$a\"
done
exec \"${moc}\" \"$@\"
")
  # Written only when it changes: a newer wrapper makes AUTOMOC run moc again
  # for every header and the targets relink, at every configure.
  set(old "")
  if(EXISTS ${wrapper})
    file(READ ${wrapper} old)
  endif()
  if(NOT old STREQUAL script)
    file(WRITE ${wrapper} "${script}")
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
