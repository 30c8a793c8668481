#include "desks/irs/engine/IrsAutoTradeProfile.h"

namespace korz
{

AutoTradeProfile IrsAutoTradeProfile()
{
    AutoTradeProfile p(2);
    p.tag = 506;
    p.caption = "Irs 自動交易測試";
    p.ticketLog.everyEntry = true;
    p.ticketLog.asNumber = true;
    p.ticketLog.trade = true;
    p.check();
    return p;
}

} // namespace korz
