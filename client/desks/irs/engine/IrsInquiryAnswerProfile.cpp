/*
 * Builds the IRS inquiry answer profile once, with the inquiry's tenor text as its product text.
 */
#include "desks/irs/engine/IrsInquiryAnswerProfile.h"

#include "desktables/IrsInquiryAnswer.h"
#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
const InquiryAnswerProfile &IrsInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile =
        tableProfile(2, desktables::irsInquiryAnswer,
                     [](InquiryAnswerProfile &p) { p.productText = IrsInquiryAnswerTenor; });
    return profile;
}

std::string IrsInquiryAnswerTenor(const std::string &inquiry)
{
    // The fields are joined untrimmed, so any padding they carry shows in the text.
    return midField(inquiry, layout::II02::IrsTenorYears) + big5("年") +
           midField(inquiry, layout::II02::IrsTenorMonths) + big5("月");
}

} // namespace korz
