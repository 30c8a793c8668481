/*
 * Builds the bond option inquiry answer profile once from its table and adds what comes from the
 * OI02 record: the product text, which is the contract date with slashes, and three extra columns.
 * These are the trimmed strike, call or put as a word, and the quote method as 權利金 or 波動度.
 */
#include "desks/bondoption/engine/OptInquiryAnswerProfile.h"

#include "core/text/CoreText.h"
#include "desktables/BondoptionInquiryAnswer.h"
#include "layouts/BondoptionLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// A one-character field shown by its word, or as received when it is none
// of them.
std::string word(const std::string &code, const char *first, const char *firstWord,
                 const char *second, const char *secondWord)
{
    // The code is trimmed before it is compared, so " C" matches "C"; a code that matches neither
    // word is returned trimmed, not as received.
    const std::string c = trimText(code);
    if (c == first)
        return big5(firstWord);
    if (c == second)
        return big5(secondWord);
    return c;
}
} // namespace

const InquiryAnswerProfile &OptInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile =
        tableProfile(4, desktables::bondoptionInquiryAnswer, [](InquiryAnswerProfile &p) {
            p.productText = [](const std::string &rec) {
                return InquiryAnswerProfile::slashedDate(midField(rec, layout::OI02::ContractDate));
            };
            // Each pair gives a column number and the lambda that reads that column's text from
            // the record.
            p.extraColumns = {
                {5,
                 [](const std::string &rec) {
                     return trimText(midField(rec, layout::OI02::StrikeRate));
                 }},
                {7,
                 [](const std::string &rec) {
                     return word(midField(rec, layout::OI02::PutOrCall), "C", "Call", "P", "Put");
                 }},
                {8,
                 [](const std::string &rec) {
                     return word(midField(rec, layout::OI02::QuoteMethod), "F", "權利金", "V",
                                 "波動度");
                 }},
            };
        });
    return profile;
}

} // namespace korz
