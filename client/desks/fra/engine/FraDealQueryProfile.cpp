#include "desks/fra/engine/FraDealQueryProfile.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "layouts/FraLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

DealQueryProfile makeDealQueryProfile()
{
    using A = DealAlign;
    namespace L = layout::C22;
    DealQueryProfile p(1);
    p.columns = {
        {"序號", A::Center, 0, 4, 35},      {"成交對象", A::Left, 0, 10, 70},
        {"交易員", A::Left, 0, 10, 60},     {"己方單號", A::Left, 0, 8, 70},
        {"對方單號", A::Left, 0, 8, 70},    {"契約形式", A::Center, 15, 8, 70},
        {"連結指標", A::Center, 0, 15, 70}, {"買賣別", A::Center, 2, 6, 6},
        {"成交利率", A::Right, 6, 8, 80},   {"名目本金", A::Right, 7, 15, 60},
        {"成交時間", A::Center, 10, 8, 70}, {"成交編號", A::Center, 0, 10, 60},
    };
    p.fields = {
        p.line(L::QuoteID, 3, true),      p.line(L::UserChineseName, 2, true),
        p.line(L::DealTime, 10, true),    p.line(L::FraContract, 5, true),
        p.line(L::Side, 7, true),         p.line(L::Rate, 8, true),
        p.line(L::Notional, 9, true),     p.line(L::ContraTicket, 4, true),
        p.line(L::DealNumber, 11, false), p.line(L::RateIndexName, 6, true),
    };
    p.brokerColumn = 1;
    p.brokerName = [](const std::string &code) {
        return plixAP ? plixAP->GetBrokerName(code) : code;
    };
    p.sideColumn = 7;
    p.amountColumn = 9;
    p.upperColumn = 6;
    p.sortKeys = {
        {"成交對象", 1, 0}, {"交易員", 2, 0},    {"契約形式", 5, 0},
        {"連結指標", 6, 0}, {"買賣別", 7, 0},    {"成交利率", 8, 1},
        {"名目本金", 9, 1}, {"成交時間", 10, 0}, {"成交編號", 11, 0},
    };
    p.initialSpec = "912345678ab,100000";
    p.fallbackSpec = "a123456789b,100000";
    p.minSpecLength = 18;
    p.quotaIndex = 0;
    p.enableSelectorsAfterFile = false;
    p.logSelfQuery = true;
    p.logDealCount = true;
    p.format = FraDealCellText;
    p.printHead = [](const DealHead &h) {
        return DealPrintHeadLines(h, big5("遠期利率協定-成交狀況查詢"), std::string());
    };
    p.check();
    return p;
}

} // namespace

std::string FraDealCellText(int display, const std::string &raw)
{
    switch (display) {
    case 7:
        return DealNumberText(raw, 1, 3);
    case 11:
        return trimText(raw).empty() ? std::string() : raw;
    case 15:
        return DealPairText(raw, "x");
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &FraDealQueryProfile()
{
    static const DealQueryProfile profile = makeDealQueryProfile();
    return profile;
}

} // namespace korz
