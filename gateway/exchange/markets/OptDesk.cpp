#include "exchange/markets/OptDesk.h"

#include "exchange/markets/DealFile.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/InquiryVerbs.h"
#include "exchange/markets/OptMarket.h"
#include "exchange/markets/OptStrikeVerbs.h"
#include "exchange/markets/OptionPricing.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"
#include "stores/MarketBook.h"
#include "stores/NumberText.h"

#include <algorithm>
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

// The bond, the term, the strike rate, the bond's yield when the deal was
// made (blank without one), the maturity and call or put.
std::vector<std::string> optLineValues(const Deal &d)
{
    return {optKeyPart(d, 0), optKeyPart(d, 1),
            optKeyPart(d, 2), d.bondYield < 0 ? std::string() : quoteRateText(d.bondYield),
            optMaturity(d),   optKeyPart(d, 3)};
}

// A deal priced in a premium per 1億 rather than a volatility.
bool optPremiumDeal(const Deal &d)
{
    return d.method == "F";
}

// The model's inputs of the deal but the volatility: its bond's yield as
// the forward, its strike, the risk-free rate and the years to its
// maturity. False when the deal lacks one (no yield of its bond, no time
// left).
bool optInputs(const Deal &d, double riskFreeRate, OptionPricing::Inputs &in)
{
    long from = 0, to = 0;
    const std::string strike = optKeyPart(d, 2);
    if (d.bondYield <= 0 || d.rate <= 0 || !OptionPricing::dayNumber(d.date, from) ||
        !OptionPricing::dayNumber(optMaturity(d), to) || to <= from || strike.empty())
        return false;
    in.forward = double(d.bondYield) / kOptRateUnitsPerPercent / 100;
    in.strike = std::atof(strike.c_str()) / 100;
    in.rate = riskFreeRate / 100;
    in.years = double(to - from) / kDaysPerYear;
    return in.strike > 0;
}

// The volatility dealt, the premium of the face amount in yuan (the
// model's per 1億 at that volatility; a premium deal's own, its volatility
// the one the model gives that premium) and the party's Delta per unit of
// face, negative for the seller; blank what the model cannot price.
std::vector<std::string> optPartyValues(const Deal &d, const DealLineTerms &terms)
{
    std::vector<std::string> v(3);
    long long volatility = 0;
    const bool priced = optDealVolatility(d, terms.riskFreeRate, volatility);
    if (priced)
        v[0] = quoteRateText(volatility);
    const bool call = optKeyPart(d, 3) == "C";
    OptionPricing::Inputs in;
    const bool modelled = priced && optInputs(d, terms.riskFreeRate, in);
    in.volatility = double(volatility) / kOptRateUnitsPerPercent / 100;
    long long premium = -1;
    if (optPremiumDeal(d))
        premium = std::llround(double(d.rate) * d.quantity * kOptUnitYi);
    else if (modelled)
        premium = std::llround(double(OptionPricing::premium(call ? OptionPricing::call(in)
                                                                  : OptionPricing::put(in))) *
                               d.quantity * kOptUnitYi);
    char buf[48];
    if (premium >= 0 && premium <= kMostLinePremium) {
        std::snprintf(buf, sizeof buf, "%012lld", premium);
        v[1] = buf;
    }
    if (modelled) {
        const double delta = OptionPricing::delta(in, call) * (terms.buyerSide ? 1 : -1);
        std::snprintf(buf, sizeof buf, "%8.4f", delta);
        // "-0.0000" would tell a sale of nothing.
        v[2] = std::string(buf) == " -0.0000" ? "  0.0000" : buf;
    }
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

// Units of 1億 as a day store field: whole ("5"), or an inquiry's amount
// with its hundredths ("2.50"), kept exactly as dealt.
std::string optUnitsText(double units)
{
    const long long hundredths = std::llround(units * DealFile::kHundredthsPerYi);
    if (hundredths % DealFile::kHundredthsPerYi == 0)
        return std::to_string(hundredths / DealFile::kHundredthsPerYi);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / DealFile::kHundredthsPerYi,
                  hundredths % DealFile::kHundredthsPerYi);
    return buf;
}

