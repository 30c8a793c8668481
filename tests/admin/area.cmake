# The quote load generator sends through the builders the desks enter: its
# tests enter the desks' own.
set(korz_admin_desk_engines korzdesk_fra_engine korzdesk_irs_engine
  korzdesk_bondforward_engine korzdesk_bondoption_engine)
target_link_libraries(${target} PRIVATE ${korz_admin_desk_engines})
if(TARGET ${target}_model)
  target_link_libraries(${target}_model PRIVATE ${korz_admin_desk_engines})
endif()
