#pragma once
// Decimal numbers of records, files and ini values: always "." for the point
// and no digit grouping, whatever locale the process runs under (Qt takes the
// user's locale into the C library at start, and strtod and printf follow it).
#include <string>

namespace korz
{

// The whole of [first, last) as a number in the C library's plain syntax
// (optional "-", digits, optional point and fraction, optional exponent); false
// for anything else, for no digits and for a value out of range.
bool parseCNumber(const char *first, const char *last, double &out);

// Value with exactly Decimals digits after the point, e.g. 101.50.
std::string formatCFixed(double value, int decimals);

} // namespace korz
