// The one reading of every number that a control command types or a record
// carries (rates, amounts, quantities, prices, counts, seconds): ASCII digits
// with at most one point, read exactly as a whole number of 1/10^places. A
// sign, an exponent, blanks, "nan", "inf" or hex are no number; so is a
// value with more places than asked (unless they are zeros) or outside
// [lowest, highest]. Nothing passes through a double, so no value is cast
// from one it cannot hold.
#ifndef KORZGW_NUMBERTEXT_H
#define KORZGW_NUMBERTEXT_H

#include <string>

namespace korzgw
{

// "1.65" with 4 places -> 16500; false (value untouched) when the text is no
// such number or it lies outside the range.
bool readNumber(const std::string &text, int places, long long lowest, long long highest,
                long long &value);

} // namespace korzgw

#endif
