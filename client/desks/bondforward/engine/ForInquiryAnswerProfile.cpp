/*
 * Builds the bond forward inquiry answer profile from its generated table. Its product text is the
 * contract's maturity, read from the inquiry record.
 */
#include "desks/bondforward/engine/ForInquiryAnswerProfile.h"

#include "core/text/CoreText.h"
#include "desktables/BondforwardInquiryAnswer.h"
#include "layouts/BondforwardLayout.h"

namespace korz
{

const InquiryAnswerProfile &ForInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile =
        tableProfile(3, desktables::bondforwardInquiryAnswer,
                     [](InquiryAnswerProfile &p) { p.productText = ForInquiryMaturity; });
    return profile;
}

std::string ForInquiryMaturity(const std::string &inquiry)
{
    // Reads the WI02 layout's contract date field from the inquiry and lets slashedDate format it.
    return InquiryAnswerProfile::slashedDate(midField(inquiry, layout::WI02::ContractDate));
}

} // namespace korz
