#include "desks/fra/engine/FraInquiryAnswerProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"

namespace korz
{
namespace
{
// The contract form of an inquiry 1102.
constexpr RecordField kStartMonth{"FraStartMonth", 47, 2};
constexpr RecordField kEndMonth{"FraEndMonth", 49, 2};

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
    p.fields = {
        // 1102, 62 bytes
        {"Serial", 23, 5},
        {"ContraBroker", 28, 4},
        {"Trader", 32, 10},
        {"InquiryNo", 42, 5},
        {"Amount", 51, 4},
        {"InquiryTime", 55, 6},
        {"InquiryRateIndex", 61, 2},
        {kStartMonth, kEndMonth},
        // 1115
        {"NoInquiries", 23, 2},
        // 1103, 33 bytes
        {"AnswerKind", 23, 1},
        {"InquiryNo", 24, 5},
        {"Serial", 29, 5},
        33,
        // 1105, 56 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        {"InquiryNo", 34, 5},
        {"Serial", 39, 5},
        {"Side", 44, 1},
        {"Rate", 45, 8},
        {"Amount", 53, 4},
        56,
        // 1118, 41 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        {"Rate", 34, 8},
        41,
        // 1108, 33 bytes
        {"ResendFlag", 23, 1},
        {"SeqNo", 24, 5},
        {"QuoteID", 29, 5},
        33,
        // 1106
        {"QuoteID", 28, 5},
        {"Validity", 33, 3},
        // 1113
        {"QuoteID", 28, 5},
        // 1112
        {"Serial", 23, 5},
        {"InquiryNo", 28, 5},
        // 1119
        {"QuoteID", 23, 5},
        // 1220
        {"TradeTicket", 23, 5},
        {"QuoteID", 33, 5},
        {"ContraBroker", 38, 4},
        {"Rate", 45, 8},
        {"DealTime", 53, 6},
    };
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
    return months(midField(inquiry, kStartMonth)) + "x" + months(midField(inquiry, kEndMonth));
}

} // namespace korz
