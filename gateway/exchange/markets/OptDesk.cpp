#include "exchange/markets/OptDesk.h"

#include "exchange/markets/ForDesk.h"
#include "exchange/markets/OptMarket.h"
#include "exchange/markets/OptStrikeVerbs.h"
#include "exchange/markets/OptionPricing.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "stores/GatewayText.h"
#include "stores/MarketBook.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// A unit of a bond option quote is 1億元.
const double kOptUnitYi = 1.0;
// The bond option quota among the users' quotas (the quota files' "bo").
const size_t kOptQuota = 2;
const size_t kOptBondWidth = 7;
// The strike rate in the day store as the quote records carry it.
const size_t kOptStrikeWidth = 6;

const std::string &optKeyPart(const Deal &d, size_t i)
{
    static const std::string none;
    return d.key.size() > i ? d.key[i] : none;
}

// Rates, yields and volatilities are kept in ten-thousandths of a percent.
const double kOptRateUnitsPerPercent = 10000;
const double kDaysPerYear = 365;
// The deal line's premium field: twelve digits of yuan.
const long long kMostLinePremium = 999999999999LL;

// A deal's maturity: an inquiry's deal names it, a deal on the books is
// its term's weeks after the deal date.
std::string optMaturity(const Deal &d)
{
    return d.maturity.empty() ? forMaturity(d.date, optKeyPart(d, 1)) : d.maturity;
}

// The bond, the strike rate, the bond's yield when the deal was made (blank
// without one), the maturity and call or put.
std::vector<std::string> optLineValues(const Deal &d)
{
    return {optKeyPart(d, 0), optKeyPart(d, 2),
            d.bondYield < 0 ? std::string() : quoteRateText(d.bondYield), optMaturity(d),
            optKeyPart(d, 3)};
}

// The model's inputs of the deal: its bond's yield as the forward, its
// strike, its volatility, the risk-free rate and the years to its maturity.
// False when the deal lacks one (no yield of its bond, no time left).
bool optInputs(const Deal &d, double riskFreeRate, OptionPricing::Inputs &in)
{
    long from = 0, to = 0;
    const std::string strike = optKeyPart(d, 2);
    if (d.bondYield <= 0 || d.rate <= 0 || !OptionPricing::dayNumber(d.date, from) ||
        !OptionPricing::dayNumber(optMaturity(d), to) || to <= from || strike.empty())
        return false;
    in.forward = double(d.bondYield) / kOptRateUnitsPerPercent / 100;
    in.strike = std::atof(strike.c_str()) / 100;
    in.volatility = double(d.rate) / kOptRateUnitsPerPercent / 100;
    in.rate = riskFreeRate / 100;
    in.years = double(to - from) / kDaysPerYear;
    return in.strike > 0;
}

// The volatility dealt, the premium of the face amount in yuan (the
// model's per 1億 at that volatility) and the party's Delta per unit of
// face, negative for the seller; the premium and Delta blank where the
// model has no price.
std::vector<std::string> optPartyValues(const Deal &d, const DealLineTerms &terms)
{
    std::vector<std::string> v{quoteRateText(d.rate), std::string(), std::string()};
    OptionPricing::Inputs in;
    if (!optInputs(d, terms.riskFreeRate, in))
        return v;
    const bool call = optKeyPart(d, 3) == "C";
    const double perYi = call ? OptionPricing::call(in) : OptionPricing::put(in);
    const long long premium =
        std::llround(double(OptionPricing::premium(perYi)) * d.quantity * kOptUnitYi);
    char buf[48];
    if (premium >= 0 && premium <= kMostLinePremium) {
        std::snprintf(buf, sizeof buf, "%012lld", premium);
        v[1] = buf;
    }
    const double delta = OptionPricing::delta(in, call) * (terms.buyerSide ? 1 : -1);
    std::snprintf(buf, sizeof buf, "%8.4f", delta);
    // "-0.0000" would tell a sale of nothing.
    v[2] = std::string(buf) == " -0.0000" ? "  0.0000" : buf;
    return v;
}

size_t optQuota(const Deal &)
{
    return kOptQuota;
}

double optNotional(const Deal &d)
{
    return d.quantity * kOptUnitYi;
}

// Bond, term, strike rate, call or put, volatility, units, date, time, the
// bond's latest yield at the deal (empty: the bond market had none).
std::vector<std::string> optDayFields(const Deal &d)
{
    return {optKeyPart(d, 0),
            optKeyPart(d, 1),
            optKeyPart(d, 2),
            optKeyPart(d, 3),
            std::to_string(d.rate),
            std::to_string(static_cast<long long>(d.quantity)),
            d.date,
            d.time,
            d.bondYield < 0 ? std::string() : std::to_string(d.bondYield)};
}

bool optDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

