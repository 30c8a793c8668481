#pragma once
// The IRS desk's deal query window (its values in
// data/desks/irs/dealQuery.csv): tag 205, 0540 / 0541 / 0542, the
// IRS deal line with its tenor and maturity, its thirteen columns,
// conversions, sort keys, the limits per tenor in a drop-down, copy and
// print heads.
#include "desks/common/engine/DealQueryProfile.h"

namespace korz
{

const DealQueryProfile &IrsDealQueryProfile();
// The IRS window's display conversions by number (7, 11, 15 and 16 differ
// from the FRA window's).
std::string IrsDealCellText(int display, const std::string &raw);

} // namespace korz
