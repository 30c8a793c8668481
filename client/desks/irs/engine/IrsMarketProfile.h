#pragma once
// The IRS market board's part of the shared board (its values in
// data/desks/irs/market.csv): tag 206, 0534-0538, the
// section Irs_Market, fifteen columns in two quote sets (3億 in 3-8, 5億 in
// 9-14, chosen by the line's quote set) and a row per rate index and tenor.
#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

const MarketBoardProfile &IrsMarketProfile();

} // namespace korz
