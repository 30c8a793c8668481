#include "desks/irs/engine/IrsInquiryProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &IrsInquiryProfile()
{
    static int validity = 0;
    static int framedRow = 0;
    static const InquiryProfile profile = [] {
        InquiryProfile p;
        p.confirmTag = 208;
        p.confirmNoticeCode = "104";
        p.newCode = "2101";
        p.deleteCode = "2111";
        p.replyCode = "2110";
        p.rejectCode = "2104";
        p.quoteCode = "2107";
        p.withdrawCode = "2109";
        p.tradeCode = "2116";
        p.ackCode = "2117";
        p.dealCode = "2220";
        p.contractTitle = "契約年限";
        p.contractRefusal = "契約年限錯誤！";
        p.indexMissingTail = " II01不送出";
        p.buyQuoteDeal = "Irs 賣出";
        p.sellQuoteDeal = "Irs 買進";
        p.ackErrorNamesTicket = false;
        p.quoteDiagnostics = false;
        p.logEveryUnknownCode = true;
        p.logReceivedOnEntry = false;
        p.logTraderText = false;
        p.answerMenu = false;
        p.amountMaxLength = 4;
        p.inquiryWidths[0] = 88;
        p.answerWidths[0] = 89;
        p.answerWidths[2] = 31;
        p.answerWidths[11] = 31;
        p.product = []() -> TTradeObj * { return IrsObj; };
        p.quoteValidity = &validity;
        p.framedRow = &framedRow;
        p.fields = {
            // 2101, 46 bytes and the counterparty codes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"InquiryNo", 29, 5},
            {"IrsInquiryTenor", 34, 4},
            {"Amount", 38, 4},
            {"RateIndex", 42, 2},
            {"NoContraBrokers", 44, 3},
            {"ContraBroker", 1, 4},
            46,
            // 2111, 33 bytes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"InquiryNo", 29, 5},
            33,
            // 2110
            {"InquiryNo", 28, 5},
            // 2104
            {"AnswerKind", 23, 1},
            {"ContraBroker", 34, 4},
            {"Trader", 38, 10},
            // 2107
            {"InquiryNo", 23, 5},
            {"Serial", 28, 5},
            {"ContraBroker", 33, 4},
            {"Trader", 37, 10},
            {"QuoteID", 47, 5},
            {"Side", 52, 1},
            {"Rate", 53, 8},
            {"Validity", 61, 3},
            {"Amount", 64, 4},
            // 2109
            {"Serial", 28, 5},
            {"QuoteID", 33, 5},
            // 2116, 51 bytes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"TradeTicket", 29, 5},
            {"Serial", 34, 5},
            {"QuoteID", 39, 5},
            {"Rate", 44, 8},
            51,
            // 2117
            {"TradeTicket", 28, 5},
            // 2220, 58 bytes
            {"TradeTicket", 23, 5},
            {"BookTicket", 28, 5},
            {"QuoteID", 33, 5},
            {"ContraBroker", 38, 4},
            {"Quantity", 42, 3},
            {"Rate", 45, 8},
            {"DealTime", 53, 6},
            58,
        };
        return p;
    }();
    return profile;
}

IrsTenor IrsInquiryTenor(const std::string &yearText, const std::string &monthText)
{
    IrsTenor t;
    const std::string year = trimText(yearText), month = trimText(monthText);
    t.text = year + big5("年") + month + big5("月");
    // A value outside two digits would shift every later field of the record.
    const auto part = [](const std::string &text, long long &n) {
        return parseIntText(text, n) && n >= 0 && n <= 99;
    };
    long long y = 0, m = 0;
    if (!part(year, y)) {
        t.error = "契約年限的「年」需為0到99的整數！";
        return t;
    }
    if (!part(month, m)) {
        t.error = "契約年限的「月」需為0到99的整數！";
        return t;
    }
    if (y == 0 && m == 0) {
        t.error = "契約年限不可為0年0月！";
        return t;
    }
    char code[16];
    std::snprintf(code, sizeof code, "%2.2d%2.2d", int(y), int(m));
    t.code = code;
    t.valid = true;
    return t;
}

} // namespace korz
