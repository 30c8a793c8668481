/*
 * Holds the bond option inquiry profile, fills an inquiry entry's contract part from the controls,
 * and judges each key typed into the strike box. OptInquiryContract clears the entry's contract
 * error and early refusal before judging, so it can be called again whenever a control changes.
 */
#include "desks/bondoption/engine/OptInquiryProfile.h"

#include "core/text/CoreText.h"
#include "core/text/TypedDecimal.h"
#include "desktables/BondoptionInquiry.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &OptInquiryProfile()
{
    static const InquiryProfile profile = tableProfile(4, desktables::bondoptionInquiry);
    return profile;
}

void OptInquiryContract(InquiryEntry &e, const OptInquiryTerms &t, const QDate &today)
{
    const std::string bond = trimText(t.bond);
    double strike = 0;
    const bool number = parseDecimalText(trimText(t.strike), strike);
    // A strike that does not parse counts as 0, which the check below refuses; the grid still
    // shows the text as it was typed.
    if (!number)
        strike = 0;
    // The grid's strike text, for example "1.5" shown as "1.50".
    char shown[48];
    std::snprintf(shown, sizeof shown, "%.2f", strike);
    const std::string date = t.date.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    e.strike = strike;
    e.strikeText = number ? shown : trimText(t.strike);
    e.callPut = t.put ? "P" : "C";
    e.callPutText = t.put ? "Put" : "Call";
    e.method = t.premium ? "F" : "V";
    e.contractText = bond;
    e.contractCode = bond;
    e.moreCells = {e.strikeText};
    e.moreCodes = {t.date.toString(QStringLiteral("yyyyMMdd")).toStdString()};
    e.storedCells = {e.callPutText, date};
    e.dueDate = date;
    e.contractError.clear();
    e.earlyRefusal.clear();
    // The strike is judged before the bond, so a strike of "abc" with no bond chosen gives only
    // the strike message.
    if (!(strike > 0))
        e.earlyRefusal = "履約利率必需大於0！";
    else if (bond.empty())
        e.earlyRefusal = "請選取債券代號！";
    // A contract date equal to today is not valid, and neither is a null QDate.
    e.contractValid = t.date.isValid() && t.date > today;
}

char OptStrikeKey(const std::string &text, size_t caret, char key)
{
    if (key == '\b')
        return key;
    // Once the text holds six characters, every key except backspace is dropped, letters included;
    // below that length, keys other than digits and the point pass unchanged.
    if (text.size() > 5)
        return 0;
    if (key == '.' || (key >= '0' && key <= '9'))
        return TypedDecimalChar(text, caret, key, 3, 2);
    return key;
}

} // namespace korz
