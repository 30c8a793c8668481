// The bond forward desk as korzgw's exchange knows it: its tables. A book is
// a bond of the bond forward product list, a tenor of one to four weeks
// ("01" to "04", in the quote records' quote set field) and a side; there is
// no rate index. Its quotes are yields, so the best buy is the lowest. Its
// inquiries, market board and deal query come with their windows.
#ifndef KORZGW_FORDESK_H
#define KORZGW_FORDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/QuoteDesk.h"

namespace korzgw
{

extern const QuoteDesk kForDesk;
// Its deals: a bond forward deal's key is its bond and tenor, its quantity
// units of 5000萬元; they use the traders' and dealers' bond forward quota.
extern const DealDesk kForDeals;

} // namespace korzgw

#endif
