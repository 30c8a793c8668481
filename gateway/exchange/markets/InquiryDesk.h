// A desk's inquiries as korzgw's exchange knows them: the table that makes
// the shared inquiries (DeskInquiries, DeskInquiryAnswers) the inquiries of
// one desk. Every inquiry record of a desk is its digit and "1" and two more
// ("1101", "2101"); the table names that digit, the fields that hold the
// inquiry's instrument (an FRA contract, an IRS tenor, a bond and a contract
// date), how that instrument is checked, the market that knows the rate
// indexes and instruments, how a deal on an inquiry's quote is the desk's
// deal, the day's running numbers and the words of the control commands.
// What differs between the desks' inquiries is here, never in the shared
// code; each desk's table is in its desk file.
#ifndef KORZGW_INQUIRYDESK_H
#define KORZGW_INQUIRYDESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <string>
#include <vector>

namespace korzgw
{

class ExchangeLogic;
class QuoteMarket;

struct InquiryDesk {
    // The quote desk the inquiries trade on (its rights, its deal notice).
    const QuoteDesk &quotes;
    // The first digit of the inquiry records' function codes.
    const char *codeDigit;
    // The fields of the new inquiry that name its instrument, in order: the
    // instrument is their bytes run together ("0306"; a bond of 7 and a
    // date "A140101" "20260415").
    std::vector<const char *> instrumentFields;
    // The fields that show the instrument to a counterparty, in its record
    // and in an item of its list: the instrument cut into pieces of their
    // widths, in order (an FRA contract's two months; the bond and the date).
    std::vector<const char *> entryFields;
    // Whether the instrument names one that may be asked about on korzgw's
    // day (yyyymmdd).
    bool (*instrumentValid)(const std::string &instrument, const std::string &today);
    // The market whose rate indexes and instruments an inquiry may name
    // (others are refused 0082), and how many of the instrument's first
    // bytes are the key that market knows (0: all of them).
    const char *market;
    size_t marketKeyWidth;
    // The rate index of the new inquiry and of the inquiry a counterparty
    // gets; nullptr both for a desk without rate indexes.
    const char *indexField, *entryIndexField;
    // The user's running numbers of the day (ExchangeLogic::noteNumber).
    const char *inquiryNumber, *quoteNumber, *tradeNumber;
    // korzgw's own running numbers: the serials, its inquirer's inquiry
    // numbers and the quote tickets it draws.
    const char *serials, *houseInquiries, *houseTickets;
    // The day store's sections of the open inquiries and the trade answers.
    const char *daySection, *resendSection;
    // The control commands' prefix ("fra-"), the words of the instrument's
    // fields ("CONTRACT"; "BOND DATE") and what they must be.
    const char *verbPrefix, *instrumentWord, *instrumentRule;
    // The desk's deal on a quote of an inquiry of the instrument: its key
    // parts, quantity and maturity from the instrument, the amount in 億 and
    // the deal's date (set before). nullptr: the instrument is the first key
    // part (the books' others stay empty) and the amount the quantity.
    void (*inquiryDeal)(const std::string &instrument, double amountYi, Deal &deal);
    // The contract date (yyyymmdd) an instrument names, and the latest one
    // the desk lists from korzgw's day (its longest term): an inquiry's date
    // may lie no later than its bond's maturity, nor, where korzgw knows none
    // of the bond, than that (refused 0082). nullptr: the instruments name
    // no date.
    std::string (*contractDate)(const std::string &instrument) = nullptr;
    std::string (*latestContract)(const std::string &today) = nullptr;
    // Whether the desk's market lists the instrument beyond the key the
    // market knows (a bond option's strike in its bond's list); refused 0082
    // otherwise. nullptr: every instrument of a known key is listed.
    bool (*instrumentListed)(const QuoteMarket &market, const std::string &instrument) = nullptr;
    // Whether the quotes on the instrument are prices in whole units (a bond
    // option's premium in yuan, zero-padded to the rate field) rather than
    // rates in ten-thousandths ("000.0000"). nullptr: rates.
    bool (*wholePrices)(const std::string &instrument) = nullptr;
    // What korzgw's scripted counterparty quotes on the instrument when set
    // to the rate (ten-thousandths) on korzgw's day (yyyymmdd): a price of the
    // instrument's kind; false when it has none to give. nullptr: the rate.
    bool (*scriptedPrice)(const QuoteMarket &market, const ExchangeLogic &logic,
                          const std::string &instrument, const std::string &today, long long rate,
                          long long &price) = nullptr;
    // The rates the scripted counterparty buys and sells at unless told
    // otherwise (ten-thousandths; a desk of yields swaps them).
    long long scriptedBid = 16500, scriptedAsk = 17000;
    // The instrument of the words a control command types for it, in the
    // order of instrumentWord; false when they are not one. nullptr: a word
    // for each instrument field in order, blank-padded to its width.
    bool (*typedInstrument)(const std::vector<std::string> &words,
                            std::string &instrument) = nullptr;

    // The function code of the desk's record "1xx" ("101" -> "2101").
    std::string code(const char *rest) const { return codeDigit + std::string(rest); }
    // The word the control commands' usage gives a price: "RATE", or
    // "PRICE" where prices may be whole.
    std::string priceWord() const { return wholePrices ? "PRICE" : "RATE"; }
};

} // namespace korzgw

#endif
