# korz_record_layouts(TARGET): an interface library whose include folder holds
# the record layouts of data/layouts as headers (layouts/<Stem>Layout.h,
# layouts/LayoutTable.h), written by GenRecordLayouts.cmake before anything
# that links TARGET compiles, and again whenever a layout file changes. A
# field a profile names that its layout lacks fails the build (a generated
# constant) or the profile's construction (a lookup by function code).
function(korz_record_layouts target)
  set(dir ${PROJECT_SOURCE_DIR}/data/layouts)
  set(script ${PROJECT_SOURCE_DIR}/cmake/GenRecordLayouts.cmake)
  set(out ${CMAKE_BINARY_DIR}/generated)
  file(GLOB csvs CONFIGURE_DEPENDS ${dir}/*.csv)
  set(headers ${out}/layouts/LayoutTable.h)
  foreach(csv IN LISTS csvs)
    get_filename_component(stem ${csv} NAME_WE)
    if(stem STREQUAL "tags")
      continue()
    endif()
    string(SUBSTRING ${stem} 0 1 head)
    string(SUBSTRING ${stem} 1 -1 tail)
    string(TOUPPER ${head} head)
    list(APPEND headers ${out}/layouts/${head}${tail}Layout.h)
  endforeach()
  set(stamp ${out}/layouts.stamp)
  add_custom_command(OUTPUT ${stamp}
    BYPRODUCTS ${headers}
    COMMAND ${CMAKE_COMMAND} -DLAYOUTS=${dir} -DOUT=${out}/layouts -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${csvs} ${script}
    COMMENT "Record layouts from data/layouts"
    VERBATIM)
  add_custom_target(${target}_generate DEPENDS ${stamp})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${out})
  add_dependencies(${target} ${target}_generate)
endfunction()
