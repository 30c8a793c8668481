#include "desks/fra/engine/FraInquiryAnswerProfile.h"

#include "core/text/CoreText.h"
#include "layouts/FraLayout.h"

namespace korz
{
namespace
{
std::string months(const std::string &two)
{
    long long n = 0;
    return parseIntText(two, n) ? std::to_string(n) : trimText(two);
}

InquiryAnswerProfile makeAnswerProfile()
{
    using A = InquiryAnswerProfile::Align;
    InquiryAnswerProfile p(1);
    p.caption = "遠期利率協定-詢價回覆";
    p.titles = {{"時間", "單號", "證券商", "交易員", "連結指標", "契約形式", "狀態", "金額", "買進",
                 "賣出", "金額", "狀態", "計時", "報價", "追回", "不報價"}};
    p.widths = {{55, 45, 90, 55, 55, 55, 55, 60, 55, 55, 60, 55, 55, 55, 55, 55}};
    p.alignments = {{A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left,
                     A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left}};
    p.clientWidth = 900;
    p.productFields = {layout::FI02::FraStartMonth, layout::FI02::FraEndMonth};
    p.productText = FraInquiryForm;
    p.productLabel = "契約形式：";
    p.productColoured = true;
    p.amountInt = 2;
    p.amountFrac = 1;
    p.rateInt = 3;
    p.rateFrac = 2;
    p.answerCountLimit = 60;
    p.dealNotice = true;
    p.resendNamesMissingInquiry = false;
    p.check();
    return p;
}
} // namespace

const InquiryAnswerProfile &FraInquiryAnswerProfile()
{
    static const InquiryAnswerProfile profile = makeAnswerProfile();
    return profile;
}

std::string FraInquiryForm(const std::string &inquiry)
{
    return months(midField(inquiry, layout::FI02::FraStartMonth)) + "x" +
           months(midField(inquiry, layout::FI02::FraEndMonth));
}

} // namespace korz
