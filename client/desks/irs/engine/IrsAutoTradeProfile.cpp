/*
 * Builds the automatic trade profile from the IRS auto-trade table.
 */
#include "desks/irs/engine/IrsAutoTradeProfile.h"

#include "desktables/IrsAutoTrade.h"

namespace korz
{

AutoTradeProfile IrsAutoTradeProfile()
{
    return tableProfile(2, desktables::irsAutoTrade);
}

} // namespace korz
