#pragma once
// The FRA desk's deal query window (its values in
// data/desks/fra/dealQuery.csv): tag 105, 0520 / 0521 / 0522, the
// FRA deal line, its columns, conversions, sort keys, copy and print heads.
#include "desks/common/engine/DealQueryProfile.h"

namespace korz
{

const DealQueryProfile &FraDealQueryProfile();
// The FRA window's display conversions by number.
std::string FraDealCellText(int display, const std::string &raw);

} // namespace korz
