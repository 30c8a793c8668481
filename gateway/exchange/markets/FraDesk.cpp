/*
 * Defines the FRA desk's constant tables: its quote books, its deals, its inquiries and its market
 * board. It also builds the desk's control commands. A deal's key is a four-digit contract, with
 * the rate index held apart in the deal's index field. The helpers in the anonymous namespace turn
 * deals into sample, line and day-store form and back. Quotes are rates, with the highest buy
 * best, and fraControls makes one FraControlVerbs that holds both the book and the inquiry
 * commands.
 */
#include "exchange/markets/FraDesk.h"

#include "exchange/markets/DealFile.h"
#include "exchange/markets/FraControlVerbs.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"

#include <cmath>
#include <cstdlib>

namespace korzgw
{

namespace
{

bool fraDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

// A deal's line shows only its contract; the rate index is named separately, since lineIndexName
// is true.
std::vector<std::string> fraLineValues(const Deal &d)
{
    return {d.key.empty() ? std::string() : d.key[0]};
}

// Every FRA deal uses quota slot 0, which matches firstQuota 0 and quotas 1 in kFraDeals.
size_t fraQuota(const Deal &)
{
    return 0;
}

// The quantity is already in 億元 (the board's unitYi is 1.0), so the notional is the quantity
// itself.
double fraNotional(const Deal &d)
{
    return d.quantity;
}

bool fraSample(const std::string &instrument, const std::string &qty, Deal &d)
{
    // The instrument is six digits: two of rate index, then four of contract.
    if (instrument.size() != 6 || !allDigits(instrument) || !allDigits(qty) || d.time.size() != 6)
        return false;
    // For example, "010306" gives index "01" and contract key "0306".
    d.index = instrument.substr(0, 2);
    d.key = {instrument.substr(2)};
    d.quantity = std::atoi(qty.c_str());
    return true;
}

// Index, contract, rate, quantity in hundredths, time.
std::vector<std::string> fraDayFields(const Deal &d)
{
    // The quantity goes out as a whole number of hundredths, rounded, and fraReadDay divides by
    // the same constant to read it back.
    return {d.index, d.key.empty() ? std::string() : d.key[0], std::to_string(d.rate),
            std::to_string(std::llround(d.quantity * DealFile::kHundredthsPerYi)), d.time};
}

bool fraReadDay(const std::vector<std::string> &f, Deal &d)
{
    // The index must be two characters, but they need not be digits. The rate may have at most 7
    // digits and the hundredths at most 9.
    if (f[0].size() != 2 || f[1].size() != 4 || !allDigits(f[1]) || !fraDigits(f[2], 7) ||
        !fraDigits(f[3], 9) || f[4].size() != 6 || !allDigits(f[4]))
        return false;
    d.index = f[0];
    d.key = {f[1]};
    d.rate = std::atoll(f[2].c_str());
    d.quantity = double(std::atoll(f[3].c_str())) / DealFile::kHundredthsPerYi;
    d.time = f[4];
    return true;
}

} // namespace

const QuoteDesk kFraDesk = {
    "FRA",       // name
    "1",         // productDigit
    "1001",      // newQuote
    "1002",      // modifyQuote
    "1003",      // deleteQuote
    "1020",      // quoteReply
    "0513",      // bookChanged
    "0590",      // booksCleared
    "1201",      // trade
    "1202",      // tradeReply
    "1220",      // dealNotice
    "1221",      // deleteGone
    1ULL,        // userRight: bit 0 of the user type
    1ULL << 3,   // firmMarket: bit 3 of the firm's type
    "RateIndex", // indexField
    "Side",      // sideField
    {{"FraContract", "CONTRACT", {}, false}},
    true,             // bestBuyHighest
    "RATE",           // rateWord
    "FraQuoteNumber", // quoteNumber
    "FraTradeNumber", // tradeNumber
    "FraBookTicket",  // bookTickets
    "FraTradeTicket", // tradeTickets
    "fra-",           // verbPrefix
    "512",            // quoteFile
    kFraDeals,        // deals
    true,             // rangeFromTheDay
    100,              // rangeUnit: basis points
};

const DealDesk kFraDeals = {
    "FRA",           // name
    "0520",          // query
    "0521",          // answer
    "0522",          // ownDeal
    "520",           // fileCode
    "fra-deals",     // daySection
    {"FraContract"}, // lineFields
    &fraLineValues,  // lineValues
    true,            // lineIndexName
    0,               // firstQuota
    1,               // quotas
    &fraQuota,       // quotaOf
    &fraNotional,    // notional
    &fraSample,      // sample
    "an FRA deal needs an instrument of rate index and contract (6 digits), a rate, a "
    "quantity and a time", // sampleRule
    5,                     // dayFieldCount
    &fraDayFields,         // dayFields
    &fraReadDay,           // readDay
    "an FRA deal",         // dayName
};

// The contract date argument is ignored; only the two months are checked.
bool fraInquiryContract(const std::string &contract, const std::string &)
{
    if (contract.size() != 4 || !allDigits(contract))
        return false;
    const int start = std::atoi(contract.substr(0, 2).c_str());
    const int end = std::atoi(contract.substr(2).c_str());
    // For example, "0306" passes (start 3, end 6); "0006" fails on start 0 and "0603" fails
    // because the end is not after the start.
    return start >= 1 && end > start;
}

// The contract width is 0 here, where the bond forward desk gives 7. The last entry, a
// deal-conversion function, is null for FRA.
const InquiryDesk kFraInquiryDesk = {
    kFraDesk,
    "1",
    {"FraContract"},
    {"FraStartMonth", "FraEndMonth"},
    &fraInquiryContract,
    kFraInquiries,
    0,
    "RateIndex",
    "InquiryRateIndex",
    "FraIOINumber",
    "FraQuoteNumber",
    "FraTradeNumber",
    "FraInquirySerial",
    "FraHouseInquiry",
    "FraHouseQuoteTicket",
    "fra-inquiries",
    "fra-inquiry-resends",
    "fra-",
    "CONTRACT",
    "(4 digits, e.g. 0306)",
    nullptr,
};

// A board row's key is split into two 2-digit parts, the start month and the end month. The board
// is indexed by rate index, and a key it cannot read is answered "0003".
const MarketBoardDesk kFraBoard = {
    "FRA", // product
    "0514",
    "0515",
    "0516",
    "0517",
    "0518", // codes
    "515",
    "518",                                                                        // files
    "contract",                                                                   // keyColumn
    {{"StartMonth", nullptr, 2, {}, false}, {"EndMonth", nullptr, 2, {}, false}}, // keyParts
    -1,                                                                           // unitPart
    1.0,     // unitYi: the quantity is in 億元
    true,    // indexed
    "0003",  // unreadableKey
    nullptr, // ownSection
};

// The desk's inquiries are set only when the desk has them; the market is always set, so the book
// commands work.
DeskControls fraControls(const DeskControlParts &parts)
{
    DeskControls c;
    auto verbs = std::make_unique<FraControlVerbs>(parts.logic);
    // The single verb set is owned through made and lent to order by a raw pointer taken before
    // the move.
    verbs->setFraMarket(parts.market);
    if (parts.inquiries)
        verbs->setFraInquiries(*parts.inquiries);
    c.order = {verbs.get()};
    c.made.push_back(std::move(verbs));
    return c;
}

} // namespace korzgw
