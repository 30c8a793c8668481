#include "exchange/markets/FraDesk.h"

#include "stores/GatewayText.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

const DeskBookRow kFraDesk = {"FRA",       "1001",        "1002", "1003", "1020", "0513",
                              "0590",      "1201",        "1202", "1220", "1221",
                              1ULL,      // bit 0 of the user type
                              1ULL << 3, // bit 3 of the firm's type
                              "RateIndex", "FraContract", "Side"};

bool parseFraRate(const std::string &text, long long &rate)
{
    if (text.size() != 8 || text[3] != '.' || !allDigits(text.substr(0, 3)) ||
        !allDigits(text.substr(4, 4)))
        return false;
    rate = std::atoll(text.substr(0, 3).c_str()) * 10000 + std::atoll(text.substr(4, 4).c_str());
    return true;
}

std::string fraRateText(long long rate)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%03lld.%04lld", rate / 10000, rate % 10000);
    return buf;
}

} // namespace korzgw
