#include "exchange/markets/ForDesk.h"

#include "exchange/markets/DealFile.h"
#include "exchange/markets/InquiryVerbs.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"

#include <cmath>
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
// The terms of the books: one to four weeks.
const int kLongestTerm = 4;
// A contract date in the records and the day store (yyyymmdd).
const size_t kForDateWidth = 8;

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

// The bond, the term in weeks and the maturity (an inquiry's deal names it).
std::vector<std::string> forLineValues(const Deal &d)
{
    return {forKeyPart(d, 0), forKeyPart(d, 1),
            d.maturity.empty() ? forMaturity(d.date, forKeyPart(d, 1)) : d.maturity};
}

size_t forQuota(const Deal &)
{
    return kForQuota;
}

double forNotional(const Deal &d)
{
    return d.quantity * kForUnitYi;
}

// Bond, tenor (empty for an inquiry's deal off the terms), yield, face
// amount in hundredths of 億 (an inquiry's amount has a tenth: units of
// 5000萬元 would not hold it), date, time, the maturity an inquiry's deal
// names (else empty).
std::vector<std::string> forDayFields(const Deal &d)
{
    return {forKeyPart(d, 0),
            forKeyPart(d, 1),
            std::to_string(d.rate),
            std::to_string(std::llround(d.quantity * kForUnitYi * DealFile::kHundredthsPerYi)),
            d.date,
            d.time,
            d.maturity};
}

bool forDate(const std::string &s)
{
    return s.size() == kForDateWidth && allDigits(s);
}

// A sample deal: the bond (7) and the term in weeks, units of 5000萬元.
bool forSample(const std::string &instrument, const std::string &qty, Deal &d)
{
    if (instrument.size() != kForBondWidth + 2 ||
        trimBlanks(instrument.substr(0, kForBondWidth)).empty() ||
        !forTenor(instrument.substr(kForBondWidth)) || !forDigits(qty, 3) || d.time.size() != 6 ||
        !allDigits(d.time))
        return false;
    d.key = {instrument.substr(0, kForBondWidth), instrument.substr(kForBondWidth)};
    d.quantity = std::atoi(qty.c_str());
    return true;
}

bool forReadDay(const std::vector<std::string> &f, Deal &d)
{
    // Only an inquiry's deal, which names its maturity, may lie off the terms.
    if (f[0].size() != kForBondWidth || trimBlanks(f[0]).empty() ||
        !(forTenor(f[1]) || (f[1].empty() && !f[6].empty())) || !forDigits(f[2], 7) ||
        !forDigits(f[3], 5) || !forDate(f[4]) || f[5].size() != 6 || !allDigits(f[5]) ||
        (!f[6].empty() && !forDate(f[6])))
        return false;
    d.key = {f[0], f[1]};
    d.rate = std::atoll(f[2].c_str());
    d.quantity = double(std::atoll(f[3].c_str())) / DealFile::kHundredthsPerYi / kForUnitYi;
    d.date = f[4];
    d.time = f[5];
    d.maturity = f[6];
    return true;
}

// Days from the civil date (yyyymmdd) since a fixed day; false when it is no
// date of the calendar.
bool forDayNumber(const std::string &date, long &days)
{
    if (!forDate(date))
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = std::atoi(date.substr(0, 4).c_str());
    const int month = std::atoi(date.substr(4, 2).c_str());
    const int day = std::atoi(date.substr(6, 2).c_str());
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // The days of the whole years before, then of the months of this one.
    const long y = year - 1;
    days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += kMonthDays[m - 1] + (m == 2 && leap ? 1 : 0);
    days += day;
    return true;
}

// An inquiry's instrument: a bond (7) and a contract date (yyyymmdd) after
// korzgw's day.
bool forInquiryInstrument(const std::string &instrument, const std::string &today)
{
    long contract = 0, day = 0;
    return instrument.size() == kForBondWidth + kForDateWidth &&
           !trimBlanks(instrument.substr(0, kForBondWidth)).empty() &&
           forDayNumber(instrument.substr(kForBondWidth), contract) && forDayNumber(today, day) &&
           contract > day;
}

