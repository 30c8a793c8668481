// A desk's inquiries as korzgw's exchange knows them: the table that makes
// the shared inquiries (DeskInquiries, DeskInquiryAnswers) the inquiries of
// one desk. Every inquiry record of a desk is its digit and "1" and two more
// ("1101", "2101"); the table names that digit, the fields that hold the
// inquiry's instrument (an FRA contract, an IRS tenor), how that instrument
// is checked, the market that knows the rate indexes, the day's running
// numbers and the words of the control commands. What differs between the
// desks' inquiries is here, never in the shared code; each desk's table is
// in its desk file.
#ifndef KORZGW_INQUIRYDESK_H
#define KORZGW_INQUIRYDESK_H

#include "exchange/markets/QuoteDesk.h"

#include <string>

namespace korzgw
{

struct InquiryDesk {
    // The quote desk the inquiries trade on (its rights, its deal notice).
    const QuoteDesk &quotes;
    // The first digit of the inquiry records' function codes.
    const char *codeDigit;
    // The instrument in the new inquiry (4 characters), and its two halves in
    // the inquiry a counterparty gets and in an item of its list.
    const char *instrumentField;
    const char *firstHalfField, *secondHalfField;
    // Whether the four characters name an instrument one may ask about.
    bool (*instrumentValid)(const std::string &);
    // The market whose rate indexes and instruments an inquiry may name
    // (others are refused 0082).
    const char *market;
    // The user's running numbers of the day (ExchangeLogic::noteNumber).
    const char *inquiryNumber, *quoteNumber, *tradeNumber;
    // korzgw's own running numbers: the serials, its inquirer's inquiry
    // numbers and the quote tickets it draws.
    const char *serials, *houseInquiries, *houseTickets;
    // The day store's sections of the open inquiries and the trade answers.
    const char *daySection, *resendSection;
    // The control commands' prefix ("fra-") and the instrument's word.
    const char *verbPrefix, *instrumentWord;

    // The function code of the desk's record "1xx" ("101" -> "2101").
    std::string code(const char *rest) const { return codeDigit + std::string(rest); }
};

} // namespace korzgw

#endif
