#include "exchange/markets/IrsDesk.h"

#include "exchange/markets/DealFile.h"
#include "exchange/markets/InquiryVerbs.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korzgw
{

namespace
{

// The quotas of the IRS tenors: 1 to 5 years one each, then the longer ones.
const size_t kFirstBand = 3;
const int kBandedYears = 5;

bool irsDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

const std::string &tenorOf(const Deal &d)
{
    static const std::string none;
    return d.key.empty() ? none : d.key[0];
}

std::string setOf(const Deal &d)
{
    return d.key.size() < 2 ? std::string() : d.key[1];
}

// The tenor as years and "00", or years and months; the maturity.
std::vector<std::string> irsLineValues(const Deal &d)
{
    const std::string &tenor = tenorOf(d);
    return {tenor.size() > 2 ? tenor : tenor + "00", irsMaturity(d.date, tenor)};
}

size_t irsQuota(const Deal &d)
{
    return irsQuotaBand(tenorOf(d));
}

bool irsSample(const std::string &instrument, const std::string &qty, Deal &d)
{
    // The instrument is rate index, tenor in years and quote set; the
    // quantity is the units of the set (3億 or 5億 each).
    const std::string set = instrument.size() == 6 ? instrument.substr(4) : std::string();
    if (instrument.size() != 6 || !allDigits(instrument) || (set != "03" && set != "05") ||
        !irsDigits(qty, 3) || d.time.size() != 6 || !allDigits(d.time))
        return false;
    d.index = instrument.substr(0, 2);
    d.key = {instrument.substr(2, 2), set};
    d.quantity = std::atoi(qty.c_str());
    return true;
}

// Index, tenor, set (empty for an inquiry's deal), rate, units, date, time,
// an inquiry's amount in hundredths of 億.
std::vector<std::string> irsDayFields(const Deal &d)
{
    const std::string set = setOf(d);
    const long long units = set.empty() ? 0 : std::llround(d.quantity);
    const long long amount =
        set.empty() ? std::llround(d.quantity * DealFile::kHundredthsPerYi) : 0;
    return {d.index,
            tenorOf(d),
            set,
            std::to_string(d.rate),
            std::to_string(units),
            d.date,
            d.time,
            std::to_string(amount)};
}

bool irsReadDay(const std::vector<std::string> &f, Deal &d)
{
    if (f[0].size() != 2 || (f[1].size() != 2 && f[1].size() != 4) || !allDigits(f[1]) ||
        (!f[2].empty() && (f[2].size() != 2 || !allDigits(f[2]))) || !irsDigits(f[3], 7) ||
        !irsDigits(f[4], 3) || f[5].size() != 8 || !allDigits(f[5]) || f[6].size() != 6 ||
        !allDigits(f[6]) || !irsDigits(f[7], 9))
        return false;
    d.index = f[0];
    d.key = {f[1], f[2]};
    d.rate = std::atoll(f[3].c_str());
    d.quantity = f[2].empty() ? double(std::atoll(f[7].c_str())) / DealFile::kHundredthsPerYi
                              : std::atoi(f[4].c_str());
    d.date = f[5];
    d.time = f[6];
    return true;
}

} // namespace

size_t irsQuotaBand(const std::string &tenor)
{
    // An inquiry's tenor of years and months counts its whole years.
    const int years = std::atoi(tenor.substr(0, 2).c_str());
    if (years > kBandedYears)
        return kFirstBand + kBandedYears;
    return kFirstBand + size_t(years < 1 ? 0 : years - 1);
}

double irsNotional(const Deal &deal)
{
    const std::string set = setOf(deal);
    if (set.empty())
        return deal.quantity;
    return deal.quantity * std::atoi(set.c_str());
}

std::string irsMaturity(const std::string &date, const std::string &tenor)
{
    if (date.size() != 8 || !allDigits(date))
        return date;
    const int years = std::atoi(tenor.substr(0, 2).c_str());
    const int months = tenor.size() > 2 ? std::atoi(tenor.substr(2, 2).c_str()) : 0;
    const int at = (std::atoi(date.substr(4, 2).c_str()) - 1) + years * 12 + months;
    const int year = std::atoi(date.substr(0, 4).c_str()) + at / 12, month = at % 12 + 1;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return zeroPadded(year % 10000, 4) + zeroPadded(month, 2) +
           zeroPadded(std::min(std::atoi(date.substr(6, 2).c_str()), last), 2);
}

const QuoteDesk kIrsDesk = {
    "IRS",       // name
    "2",         // productDigit
    "2001",      // newQuote
    "2002",      // modifyQuote
    "2003",      // deleteQuote
    "2020",      // quoteReply
    "0533",      // bookChanged
    "0590",      // booksCleared
    "2201",      // trade
    "2202",      // tradeReply
    "2220",      // dealNotice
    "2221",      // deleteGone
    1ULL << 1,   // userRight: bit 1 of the user type
    1ULL << 2,   // firmMarket: bit 2 of the firm's type
    "RateIndex", // indexField
    "Side",      // sideField
    {{"IrsTenor", "TENOR", {}, false}, {"QuoteSet", "SET", {"03", "05"}, false}},
    true,             // bestBuyHighest
    "RATE",           // rateWord
    "IrsQuoteNumber", // quoteNumber
    "IrsTradeNumber", // tradeNumber
    "IrsBookTicket",  // bookTickets
    "IrsTradeTicket", // tradeTickets
    "irs-",           // verbPrefix
    "532",            // quoteFile
    kIrsDeals,        // deals
    false,            // rangeFromTheDay
    100,              // rangeUnit: basis points
};

const DealDesk kIrsDeals = {
    "IRS",                            // name
    "0540",                           // query
    "0541",                           // answer
    "0542",                           // ownDeal
    "540",                            // fileCode
    "irs-deals",                      // daySection
    {"IrsDealTenor", "MaturityDate"}, // lineFields
    &irsLineValues,                   // lineValues
    true,                             // lineIndexName
    kFirstBand,                       // firstQuota
    size_t(kBandedYears) + 1,         // quotas
    &irsQuota,                        // quotaOf
    &irsNotional,                     // notional
    &irsSample,                       // sample
    "an IRS deal needs an instrument of rate index, tenor and quote set (6 digits), a rate, "
    "a quantity and a time", // sampleRule
    8,                       // dayFieldCount
    &irsDayFields,           // dayFields
    &irsReadDay,             // readDay
    "an IRS deal",           // dayName
};

bool irsInquiryTenor(const std::string &tenor, const std::string &)
{
    return tenor.size() == 4 && allDigits(tenor) && tenor != "0000";
}

const InquiryDesk kIrsInquiryDesk = {
    kIrsDesk,
    "2",
    {"IrsInquiryTenor"},
    {"IrsTenorYears", "IrsTenorMonths"},
    &irsInquiryTenor,
    kIrsInquiries,
    0,
    "RateIndex",
    "InquiryRateIndex",
    "IrsIOINumber",
    "IrsQuoteNumber",
    "IrsTradeNumber",
    "IrsInquirySerial",
    "IrsHouseInquiry",
    "IrsHouseQuoteTicket",
    "irs-inquiries",
    "irs-inquiry-resends",
    "irs-",
    "TENOR",
    "(4 digits, e.g. 0306)",
    nullptr,
};

// A 0537 that names no tenor, set or index the board has is answered "0002",
// whatever is wrong with it.
const MarketBoardDesk kIrsBoard = {
    "IRS", // product
    "0534",
    "0535",
    "0536",
    "0537",
    "0538", // codes
    "535",
    "538",                                                                              // files
    nullptr,                                                                            // keyColumn
    {{"IrsTenor", "tenor", 2, {}, false}, {"QuoteSet", "set", 2, {"03", "05"}, false}}, // keyParts
    1,                                                                                  // unitPart
    1.0,         // unitYi: the quote set's
    true,        // indexed
    "0002",      // unreadableKey
    "irs-board", // ownSection
};

DeskControls irsControls(const DeskControlParts &parts)
{
    DeskControls c;
    auto inquiries = std::make_unique<InquiryVerbs>(parts.logic, kIrsInquiryDesk);
    if (parts.inquiries)
        inquiries->setInquiries(*parts.inquiries);
    auto books = std::make_unique<QuoteBookVerbs>(kIrsDesk);
    books->setMarket(parts.market);
    // The inquiries' words and irs-public before the books, which own every
    // "irs-".
    c.order = {inquiries.get(), &parts.publicBook, books.get()};
    c.made.push_back(std::move(inquiries));
    c.made.push_back(std::move(books));
    return c;
}

} // namespace korzgw
