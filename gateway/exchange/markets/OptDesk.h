// The bond option desk as korzgw's exchange knows it: its tables. A book is a
// bond of the bond option product list, a term of one to four weeks ("01" to
// "04"), a strike rate of the bond's strike list and call or put ("C", "P"),
// and a side; there is no rate index. Its quotes are volatilities in percent;
// as on the FRA desk the best buy is the highest. Its books are an OptMarket,
// which keeps the strike lists; its board and deal query come with
// their windows.
#ifndef KORZGW_OPTDESK_H
#define KORZGW_OPTDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <memory>
#include <string>

namespace korzgw
{

extern const QuoteDesk kOptDesk;
// Its deals: a deal's key is its bond, term, strike rate and call or put, its
// quantity units of 1億元; they use the users' bond option quota. Kept for
// the day without deal lines until the desk's deal query comes.
extern const DealDesk kOptDeals;
// Its inquiries: an inquiry's instrument is a bond of the market (7), a
// contract date after korzgw's day (yyyymmdd), a strike rate of the bond's
// list ("000.00"), the quote method ("V" volatilities, "F" premiums) and
// call or put; a deal on one of its quotes matures on the contract date,
// its term the whole weeks to it.
extern const InquiryDesk kOptInquiryDesk;

// The desk's books: an OptMarket with the strike lists of the sample
// market's option bonds; none, with the reason, when they cannot be read.
std::unique_ptr<QuoteMarket> makeOptMarket(const DeskMarketParts &parts, std::string &error);
// Its control commands: the books' ("opt-"), the inquiries' and opt-strikes.
DeskControls optControls(const DeskControlParts &parts);

} // namespace korzgw

#endif
