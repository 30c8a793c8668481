#include "desks/fra/engine/FraInquiryAnswerProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"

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
    InquiryAnswerProfile p;
    p.digit = "1";
    p.registryTag = 104;
    p.product = []() -> TTradeObj * { return FraObj; };
    p.caption = "遠期利率協定-詢價回覆";
    const char *titles[16] = {"時間", "單號", "證券商", "交易員", "連結指標", "契約形式",
                              "狀態", "金額", "買進",   "賣出",   "金額",     "狀態",
                              "計時", "報價", "追回",   "不報價"};
    const int widths[16] = {55, 45, 90, 55, 55, 55, 55, 60, 55, 55, 60, 55, 55, 55, 55, 55};
    for (int c = 0; c < 16; ++c) {
        p.titles[c] = titles[c];
        p.widths[c] = widths[c];
    }
    p.inquiryLength = 62;
    p.productText = FraInquiryForm;
    p.productLabel = "契約形式：";
    p.productColoured = true;
    p.amountInt = 2;
    p.amountFrac = 1;
    p.rateInt = 3;
    p.rateFrac = 2;
    p.answerCountLimit = 60;
    p.dealNotice = true;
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
    return months(midText(inquiry, 47, 2)) + "x" + months(midText(inquiry, 49, 2));
}

} // namespace korz
