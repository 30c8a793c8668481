#pragma once
// The bond forward desk's deal query window (its values in
// data/desks/bondforward/dealQuery.csv): tag 305, 0560 / 0561 / 0562, the
// bond forward deal line with its bond, term in weeks and maturity, its
// thirteen columns, conversions, sort keys, the trader's limit (quota field
// 1) and its print head.
#include "desks/common/engine/DealQueryProfile.h"

namespace korz
{

const DealQueryProfile &ForDealQueryProfile();
// The bond forward window's display conversions by number (6, 11, 16 and 17
// are its own).
std::string ForDealCellText(int display, const std::string &raw);

} // namespace korz
