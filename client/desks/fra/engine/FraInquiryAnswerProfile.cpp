/*
 * Makes the FRA inquiry answer profile once, with FraInquiryForm as its product text.
 * FraInquiryForm reads the start and end months from an FI02 inquiry record and joins them as
 * "AxB".
 */
#include "desks/fra/engine/FraInquiryAnswerProfile.h"

#include "core/text/CoreText.h"
#include "desktables/FraInquiryAnswer.h"
#include "layouts/FraLayout.h"

namespace korz
{
namespace
{
std::string months(const std::string &two)
{
    long long n = 0;
    // "03" gives "3". A text that is not a whole number is returned trimmed instead.
    return parseIntText(two, n) ? std::to_string(n) : trimText(two);
}
} // namespace

const InquiryAnswerProfile &FraInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile =
        tableProfile(1, desktables::fraInquiryAnswer,
                     [](InquiryAnswerProfile &p) { p.productText = FraInquiryForm; });
    return profile;
}

std::string FraInquiryForm(const std::string &inquiry)
{
    return months(midField(inquiry, layout::FI02::FraStartMonth)) + "x" +
           months(midField(inquiry, layout::FI02::FraEndMonth));
}

} // namespace korz