// Units as optUnitsText() writes them (a day store of before holds whole
// ones only); false for anything else.
bool optReadUnits(const std::string &s, double &units)
{
    const size_t point = s.find('.');
    const std::string whole = s.substr(0, point);
    const std::string hundredths = point == std::string::npos ? "00" : s.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || !allDigits(whole) || hundredths.size() != 2 ||
        !allDigits(hundredths))
        return false;
    units = double(std::atoll(whole.c_str()) * DealFile::kHundredthsPerYi +
                   std::atoll(hundredths.c_str())) /
            DealFile::kHundredthsPerYi;
    return true;
}

// Bond, term (empty for an inquiry's deal off the terms), strike rate, call
// or put, volatility or premium, units, date, time, the bond's latest yield
// at the deal (empty: the bond market had none), the maturity and quote
// method an inquiry's deal names (else empty).
std::vector<std::string> optDayFields(const Deal &d)
{
    return {optKeyPart(d, 0),
            optKeyPart(d, 1),
            optKeyPart(d, 2),
            optKeyPart(d, 3),
            std::to_string(d.rate),
            optUnitsText(d.quantity),
            d.date,
            d.time,
            d.bondYield < 0 ? std::string() : std::to_string(d.bondYield),
            d.maturity,
            d.method};
}

bool optDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

bool optReadDay(const std::vector<std::string> &f, Deal &d)
{
    // Only an inquiry's deal, which names its maturity and method, may lie
    // off the terms or be priced in a premium (8 digits).
    const bool inquiry = f[9].size() == 8 && allDigits(f[9]) && (f[10] == "V" || f[10] == "F");
    if (f[0].size() != kOptBondWidth || trimBlanks(f[0]).empty() ||
        !((f[1].size() == 2 && allDigits(f[1])) || (f[1].empty() && inquiry)) ||
        f[2].size() != kOptStrikeWidth || (f[3] != "C" && f[3] != "P") ||
        !optDigits(f[4], inquiry && f[10] == "F" ? 8 : 7) || !optReadUnits(f[5], d.quantity) ||
        f[6].size() != 8 || !allDigits(f[6]) || f[7].size() != 6 || !allDigits(f[7]) ||
        (!f[8].empty() && !optDigits(f[8], 7)) || (!inquiry && !(f[9].empty() && f[10].empty())))
        return false;
    d.key = {f[0], f[1], f[2], f[3]};
    d.rate = std::atoll(f[4].c_str());
    d.date = f[6];
    d.time = f[7];
    d.bondYield = f[8].empty() ? -1 : std::atoll(f[8].c_str());
    d.maturity = f[9];
    d.method = f[10];
    return true;
}

// An inquiry's instrument: the bond (7), the contract date (yyyymmdd), the
// strike rate ("000.00"), the quote method ("V" volatilities, "F" premiums)
// and call or put, in the order of the inquiry records.
const size_t kOptDateWidth = 8;
const size_t kOptDateAt = kOptBondWidth;
const size_t kOptStrikeAt = kOptDateAt + kOptDateWidth;
const size_t kOptMethodAt = kOptStrikeAt + kOptStrikeWidth;
const size_t kOptTypeAt = kOptMethodAt + 1;
const size_t kOptInstrumentWidth = kOptTypeAt + 1;
// The books' terms run from one week to four.
const char *const kOptLongestTerm = "04";
// The scripted counterparty's volatilities unless told otherwise: 18% and 20%.
const long long kOptScriptedBid = 180000, kOptScriptedAsk = 200000;

// A strike as the records carry it: "000.00" and above zero.
bool optStrike(const std::string &s)
{
    return s.size() == kOptStrikeWidth && s[3] == '.' && allDigits(s.substr(0, 3)) &&
           allDigits(s.substr(4)) && s != "000.00";
}

