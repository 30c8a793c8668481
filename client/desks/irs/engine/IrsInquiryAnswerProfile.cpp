#include "desks/irs/engine/IrsInquiryAnswerProfile.h"

#include "core/products/TIrs.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// The tenor of an inquiry 2102.
constexpr RecordField kYears{"IrsTenorYears", 47, 2};
constexpr RecordField kMonths{"IrsTenorMonths", 49, 2};

InquiryAnswerProfile makeAnswerProfile()
{
    InquiryAnswerProfile p;
    p.digit = "2";
    p.registryTag = 204;
    p.product = []() -> TTradeObj * { return IrsObj; };
    p.caption = "(利率交換-詢價回覆)";
    const char *titles[16] = {"時間", "單號", "證券商", "交易員", "連結指標", "契約年期",
                              "狀態", "金額", "買進",   "賣出",   "金額",     "狀態",
                              "計時", "報價", "追回",   "不報價"};
    const int widths[16] = {55, 45, 90, 55, 60, 60, 55, 50, 55, 55, 50, 55, 55, 55, 55, 55};
    for (int c = 0; c < 16; ++c) {
        p.titles[c] = titles[c];
        p.widths[c] = widths[c];
    }
    p.alignments[4] = InquiryAnswerProfile::Align::Right;
    p.clientWidth = 1062;
    p.inquiryLength = 62;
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
    p.fields = {
        // 2102, 62 bytes
        {"Serial", 23, 5},
        {"ContraBroker", 28, 4},
        {"Trader", 32, 10},
        {"InquiryNo", 42, 5},
        {"Amount", 51, 4},
        {"InquiryTime", 55, 6},
        {"InquiryRateIndex", 61, 2},
        {kYears, kMonths},
        // 2115
        {"NoInquiries", 23, 2},
        // 2103, 33 bytes
        {"AnswerKind", 23, 1},
        {"InquiryNo", 24, 5},
        {"Serial", 29, 5},
        33,
        // 2105, 56 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        {"InquiryNo", 34, 5},
        {"Serial", 39, 5},
        {"Side", 44, 1},
        {"Rate", 45, 8},
        {"Amount", 53, 4},
        56,
        // 2118, 41 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        {"Rate", 34, 8},
        41,
        // 2108, 33 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        33,
        // 2106
        {"QuoteID", 28, 5},
        {"Validity", 33, 3},
        // 2113
        {"QuoteID", 28, 5},
        // 2112
        {"Serial", 23, 5},
        {"InquiryNo", 28, 5},
        // 2119
        {"QuoteID", 23, 5},
        // 2220
        {"TradeTicket", 23, 5},
        {"QuoteID", 33, 5},
        {"ContraBroker", 38, 4},
        {"Rate", 45, 8},
        {"DealTime", 53, 6},
    };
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
    return midField(inquiry, kYears) + big5("年") + midField(inquiry, kMonths) + big5("月");
}

} // namespace korz
