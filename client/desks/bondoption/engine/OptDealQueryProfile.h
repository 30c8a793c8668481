#pragma once
// The bond option desk's deal query window (its values in
// data/desks/bondoption/dealQuery.csv): tag 405, 0580 / 0581 / 0582, the
// option deal line with its strike, underlying rate, maturity, call or put,
// volatility, face, premium and Delta, its seventeen columns, conversions,
// sort keys, the trader's limit (quota field 2), the Delta sum and its copy
// and print heads.
#include "desks/common/engine/DealQueryProfile.h"

namespace korz
{

const DealQueryProfile &OptDealQueryProfile();
// The bond option window's display conversions by number (4, 6, 7, 11, 16
// and 19 are its own).
std::string OptDealCellText(int display, const std::string &raw);

} // namespace korz
