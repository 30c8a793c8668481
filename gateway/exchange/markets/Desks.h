// The desks korzgw's exchange trades, each by its tables: its quote books,
// its inquiries and its market board (its deals are named by its quote
// books' table). korzgw puts together one market of each part for every desk
// here, in this order; a new desk is its desk file and one line of this list.
// A desk whose inquiries or board korzgw does not serve yet has none.
#ifndef KORZGW_DESKS_H
#define KORZGW_DESKS_H

#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <vector>

namespace korzgw
{

struct DeskTables {
    const QuoteDesk &quotes;
    const InquiryDesk *inquiries;
    const MarketBoardDesk *board;
};

const std::vector<DeskTables> &korzgwDesks();

} // namespace korzgw

#endif
