#include "exchange/markets/ForDesk.h"

#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

namespace
{

// A unit of a bond forward quote is 5000萬元, half of one 億.
const double kForUnitYi = 0.5;
// The bond forward quota among the users' quotas (the quota files' "bf").
const size_t kForQuota = 1;
// A bond ID in the records and the day store.
const size_t kForBondWidth = 7;
// A term of one week is seven days to the maturity.
const int kDaysPerWeek = 7;

bool forDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

bool forTenor(const std::string &tenor)
{
    return tenor == "01" || tenor == "02" || tenor == "03" || tenor == "04";
}

const std::string &forKeyPart(const Deal &d, size_t i)
{
    static const std::string none;
    return d.key.size() > i ? d.key[i] : none;
}

// The bond, the term in weeks and the maturity.
std::vector<std::string> forLineValues(const Deal &d)
{
    return {forKeyPart(d, 0), forKeyPart(d, 1), forMaturity(d.date, forKeyPart(d, 1))};
}

size_t forQuota(const Deal &)
{
    return kForQuota;
}

double forNotional(const Deal &d)
{
    return d.quantity * kForUnitYi;
}

// Bond, tenor, yield, units, date, time.
std::vector<std::string> forDayFields(const Deal &d)
{
    return {d.key.empty() ? std::string() : d.key[0],
            d.key.size() < 2 ? std::string() : d.key[1],
            std::to_string(d.rate),
            std::to_string(static_cast<long long>(d.quantity)),
            d.date,
            d.time};
}

bool forReadDay(const std::vector<std::string> &f, Deal &d)
{
    if (f[0].size() != kForBondWidth || trimBlanks(f[0]).empty() || !forTenor(f[1]) ||
        !forDigits(f[2], 7) || !forDigits(f[3], 3) || f[4].size() != 8 || !allDigits(f[4]) ||
        f[5].size() != 6 || !allDigits(f[5]))
        return false;
    d.key = {f[0], f[1]};
    d.rate = std::atoll(f[2].c_str());
    d.quantity = std::atoi(f[3].c_str());
    d.date = f[4];
    d.time = f[5];
    return true;
}

} // namespace

std::string forMaturity(const std::string &date, const std::string &term)
{
    if (date.size() != 8 || !allDigits(date) || !forTenor(term))
        return date;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = std::atoi(date.substr(0, 4).c_str());
    int month = std::atoi(date.substr(4, 2).c_str());
    int day = std::atoi(date.substr(6, 2).c_str()) + kDaysPerWeek * std::atoi(term.c_str());
    if (month < 1 || month > 12)
        return date;
    for (;;) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
        if (day <= last)
            break;
        day -= last;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return zeroPadded(year % 10000, 4) + zeroPadded(month, 2) + zeroPadded(day, 2);
}

const QuoteDesk kForDesk = {
    "FOR",     // name
    "3",       // productDigit
    "3001",    // newQuote
    "3002",    // modifyQuote
    "3003",    // deleteQuote
    "3020",    // quoteReply
    "0553",    // bookChanged
    "0590",    // booksCleared
    "3201",    // trade
    "3202",    // tradeReply
    "3220",    // dealNotice
    "3221",    // deleteGone
    1ULL << 2, // userRight: bit 2 of the user type
    1ULL << 1, // firmMarket: bit 1 of the firm's type
    nullptr,   // indexField: no rate index
    "Side",    // sideField
    {{"BondID", "BOND", {}, true}, {"QuoteSet", "TENOR", {"01", "02", "03", "04"}, false}},
    false,            // bestBuyHighest: yields, the lowest buy first
    "YIELD",          // rateWord
    "ForQuoteNumber", // quoteNumber
    "ForTradeNumber", // tradeNumber
    "ForBookTicket",  // bookTickets
    "ForTradeTicket", // tradeTickets
    "for-",           // verbPrefix
    "552",            // quoteFile
    kForDeals,        // deals
    false,            // rangeFromTheDay: the books' own last deal of the day
    100,              // rangeUnit: basis points
};

const DealDesk kForDeals = {
    "FOR",                                  // name
    nullptr,                                // query
    nullptr,                                // answer
    "0562",                                 // ownDeal
    nullptr,                                // fileCode
    "for-deals",                            // daySection
    {"BondID", "QuoteSet", "MaturityDate"}, // lineFields
    &forLineValues,                         // lineValues
    false,                                  // lineIndexName: no rate index
    kForQuota,                              // firstQuota
    1,                                      // quotas
    &forQuota,                              // quotaOf
    &forNotional,                           // notional
    // The sample's bond forward deal stays a line of the day's deals file:
    // numbering it would move every later deal's number.
    nullptr,               // sample
    nullptr,               // sampleRule
    6,                     // dayFieldCount
    &forDayFields,         // dayFields
    &forReadDay,           // readDay
    "a bond forward deal", // dayName
};

// A 0557 that names no bond and term the board has is answered "0002".
const MarketBoardDesk kForBoard = {
    "FOR", // product
    nullptr,
    nullptr,
    "0556",
    nullptr,
    nullptr, // codes: the broadcast alone until the board's window comes
    nullptr,
    nullptr, // files
    nullptr, // keyColumn
    {{"BondID", "bond", kForBondWidth, {}, true},
     {"QuoteSet", "term", 2, {"01", "02", "03", "04"}, false}}, // keyParts
    -1,                                                         // unitPart
    kForUnitYi,                                                 // unitYi
    false,                                                      // indexed
    "0002",                                                     // unreadableKey
    "for-board",                                                // ownSection
};

} // namespace korzgw
