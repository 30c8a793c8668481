#include "desks/fra/engine/FraInquiryProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &FraInquiryProfile()
{
    static int validity = 0;
    static int framedRow = 0;
    static const InquiryProfile profile = [] {
        InquiryProfile p;
        p.confirmTag = 108;
        p.confirmNoticeCode = "104";
        p.newCode = "1101";
        p.deleteCode = "1111";
        p.replyCode = "1110";
        p.rejectCode = "1104";
        p.quoteCode = "1107";
        p.withdrawCode = "1109";
        p.tradeCode = "1116";
        p.ackCode = "1117";
        p.dealCode = "1220";
        p.contractTitle = "契約形式";
        p.contractRefusal = "契約形式錯誤，需大於0且後大於前！";
        p.indexMissingTail = " FI01不送出";
        p.buyQuoteDeal = "Fra 賣出";
        p.sellQuoteDeal = "Fra 買進";
        p.product = []() -> TTradeObj * { return FraObj; };
        p.quoteValidity = &validity;
        p.framedRow = &framedRow;
        p.fields = {
            // 1101, 46 bytes and the counterparty codes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"InquiryNo", 29, 5},
            {"FraContract", 34, 4},
            {"Amount", 38, 4},
            {"RateIndex", 42, 2},
            {"NoContraBrokers", 44, 3},
            {"ContraBroker", 1, 4},
            46,
            // 1111, 33 bytes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"InquiryNo", 29, 5},
            33,
            // 1110
            {"InquiryNo", 28, 5},
            // 1104
            {"AnswerKind", 23, 1},
            {"ContraBroker", 34, 4},
            {"Trader", 38, 10},
            // 1107
            {"InquiryNo", 23, 5},
            {"Serial", 28, 5},
            {"ContraBroker", 33, 4},
            {"Trader", 37, 10},
            {"QuoteID", 47, 5},
            {"Side", 52, 1},
            {"Rate", 53, 8},
            {"Validity", 61, 3},
            {"Amount", 64, 4},
            // 1109
            {"Serial", 28, 5},
            {"QuoteID", 33, 5},
            // 1116, 51 bytes
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"TradeTicket", 29, 5},
            {"Serial", 34, 5},
            {"QuoteID", 39, 5},
            {"Rate", 44, 8},
            51,
            // 1117
            {"TradeTicket", 28, 5},
            // 1220, 58 bytes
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

FraContractForm FraContract(const std::string &startText, const std::string &endText)
{
    FraContractForm f;
    long long s = 0, e = 0;
    f.start = parseIntText(trimText(startText), s) ? int(s) : 0;
    f.end = parseIntText(trimText(endText), e) ? int(e) : 0;
    // A three-digit end month would shift every later field of the record.
    f.valid = f.start > 0 && f.end > f.start && f.end <= 99;
    f.text = trimText(startText) + "X" + trimText(endText);
    char code[16] = "";
    if (f.valid)
        std::snprintf(code, sizeof code, "%2.2d%2.2d", f.start, f.end);
    f.code = code;
    return f;
}

} // namespace korz
