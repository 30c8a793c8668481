// The bond option desk as korzgw's exchange knows it: its tables. A book is a
// bond of the bond option product list, a term of one to four weeks ("01" to
// "04"), a strike rate of the bond's strike list and call or put ("C", "P"),
// and a side; there is no rate index. Its quotes are volatilities in percent;
// as on the FRA desk the best buy is the highest. Its books are an OptMarket,
// which keeps the strike lists; its inquiries come with their windows.
#ifndef KORZGW_OPTDESK_H
#define KORZGW_OPTDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <memory>
#include <string>

namespace korzgw
{

extern const QuoteDesk kOptDesk;
// Its deals: a deal's key is its bond, term, strike rate and call or put, its
// quantity units of 1億元; they use the users' bond option quota. A party's
// line has the bond's yield when the deal was made, the premium of the
// pricing model at the deal's volatility and his Delta.
extern const DealDesk kOptDeals;
// Its board: a row is a series (bond, term, strike, call or put), kept by
// its strike rate and carried by the strike's place in the bond's list; a
// unit is 1億元; its deals in the day store's "opt-board".
extern const MarketBoardDesk kOptBoard;

// The desk's books: an OptMarket with the strike lists of the sample
// market's option bonds; none, with the reason, when they cannot be read.
std::unique_ptr<QuoteMarket> makeOptMarket(const DeskMarketParts &parts, std::string &error);
// Its control commands: the books' ("opt-") and opt-strikes.
DeskControls optControls(const DeskControlParts &parts);

} // namespace korzgw

#endif
