// The FRA desk as korzgw's exchange knows it: how its records write a rate,
// and its desk table (the function codes of its quote and trade records, the
// rights that let a dealer and his firm trade it, the contract field that
// names a book, its running numbers and control commands).
#ifndef KORZGW_FRADESK_H
#define KORZGW_FRADESK_H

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

} // namespace korzgw

#endif
