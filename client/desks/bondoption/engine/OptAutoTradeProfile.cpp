/*
 * Builds the bond option auto-trade profile with tableProfile over the bondoptionAutoTrade table.
 */
#include "desks/bondoption/engine/OptAutoTradeProfile.h"

#include "desktables/BondoptionAutoTrade.h"

namespace korz
{

AutoTradeProfile OptAutoTradeProfile()
{
    return tableProfile(4, desktables::bondoptionAutoTrade);
}

} // namespace korz
