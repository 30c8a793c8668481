#pragma once
// The bond market display on the desks' board: the bond spot market's
// highest, lowest and latest yield and the day's amount per bond, a row per
// bond alone (no rate index, no detail), the snapshot file with four
// decimals and the pushed updates with three, updated only while its grid is
// shown.
#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

const MarketBoardProfile &BondMarketProfile();

} // namespace korz
