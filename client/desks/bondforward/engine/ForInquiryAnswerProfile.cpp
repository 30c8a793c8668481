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
    const std::string date = trimText(midField(inquiry, layout::WI02::ContractDate));
    if (date.size() != 8)
        return date;
    return date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
}

} // namespace korz
