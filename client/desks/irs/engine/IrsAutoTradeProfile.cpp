#include "desks/irs/engine/IrsAutoTradeProfile.h"

#include "core/products/TIrs.h"

namespace korz
{

AutoTradeProfile IrsAutoTradeProfile()
{
    AutoTradeProfile p;
    p.tag = 506;
    p.caption = "Irs 自動交易測試";
    p.queryCode = "0531";
    p.fileReplyCode = "0532";
    p.bookCode = "0533";
    // A line of the all-quotes file: rate index, tenor, quote set, then the
    // buy and the sell entry.
    p.fileEntryPos = {7, 27};
    p.tradeCode = "2201";
    p.ackCode = "2202";
    p.dealCode = "2220";
    p.product = []() -> TTradeObj * { return IrsObj; };
    p.ticketLog.added = true;
    p.ticketLog.everyEntry = true;
    p.ticketLog.asNumber = true;
    p.ticketLog.trade = true;
    return p;
}

} // namespace korz
