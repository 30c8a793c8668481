// The bond forward desk as korzgw's exchange knows it: its tables. A book is
// a bond of the bond forward product list, a tenor of one to four weeks
// ("01" to "04", in the quote records' quote set field) and a side; there is
// no rate index. Its quotes are yields, so the best buy is the lowest. Its
// inquiries name a bond and a contract date.
#ifndef KORZGW_FORDESK_H
#define KORZGW_FORDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <string>

namespace korzgw
{

extern const QuoteDesk kForDesk;
// Its deals: a bond forward deal's key is its bond and tenor, its quantity
// units of 5000萬元; they use the traders' and dealers' bond forward quota.
extern const DealDesk kForDeals;
// Its market board: a row is a bond and a term of one to four weeks (a deal
// of another term stays off it); a deal's units are 0.5億 each. korzgw
// sends its broadcast after every deal.
extern const MarketBoardDesk kForBoard;
// Its inquiries: an inquiry's instrument is a bond of the market (7) and a
// contract date after korzgw's day (yyyymmdd); a deal on one of its quotes
// matures on that date, its term the whole weeks to it.
extern const InquiryDesk kForInquiryDesk;
// Its control commands: the inquiries' and the books', which own every "for-".
DeskControls forControls(const DeskControlParts &parts);

// The maturity (yyyymmdd) of a deal of the term ("01" to "04" weeks) made on
// the date (yyyymmdd): seven days a week later. The date as it came when it
// or the term is not of that form.
std::string forMaturity(const std::string &date, const std::string &term);
// The term of a deal made on the date that matures on the other date
// (yyyymmdd each): the whole weeks between, "01" to "04"; empty for less
// than one week, more than four, or what is no date.
std::string forTerm(const std::string &date, const std::string &maturity);

} // namespace korzgw

#endif
