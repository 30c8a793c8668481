# The FRA trade window on the offscreen platform.
target_link_libraries(bench_fratrade PRIVATE korzdesk_fra korzcore Qt6::Widgets)