bool optInquiryInstrument(const std::string &instrument, const std::string &today)
{
    long contract = 0, day = 0;
    if (instrument.size() != kOptInstrumentWidth ||
        trimBlanks(instrument.substr(0, kOptBondWidth)).empty() ||
        !OptionPricing::dayNumber(instrument.substr(kOptDateAt, kOptDateWidth), contract) ||
        !OptionPricing::dayNumber(today, day) || contract <= day)
        return false;
    const char method = instrument[kOptMethodAt], type = instrument[kOptTypeAt];
    return optStrike(instrument.substr(kOptStrikeAt, kOptStrikeWidth)) &&
           (method == 'V' || method == 'F') && (type == 'C' || type == 'P');
}

// The strike must stand in its bond's list, as a quote's must.
bool optInquiryListed(const QuoteMarket &market, const std::string &instrument)
{
    const auto *options = dynamic_cast<const OptMarket *>(&market);
    if (!options || instrument.size() != kOptInstrumentWidth)
        return false;
    const std::vector<std::string> listed = options->strikes(instrument.substr(0, kOptBondWidth));
    return std::find(listed.begin(), listed.end(),
                     instrument.substr(kOptStrikeAt, kOptStrikeWidth)) != listed.end();
}

std::string optContractDate(const std::string &instrument)
{
    return instrument.substr(kOptDateAt, kOptDateWidth);
}

// The books' longest term from the day.
std::string optLatestContract(const std::string &today)
{
    return forMaturity(today, kOptLongestTerm);
}

// A deal on an inquiry's quote: the bond, the whole weeks to the contract
// date as its term (none under one week or over four), the strike and call
// or put as its key; the contract date its maturity; units of 1億.
void optInquiryDeal(const std::string &instrument, double amountYi, Deal &d)
{
    const std::string maturity = instrument.substr(kOptDateAt, kOptDateWidth);
    d.key = {instrument.substr(0, kOptBondWidth), forTerm(d.date, maturity),
             instrument.substr(kOptStrikeAt, kOptStrikeWidth), instrument.substr(kOptTypeAt, 1)};
    d.maturity = maturity;
    d.method = instrument.substr(kOptMethodAt, 1);
    d.quantity = amountYi / kOptUnitYi;
}

// An inquiry in premiums is answered in whole yuan per 100 million.
bool optWholePrices(const std::string &instrument)
{
    return instrument.size() == kOptInstrumentWidth && instrument[kOptMethodAt] == 'F';
}

// A rate of the pricing model's requests ("000.0000").
std::string optPricingText(double percent)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08.4f", percent);
    return buf;
}

// The scripted counterparty quotes a premium inquiry the model's premium at
// its volatility, on the bond's latest yield and the risk-free rate, traded
// today and expiring on the contract date, as the calculator prices it.
bool optScriptedPrice(const QuoteMarket &market, const ExchangeLogic &logic,
                      const std::string &instrument, const std::string &today, long long rate,
                      long long &price)
{
    if (!optWholePrices(instrument)) {
        price = rate;
        return true;
    }
    const auto *options = dynamic_cast<const OptMarket *>(&market);
    double yield = 0;
    if (!options || !options->latestYield(instrument.substr(0, kOptBondWidth), yield))
        return false;
    // Dates alone decide the premium; settlement days do not enter it.
    const OptionPricing pricing([](const std::string &) { return true; });
    OptionPricing::PremiumAsk ask;
    ask.tradeDate = today;
    ask.expiry = instrument.substr(kOptDateAt, kOptDateWidth);
    ask.rate = optPricingText(logic.data().riskFreeRate());
    ask.yield = optPricingText(yield);
    ask.volatility = quoteRateText(rate);
    ask.strikes = {instrument.substr(kOptStrikeAt, kOptStrikeWidth)};
    const OptionPricing::PremiumAnswer a = pricing.premiums(ask);
    if (a.rows.size() != 1 ||
        (a.code != PricingCode::Priced && a.code != PricingCode::ExpiryClosed))
        return false;
    const std::string &premium = instrument[kOptTypeAt] == 'C' ? a.rows[0].call : a.rows[0].put;
    return readNumber(trimBlanks(premium), 0, 1, 99999999, price);
}