std::string forContractDate(const std::string &instrument)
{
    return instrument.substr(kForBondWidth, kForDateWidth);
}

// The books' longest term from the day.
std::string forLatestContract(const std::string &today)
{
    return forMaturity(today, zeroPadded(kLongestTerm, 2));
}

// A deal on an inquiry's quote: the bond, the whole weeks to the contract
// date as its term (none under one week or over four: it lies off the
// books' terms, and so off the board), the contract date as its maturity,
// the face amount in the books' units.
void forInquiryDeal(const std::string &instrument, double amountYi, Deal &d)
{
    const std::string maturity = instrument.substr(kForBondWidth);
    d.key = {instrument.substr(0, kForBondWidth), forTerm(d.date, maturity)};
    d.maturity = maturity;
    d.quantity = amountYi / kForUnitYi;
}

} // namespace

std::string forTerm(const std::string &date, const std::string &maturity)
{
    long from = 0, to = 0;
    if (!forDayNumber(date, from) || !forDayNumber(maturity, to))
        return std::string();
    const long weeks = to >= from ? (to - from) / kDaysPerWeek : 0;
    return weeks >= 1 && weeks <= kLongestTerm ? zeroPadded(int(weeks), 2) : std::string();
}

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
    "0560",                                 // query
    "0561",                                 // answer
    "0562",                                 // ownDeal
    "560",                                  // fileCode
    "for-deals",                            // daySection
    {"BondID", "QuoteSet", "MaturityDate"}, // lineFields
    &forLineValues,                         // lineValues
    false,                                  // lineIndexName: no rate index
    kForQuota,                              // firstQuota
    1,                                      // quotas
    &forQuota,                              // quotaOf
    &forNotional,                           // notional
    &forSample,                             // sample
    "a bond forward deal needs an instrument of a bond (7) and a term of 01 to 04 weeks, a "
    "yield, a quantity and a time", // sampleRule
    7,                              // dayFieldCount
    &forDayFields,                  // dayFields
    &forReadDay,                    // readDay
    "a bond forward deal",          // dayName
};

const InquiryDesk kForInquiryDesk = {
    kForDesk,
    "3",
    {"BondID", "ContractDate"},
    {"BondID", "ContractDate"},
    &forInquiryInstrument,
    kForInquiries,
    kForBondWidth, // the market knows the bond
    nullptr,
    nullptr, // no rate index
    "ForIOINumber",
    "ForQuoteNumber",
    "ForTradeNumber",
    "ForInquirySerial",
    "ForHouseInquiry",
    "ForHouseQuoteTicket",
    "for-inquiries",
    "for-inquiry-resends",
    "for-",
    "BOND DATE",
    "(a bond of 7 characters at most and a contract date yyyymmdd after today)",
    &forInquiryDeal,
    &forContractDate,
    &forLatestContract,
};

DeskControls forControls(const DeskControlParts &parts)
{
    DeskControls c;
    auto inquiries = std::make_unique<InquiryVerbs>(parts.logic, kForInquiryDesk);
    if (parts.inquiries)
        inquiries->setInquiries(*parts.inquiries);
    auto books = std::make_unique<QuoteBookVerbs>(kForDesk);
    books->setMarket(parts.market);
    // The inquiries' words before the books, which own every "for-".
    c.order = {inquiries.get(), books.get()};
    c.made.push_back(std::move(inquiries));
    c.made.push_back(std::move(books));
    return c;
}

// A 0557 that names no bond and term the board has, or a term outside one
// to four weeks, is answered "0002".
const MarketBoardDesk kForBoard = {
    "FOR", // product
    "0554",
    "0555",
    "0556",
    "0557",
    "0558", // codes
    "555",
    "558",   // files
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
