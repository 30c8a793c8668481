target_link_libraries(${target} PRIVATE korzgw_lib)
# QuickFIX's headers (the initiator of the acceptor test) need C++14.
set_target_properties(${target} PROPERTIES CXX_STANDARD 14)
target_compile_options(${target} PRIVATE -Wno-deprecated)
target_link_libraries(${target} PRIVATE PkgConfig::QUICKFIX)
add_dependencies(${target} korzgw)
# The library's conversion test helpers, to compare korzgw's conversion with
# the library's.
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../fix)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../fix/FixTestSupport.cpp)
add_dependencies(${target} korzgw-ctl)

# korzgw's rooms keep their include rules: each case plants a file that
# includes across a rule and runs the room's real rule (the forbidden prefixes
# gateway/CMakeLists.txt wrote for it) over it.
set(gw_rule_dir ${CMAKE_CURRENT_BINARY_DIR}/gateway_include_rules)
# name | room | the planted include | FAILS or PASSES
set(gw_rule_cases
  "TheTransportIncludingAMarketFails|transport|exchange/markets/QuoteMarket.h|FAILS"
  "TheControlIncludingAMarketFails|control|exchange/markets/DeskInquiries.h|FAILS"
  "TheExchangeIncludingTheTransportFails|exchange|transport/FixMessageServer.h|FAILS"
  "TheStoresIncludingTheExchangeFails|stores|exchange/ExchangeLogic.h|FAILS"
  "TheTransportIncludingTheLogicTablePasses|transport|exchange/ExchangeLogic.h|PASSES")
foreach(gw_case IN LISTS gw_rule_cases)
  string(REPLACE "|" ";" gw_fields "${gw_case}")
  list(GET gw_fields 0 gw_name)
  list(GET gw_fields 1 gw_room)
  list(GET gw_fields 2 gw_include)
  list(GET gw_fields 3 gw_outcome)
  set(gw_rules ${CMAKE_BINARY_DIR}/gateway/korzgw_${gw_room}_include_rules.txt)
  if(NOT EXISTS ${gw_rules})
    message(FATAL_ERROR "korzgw's room ${gw_room} wrote no include rules (${gw_rules})")
  endif()
  file(STRINGS ${gw_rules} gw_lines)
  list(FIND gw_lines "--" gw_end)
  list(SUBLIST gw_lines 0 ${gw_end} gw_forbid)
  string(REPLACE ";" "\n" gw_forbid "${gw_forbid}")
  set(gw_planted ${gw_rule_dir}/${gw_room}/${gw_name}.cpp)
  file(WRITE ${gw_planted} "#include \"${gw_include}\"\n")
  file(WRITE ${gw_rule_dir}/${gw_name}.txt "${gw_forbid}\n--\n${gw_planted}\n")
  add_test(NAME IncludeRules.${gw_name}
    COMMAND ${CMAKE_COMMAND} -DLIST=${gw_rule_dir}/${gw_name}.txt -DTARGET=korzgw_${gw_room}
            -DSTAMP=${gw_rule_dir}/${gw_name}.stamp -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  if(gw_outcome STREQUAL "FAILS")
    set_tests_properties(IncludeRules.${gw_name} PROPERTIES PASS_REGULAR_EXPRESSION
      "korzgw_${gw_room} may not include these:.*${gw_name}.cpp: includes \"${gw_include}\"")
  endif()
endforeach()