// A command types BOND DATE STRIKE C|P V|F: the strike as a number ("1.5"),
// call or put before the method.
bool optTypedInstrument(const std::vector<std::string> &words, std::string &instrument)
{
    long long hundredths = 0;
    if (words.size() != 5 || words[0].empty() || words[0].size() > kOptBondWidth ||
        words[1].size() != kOptDateWidth || !readNumber(words[2], 2, 1, 99999, hundredths) ||
        words[3].size() != 1 || words[4].size() != 1)
        return false;
    instrument = words[0] + std::string(kOptBondWidth - words[0].size(), ' ') + words[1] +
                 zeroPadded(hundredths / 100, 3) + "." + zeroPadded(hundredths % 100, 2) +
                 words[4] + words[3];
    return true;
}

} // namespace

bool optDealVolatility(const Deal &deal, double riskFreeRate, long long &rate)
{
    if (!optPremiumDeal(deal)) {
        rate = deal.rate;
        return true;
    }
    OptionPricing::Inputs in;
    double volatility = 0;
    if (!optInputs(deal, riskFreeRate, in) ||
        !OptionPricing::impliedVolatility(in, optKeyPart(deal, 3) == "C", deal.rate, volatility))
        return false;
    rate = std::llround(volatility * 100 * kOptRateUnitsPerPercent);
    return true;
}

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
     {"StrikeRate",
      "STRIKE",
      {},
      false,
      "StrikeIndex",
      true,
      "the strike's place in the bond's list, 1 the first"},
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
    "OPT",       // name
    "0580",      // query
    "0581",      // answer
    "0582",      // ownDeal
    "580",       // fileCode
    "opt-deals", // daySection
    {"BondID", "OptTenor", "StrikeRate", "UnderlyingRate", "MaturityDate",
     "PutOrCall"},  // lineFields
    &optLineValues, // lineValues
    false,          // lineIndexName: no rate index
    kOptQuota,      // firstQuota
    1,              // quotas
    &optQuota,      // quotaOf
    &optNotional,   // notional
    // The sample's bond option deal stays a line of the day's deals file.
    nullptr,                             // sample
    nullptr,                             // sampleRule
    11,                                  // dayFieldCount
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

const InquiryDesk kOptInquiryDesk = {
    kOptDesk,
    "4",
    {"BondID", "ContractDate", "StrikeRate", "QuoteMethod", "PutOrCall"},
    {"BondID", "ContractDate", "StrikeRate", "QuoteMethod", "PutOrCall"},
    &optInquiryInstrument,
    kOptInquiries,
    kOptBondWidth, // the market knows the bond; its strike list the rest
    nullptr,
    nullptr, // no rate index
    "OptIOINumber",
    "OptQuoteNumber",
    "OptTradeNumber",
    "OptInquirySerial",
    "OptHouseInquiry",
    "OptHouseQuoteTicket",
    "opt-inquiries",
    "opt-inquiry-resends",
    "opt-",
    "BOND DATE STRIKE C|P V|F",
    "(a bond of 7 characters at most, a contract date yyyymmdd after today, a strike of the "
    "bond's list, C or P, V volatilities or F premiums)",
    &optInquiryDeal,
    &optContractDate,
    &optLatestContract,
    &optInquiryListed,
    &optWholePrices,
    &optScriptedPrice,
    kOptScriptedBid,
    kOptScriptedAsk,
    &optTypedInstrument,
};

std::unique_ptr<QuoteMarket> makeOptMarket(const DeskMarketParts &parts, std::string &error)
{
    // The terms of one to four weeks the product list offers.
    std::unique_ptr<OptMarket> market(
        new OptMarket(parts.logic, parts.desk, parts.deals, {"01", "02", "03", kOptLongestTerm}));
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
    auto inquiries = std::make_unique<InquiryVerbs>(parts.logic, kOptInquiryDesk);
    if (parts.inquiries)
        inquiries->setInquiries(*parts.inquiries);
    auto books = std::make_unique<QuoteBookVerbs>(kOptDesk);
    books->setMarket(parts.market);
    // opt-strikes and the inquiries' words before the books, which own
    // every "opt-".
    c.order = {strikes.get(), inquiries.get(), books.get()};
    c.made.push_back(std::move(strikes));
    c.made.push_back(std::move(inquiries));
    c.made.push_back(std::move(books));
    return c;
}

} // namespace korzgw
