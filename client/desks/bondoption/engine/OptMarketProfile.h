#pragma once
// The bond option market board's part of the shared board (its values in
// data/desks/bondoption/market.csv): tag 406, 0574-0578, the section
// Opt_Market, a row per series (bond, term and strike rate, the strike read
// from its index through OptObj) with a call and a put group of six columns
// chosen by the line's "C" or "P".
#include "desks/common/engine/MarketBoardProfile.h"

#include <string>

namespace korz
{

const MarketBoardProfile &OptMarketProfile();

// The strike's place in the bond's strike list, two digits from "01"; empty
// for an empty bond or strike, a strike not in the list, or no product.
std::string OptStrikeIndex(const std::string &bond, const std::string &strike);

} // namespace korz
