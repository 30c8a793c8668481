#include "desks/irs/engine/IrsInquiryAnswerProfile.h"

#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
InquiryAnswerProfile makeAnswerProfile()
{
    using A = InquiryAnswerProfile::Align;
    InquiryAnswerProfile p(2);
    p.caption = "(利率交換-詢價回覆)";
    p.titles = {{"時間", "單號", "證券商", "交易員", "連結指標", "契約年期", "狀態", "金額", "買進",
                 "賣出", "金額", "狀態", "計時", "報價", "追回", "不報價"}};
    p.widths = {{55, 45, 90, 55, 60, 60, 55, 50, 55, 55, 50, 55, 55, 55, 55, 55}};
    p.alignments = {{A::Left, A::Left, A::Left, A::Left, A::Right, A::Left, A::Left, A::Left,
                     A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left}};
    p.clientWidth = 1062;
    p.productFields = {layout::II02::IrsTenorYears, layout::II02::IrsTenorMonths};
    p.productText = IrsInquiryAnswerTenor;
    p.productLabel = "契約年期：";
    p.productColoured = false;
    p.amountInt = 3;
    p.amountFrac = 3;
    p.rateInt = 3;
    p.rateFrac = 3;
    p.answerCountLimit = 61;
    p.dealNotice = false;
    p.resendNamesMissingInquiry = true;
    p.check();
    return p;
}
} // namespace

const InquiryAnswerProfile &IrsInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile = makeAnswerProfile();
    return profile;
}

std::string IrsInquiryAnswerTenor(const std::string &inquiry)
{
    return midField(inquiry, layout::II02::IrsTenorYears) + big5("年") +
           midField(inquiry, layout::II02::IrsTenorMonths) + big5("月");
}

} // namespace korz
