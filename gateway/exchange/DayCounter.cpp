/*
 * Hands out a day's numbers in order and calls the change hook each time the last number given
 * moves, so the day store stays current.
 */
#include "exchange/DayCounter.h"

#include "stores/GatewayText.h"

#include <algorithm>

namespace korzgw
{

const char *const kNumbersUsedUp = "0081";

// A highest below 1 becomes 1; the width is its digit count (99999 gives 5).
DayCounter::DayCounter(std::string name, long long highest)
    : name_(std::move(name)), highest_(std::max(highest, 1LL)),
      width_(static_cast<int>(std::to_string(highest_).size()))
{
}

bool DayCounter::next(long long &number)
{
    if (!hasLeft())
        return false;
    number = ++last_;
    changed();
    return true;
}

bool DayCounter::next(std::string &digits)
{
    long long number = 0;
    if (!next(number))
        return false;
    digits = zeroPadded(number, width_);
    return true;
}

void DayCounter::continueAfter(long long number)
{
    const long long before = last_;
    // Clamped to highest and never lowered: continueAfter(120) with highest 99 leaves last_ at 99.
    last_ = std::max(last_, std::min(number, highest_));
    if (last_ != before)
        changed();
}

void DayCounter::newDay()
{
    // Already at zero: no change to report.
    if (last_ == 0)
        return;
    last_ = 0;
    changed();
}

} // namespace korzgw
