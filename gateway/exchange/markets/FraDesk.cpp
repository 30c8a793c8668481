#include "exchange/markets/FraDesk.h"

#include "stores/GatewayText.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

const DeskBookRow kFraDesk = {
    "FRA",         // product
    "1",           // productDigit
    "1001",        // newQuote
    "1002",        // modifyQuote
    "1003",        // deleteQuote
    "1020",        // quoteReply
    "0513",        // bookChanged
    "0590",        // booksCleared
    "1201",        // trade
    "1202",        // tradeReply
    "1220",        // dealNotice
    "1221",        // deleteGone
    1ULL,          // userRight: bit 0 of the user type
    1ULL << 3,     // firmMarket: bit 3 of the firm's type
    "RateIndex",   // indexField
    "FraContract", // contractField
    "Side",        // sideField
};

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
