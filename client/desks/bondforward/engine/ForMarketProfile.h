#pragma once
// The bond forward market board's part of the shared board (its values in
// data/desks/bondforward/market.csv): tag 306, 0554-0558, the section
// For_Market, a row per bond (no rate index) and four groups of six columns,
// one per term of one to four weeks chosen by the line's term.
#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

const MarketBoardProfile &ForMarketProfile();

} // namespace korz
