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
        p.indexMissingTail = " FI01不送出";
        p.buyQuoteDeal = "Fra 賣出";
        p.sellQuoteDeal = "Fra 買進";
        p.product = []() -> TTradeObj * { return FraObj; };
        p.quoteValidity = &validity;
        p.framedRow = &framedRow;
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
