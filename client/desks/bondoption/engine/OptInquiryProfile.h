#pragma once
// The bond option desk's inquiry profile (4101 ... 4220, OptObj, the one
// quote validity of every bond option inquiry window; its values in
// data/desks/bondoption/inquiry.csv), its contract (a bond, a contract date
// after today, a strike, call or put and the quote method asked for) and the
// strike box's key rule.
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/engine/InquiryProfile.h"

#include <QDate>

#include <string>

namespace korz
{

const InquiryProfile &OptInquiryProfile();

// What the option inquiry's controls hold.
struct OptInquiryTerms {
    std::string bond;     // cboBondID's text (Big5)
    std::string strike;   // edtBondRate's text
    bool put = false;     // rgCallPut: Put
    bool premium = false; // rgQuoteType: 權利金
    QDate date;
};

// The entry's contract part: the grid's bond and strike ("0.00"), the stored
// "Call"/"Put" and date ("yyyy/MM/dd"), the record's bond, date (yyyymmdd),
// strike, method and call/put. A strike not above 0, then an empty bond, is
// refused before anything else is checked; a date not after today with the
// profile's text.
void OptInquiryContract(InquiryEntry &e, const OptInquiryTerms &t, const QDate &today);

// The strike box's rule for a character typed at the caret (bytes into the
// text it goes into): the character to put in (a digit may become the
// point), or 0 to drop it. At most six characters, one point, two decimals,
// three characters before the point.
char OptStrikeKey(const std::string &text, size_t caret, char key);

} // namespace korz
