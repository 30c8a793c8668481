#include "desks/irs/engine/IrsDealQueryProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "desks/common/engine/DealCellFormat.h"
#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

DealQueryProfile makeIrsDealQueryProfile()
{
    using A = DealAlign;
    namespace L = layout::C42;
    DealQueryProfile p(2);
    p.columns = {
        {"序號", A::Center, 0, 4, 35},      {"成交對象", A::Left, 0, 10, 70},
        {"交易員", A::Left, 0, 10, 60},     {"己方單號", A::Left, 0, 8, 70},
        {"對方單號", A::Left, 0, 8, 70},    {"契約年限", A::Center, 15, 8, 70},
        {"連結指標", A::Center, 0, 6, 6},   {"買賣別", A::Center, 2, 6, 6},
        {"成交利率", A::Right, 6, 8, 80},   {"名目本金", A::Right, 11, 15, 60},
        {"到期日", A::Right, 16, 15, 60},   {"成交時間", A::Center, 10, 8, 70},
        {"成交編號", A::Center, 0, 10, 60},
    };
    p.fields = {
        p.line(L::QuoteID, 3, true),        p.line(L::UserChineseName, 2, true),
        p.line(L::DealTime, 11, true),      p.line(L::IrsDealTenor, 5, true),
        p.line(L::MaturityDate, 10, false), p.line(L::Side, 7, true),
        p.line(L::Rate, 8, true),           p.line(L::Notional, 9, true),
        p.line(L::ContraTicket, 4, true),   p.line(L::DealNumber, 12, false),
        p.line(L::RateIndexName, 6, false),
    };
    p.brokerColumn = 1;
    // The dealer list's name, "****" for a firm it lacks a name for.
    p.brokerName = [](const std::string &code) {
        return IrsObj ? IrsObj->GetBrokerName(code) : std::string("****");
    };
    p.sideColumn = 7;
    p.amountColumn = 9;
    p.upperColumn = 7;
    p.sortKeys = {
        {"成交對象", 1, 0},  {"交易員", 2, 0},    {"契約年限", 5, 0}, {"指標利率", 6, 0},
        {"買賣別", 7, 0},    {"成交利率", 8, 1},  {"名目本金", 9, 1}, {"到期日", 10, 0},
        {"成交時間", 11, 0}, {"成交編號", 12, 0},
    };
    // 到期日 first, latest first; a layout's shorter order gives this one too,
    // so that the order always names the twelve data columns.
    p.initialSpec = "a123456789bc,100000";
    p.fallbackSpec = p.initialSpec;
    p.minSpecLength = 19;
    p.quotaLines = {
        {3, "一年期 ", 10}, {4, "二年期 ", 10}, {5, "三年期 ", 10},
        {6, "四年期 ", 10}, {7, "五年期 ", 10}, {8, "五年以上 ", 7},
    };
    p.enableSelectorsAfterFile = true;
    p.logSelfQuery = false;
    p.logDealCount = false;
    p.format = IrsDealCellText;
    p.printHead = [](const DealHead &h) {
        return DealPrintHeadLines(h, big5("利率交換-成交狀況查詢"), big5("億元"));
    };
    p.check();
    return p;
}

} // namespace

std::string IrsDealCellText(int display, const std::string &raw)
{
    switch (display) {
    case 7:
        return DealNumberText(raw, 0, 0);
    case 11:
        return DealNumberText(raw, 1, 3);
    case 15:
        return DealPairText(raw, big5("年"), big5("月"));
    case 16:
        return DealSlashDateText(raw);
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &IrsDealQueryProfile()
{
    static const DealQueryProfile profile = makeIrsDealQueryProfile();
    return profile;
}

} // namespace korz
