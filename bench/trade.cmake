# A desk's trade window on the offscreen platform (TradeDesks.h: every desk).
target_link_libraries(bench_trade PRIVATE korzdesk_fra korzdesk_irs korzdesk_bondforward
  korzdesk_bondoption korzcore
  Qt6::Widgets)
