#include "exchange/markets/QuoteDesk.h"

#include "stores/GatewayText.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

bool parseQuoteRate(const std::string &text, long long &rate)
{
    if (text.size() != 8 || text[3] != '.' || !allDigits(text.substr(0, 3)) ||
        !allDigits(text.substr(4, 4)))
        return false;
    rate = std::atoll(text.substr(0, 3).c_str()) * 10000 + std::atoll(text.substr(4, 4).c_str());
    return true;
}

std::string quoteRateText(long long rate)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%03lld.%04lld", rate / 10000, rate % 10000);
    return buf;
}

} // namespace korzgw
