// The FRA desk as korzgw's exchange knows it: how its records write a rate,
// and its desk table (the function codes of its quote and trade records, the
// rights that let a dealer and his firm trade it, the contract field that
// names a book, its running numbers and control commands), and the table of
// its deals.
#ifndef KORZGW_FRADESK_H
#define KORZGW_FRADESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <string>

namespace korzgw
{

// A rate as the FRA records carry it: "001.6500" <-> 16500 (false when the
// text is not that form).
inline bool parseFraRate(const std::string &text, long long &rate)
{
    return parseQuoteRate(text, rate);
}
inline std::string fraRateText(long long rate)
{
    return quoteRateText(rate);
}

extern const QuoteDesk kFraDesk;
// Its deals: an FRA deal's key is its contract ("0306"), its quantity 億元.
extern const DealDesk kFraDeals;

} // namespace korzgw

#endif
