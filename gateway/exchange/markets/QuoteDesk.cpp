/*
 * Reads and writes a quote record's rate, which is eight characters with the point fourth.
 */
#include "exchange/markets/QuoteDesk.h"

#include "stores/NumberText.h"

#include <cstdio>

namespace korzgw
{

bool parseQuoteRate(const std::string &text, long long &rate)
{
    return text.size() == 8 && text[3] == '.' && readNumber(text, 4, 0, 9999999, rate);
}

std::string quoteRateText(long long rate)
{
    char buf[48];
    // Example: 16500 gives 16500 / 10000 = 1 as "001" and 16500 % 10000 = 6500, so "001.6500".
    std::snprintf(buf, sizeof buf, "%03lld.%04lld", rate / 10000, rate % 10000);
    return buf;
}

} // namespace korzgw
