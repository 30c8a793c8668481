#include "desks/fra/engine/FraInquiryProfile.h"

#include "core/text/CoreText.h"
#include "layouts/FraLayout.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &FraInquiryProfile()
{
    static const InquiryProfile profile = [] {
        InquiryProfile p(1);
        p.confirm.tag = 108;
        p.confirm.caption = "債券遠期詢價交易確認";
        p.confirm.keyCaption = "契約形式:";
        p.confirm.width = 342;
        p.confirm.height = 218;
        p.contractField = layout::FI01::FraContract;
        p.contractTitle = "契約形式";
        p.contractRefusal = "契約形式錯誤，需大於0且後大於前！";
        p.indexMissingTail = " FI01不送出";
        p.buyQuoteDeal = "Fra 賣出";
        p.sellQuoteDeal = "Fra 買進";
        p.ackErrorNamesTicket = true;
        p.quoteDiagnostics = true;
        p.logEveryUnknownCode = false;
        p.logReceivedOnEntry = true;
        p.logTraderText = true;
        p.answerMenu = true;
        p.amountMaxLength = 5;
        p.inquiryWidths = {90, 60};
        p.answerWidths = {90, 60, 32, 57, 60, 50, 50, 50, 50, 60, 57, 32};
        p.check();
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
