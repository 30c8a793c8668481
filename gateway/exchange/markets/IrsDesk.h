// The IRS desk as korzgw's exchange knows it: its desk table. A book is a
// rate index, a tenor of the IRS product list, a quote set ("03" for 3億,
// "05" for 5億) and a side.
#ifndef KORZGW_IRSDESK_H
#define KORZGW_IRSDESK_H

#include "exchange/markets/QuoteDesk.h"

namespace korzgw
{

extern const QuoteDesk kIrsDesk;

} // namespace korzgw

#endif
