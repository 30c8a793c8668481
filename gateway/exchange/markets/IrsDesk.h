// The IRS desk as korzgw's exchange knows it: its desk tables. A book is a
// rate index, a tenor of the IRS product list, a quote set ("03" for 3億,
// "05" for 5億) and a side.
#ifndef KORZGW_IRSDESK_H
#define KORZGW_IRSDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <string>

namespace korzgw
{

extern const QuoteDesk kIrsDesk;
// Its deals: an IRS deal's key is its tenor and quote set ("02", "03"), its
// quantity the units of the set; a deal on an inquiry has the tenor of years
// and months ("0206"), no set, and its notional in 億元 as its quantity.
extern const DealDesk kIrsDeals;
// Its inquiries: an inquiry's instrument is a tenor "0206", years and months
// of two digits each, not both 0 (the months of a year are the market's
// rule), on any day.
bool irsInquiryTenor(const std::string &tenor, const std::string &today);
extern const InquiryDesk kIrsInquiryDesk;
// Its market board: a row is a rate index, a tenor and a quote set.
extern const MarketBoardDesk kIrsBoard;
// Its control commands: the inquiries', the public book's (irs-public) and
// the books', which own every "irs-".
DeskControls irsControls(const DeskControlParts &parts);

// The user's quota (of nine) that an IRS deal of the tenor (years) uses:
// one per year up to 5 years, then one for the longer tenors.
size_t irsQuotaBand(const std::string &tenor);
// The notional of an IRS deal in 億.
double irsNotional(const Deal &deal);
// The maturity (yyyymmdd) of a tenor ("02" years, or "0206" years and
// months) dealt on the date (yyyymmdd); a day past the end of its month is
// the month's last. The date as it came when it is not yyyymmdd.
std::string irsMaturity(const std::string &date, const std::string &tenor);

} // namespace korzgw

#endif
