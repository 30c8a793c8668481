# korz_desk_tables(TARGET): an interface library whose include folder holds
# the desks' value tables of data/desks as headers (desktables/<Desk><Kind>.h),
# written by GenDeskTables.cmake before anything that links TARGET compiles,
# and again whenever a table, a record layout or the script changes.
function(korz_desk_tables target)
  set(dir ${PROJECT_SOURCE_DIR}/data/desks)
  set(layouts ${PROJECT_SOURCE_DIR}/data/layouts)
  set(script ${PROJECT_SOURCE_DIR}/cmake/GenDeskTables.cmake)
  set(out ${CMAKE_BINARY_DIR}/generated)
  file(GLOB csvs CONFIGURE_DEPENDS ${dir}/*/*.csv)
  file(GLOB layout_csvs CONFIGURE_DEPENDS ${layouts}/*.csv)
  set(headers)
  foreach(csv IN LISTS csvs)
    get_filename_component(kind ${csv} NAME_WE)
    get_filename_component(desk_dir ${csv} DIRECTORY)
    get_filename_component(desk ${desk_dir} NAME)
    foreach(part desk kind)
      string(SUBSTRING ${${part}} 0 1 head)
      string(SUBSTRING ${${part}} 1 -1 tail)
      string(TOUPPER ${head} head)
      set(${part}_head ${head}${tail})
    endforeach()
    list(APPEND headers ${out}/desktables/${desk_head}${kind_head}.h)
  endforeach()
  set(stamp ${out}/desktables.stamp)
  add_custom_command(OUTPUT ${stamp}
    BYPRODUCTS ${headers}
    COMMAND ${CMAKE_COMMAND} -DTABLES=${dir} -DLAYOUTS=${layouts} -DOUT=${out}/desktables
            -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${csvs} ${layout_csvs} ${script}
            ${PROJECT_SOURCE_DIR}/cmake/KorzWriteIfChanged.cmake
    COMMENT "Desk value tables from data/desks"
    VERBATIM)
  add_custom_target(${target}_generate DEPENDS ${stamp})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${out})
  add_dependencies(${target} ${target}_generate)
endfunction()
