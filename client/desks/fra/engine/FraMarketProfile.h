#pragma once
// The FRA market board's part of the shared board (its values in
// data/desks/fra/market.csv): tag 106, 0514-0518, the
// section Fra_Market, its nine columns and a row per rate index and contract
// form (start and end month, " 1x 4").
#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

const MarketBoardProfile &FraMarketProfile();

} // namespace korz