bool optReadDay(const std::vector<std::string> &f, Deal &d)
{
    if (f[0].size() != kOptBondWidth || trimBlanks(f[0]).empty() || f[1].size() != 2 ||
        !allDigits(f[1]) || f[2].size() != kOptStrikeWidth || (f[3] != "C" && f[3] != "P") ||
        !optDigits(f[4], 7) || !optDigits(f[5], 3) || f[6].size() != 8 || !allDigits(f[6]) ||
        f[7].size() != 6 || !allDigits(f[7]) || (!f[8].empty() && !optDigits(f[8], 7)))
        return false;
    d.key = {f[0], f[1], f[2], f[3]};
    d.rate = std::atoll(f[4].c_str());
    d.quantity = std::atoi(f[5].c_str());
    d.date = f[6];
    d.time = f[7];
    d.bondYield = f[8].empty() ? -1 : std::atoll(f[8].c_str());
    return true;
}

} // namespace

const QuoteDesk kOptDesk = {
    "OPT",     // name
    "4",       // productDigit
    "4001",    // newQuote
    "4002",    // modifyQuote
    "4003",    // deleteQuote
    "4020",    // quoteReply
    "0573",    // bookChanged
    "0590",    // booksCleared
    "4201",    // trade
    "4202",    // tradeReply
    "4220",    // dealNotice
    "4221",    // deleteGone
    1ULL << 3, // userRight: bit 3 of the user type
    1ULL << 0, // firmMarket: bit 0 of the firm's type
    nullptr,   // indexField: no rate index
    "Side",    // sideField
    // The term's values are the market's tenors (OptMarket); the book
    // command names the bond and the term and shows every strike. "C" and
    // "P" are letter codes.
    {{"BondID", "BOND", {}, true},
     {"OptTenor", "TERM", {}, false},
     {"StrikeRate", "STRIKE", {}, false, "StrikeIndex", true},
     {"PutOrCall", "C|P", {"C", "P"}, true}},
    true,             // bestBuyHighest: volatilities, the highest buy first
    "VOL",            // rateWord
    "OptQuoteNumber", // quoteNumber
    "OptTradeNumber", // tradeNumber
    "OptBookTicket",  // bookTickets
    "OptTradeTicket", // tradeTickets
    "opt-",           // verbPrefix
    "572",            // quoteFile
    kOptDeals,        // deals
    false,            // rangeFromTheDay: the books' own last deal of the day
    10000,            // rangeUnit: points of volatility
};

const DealDesk kOptDeals = {
    "OPT",                                                                   // name
    "0580",                                                                  // query
    "0581",                                                                  // answer
    "0582",                                                                  // ownDeal
    "580",                                                                   // fileCode
    "opt-deals",                                                             // daySection
    {"BondID", "StrikeRate", "UnderlyingRate", "MaturityDate", "PutOrCall"}, // lineFields
    &optLineValues,                                                          // lineValues
    false,        // lineIndexName: no rate index
    kOptQuota,    // firstQuota
    1,            // quotas
    &optQuota,    // quotaOf
    &optNotional, // notional
    // The sample's bond option deal stays a line of the day's deals file.
    nullptr,                             // sample
    nullptr,                             // sampleRule
    9,                                   // dayFieldCount
    &optDayFields,                       // dayFields
    &optReadDay,                         // readDay
    "a bond option deal",                // dayName
    {"Rate", "DealPremium", "OptDelta"}, // partyFields
    &optPartyValues,                     // partyValues
};

// A 0577 that names no series the board has, a term outside one to four
// weeks, a strike index the bond's list lacks or a type other than C or P
// is answered "0002".
const MarketBoardDesk kOptBoard = {
    "OPT", // product
    "0574",
    "0575",
    "0576",
    "0577",
    "0578", // codes
    "575",
    "578",   // files
    nullptr, // keyColumn
    {{"BondID", "bond", kOptBondWidth, {}, true},
     {"OptTenor", "term", 2, {"01", "02", "03", "04"}, false},
     {"StrikeIndex", "strike", 2, {}, false, kOptStrikeWidth},
     {"PutOrCall", "type", 1, {"C", "P"}, true}}, // keyParts
    -1,                                           // unitPart
    kOptUnitYi,                                   // unitYi
    false,                                        // indexed
    "0002",                                       // unreadableKey
    "opt-board",                                  // ownSection
};

std::unique_ptr<QuoteMarket> makeOptMarket(const DeskMarketParts &parts, std::string &error)
{
    // The terms of one to four weeks the product list offers.
    std::unique_ptr<OptMarket> market(
        new OptMarket(parts.logic, parts.desk, parts.deals, {"01", "02", "03", "04"}));
    if (!market->loadStrikes(parts.sample.optionBonds(), error))
        return nullptr;
    return market;
}

DeskControls optControls(const DeskControlParts &parts)
{
    DeskControls c;
    auto strikes = std::make_unique<OptStrikeVerbs>(kOptDesk.verbPrefix);
    // The books are the desk's OptMarket (makeOptMarket).
    if (auto *market = dynamic_cast<OptMarket *>(&parts.market))
        strikes->setMarket(*market);
    auto books = std::make_unique<QuoteBookVerbs>(kOptDesk);
    books->setMarket(parts.market);
    // opt-strikes before the books, which own every "opt-".
    c.order = {strikes.get(), books.get()};
    c.made.push_back(std::move(strikes));
    c.made.push_back(std::move(books));
    return c;
}

} // namespace korzgw
