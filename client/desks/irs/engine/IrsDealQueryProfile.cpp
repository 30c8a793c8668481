#include "desks/irs/engine/IrsDealQueryProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "desks/common/engine/DealCellFormat.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

DealQueryProfile makeIrsDealQueryProfile()
{
    using A = DealAlign;
    DealQueryProfile p;
    p.tag = 205;
    p.queryCode = "0540";
    p.replyCode = "0541";
    p.ownDealCode = "0542";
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
        {{"QuoteID", 5, 5}, 3, true},
        {{"UserChineseName", 10, 10}, 2, true},
        {{"DealTime", 28, 6}, 11, true},
        {{"IrsDealTenor", 36, 4}, 5, true},
        {{"MaturityDate", 40, 8}, 10, false},
        {{"Side", 48, 1}, 7, true},
        {{"Rate", 52, 8}, 8, true},
        {{"Notional", 60, 7}, 9, true},
        {{"ContraTicket", 82, 5}, 4, true},
        {{"DealNumber", 87, 6}, 12, false},
        {{"RateIndexName", 93, 15}, 6, false},
    };
    p.brokerField = {"ContraBroker", 68, 4};
    p.brokerColumn = 1;
    // The dealer list's name, "****" for a firm it lacks a name for.
    p.brokerName = [](const std::string &code) {
        return IrsObj ? IrsObj->GetBrokerName(code) : std::string("****");
    };
    p.dealNumber = {"DealNumber", 87, 6};
    p.records.queryFirm = {"UserFirm", 23, 4};
    p.records.queryUser = {"UserNumber", 27, 5};
    p.records.fileCode = {"FileCode", 23, 3};
    p.records.dealTrader = {"UserChineseName", 10, 10};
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
    p.printRule = 162;
    p.copyHead = DealCopyHeadLines;
    return p;
}

} // namespace

std::string IrsDealCellText(int display, const std::string &raw)
{
    switch (display) {
    case 0:
        return trimText(raw);
    case 2:
        return DealSideText(raw);
    case 6:
        return DealNumberText(raw, 3, 5);
    case 7:
        return DealNumberText(raw, 0, 0);
    case 9:
        return DealRocDateText(raw);
    case 10:
        return DealTimeText(raw);
    case 11:
        return DealNumberText(raw, 1, 3);
    case 15:
        return DealPairText(raw, big5("年"), big5("月"));
    case 16:
        return DealSlashDateText(raw);
    default:
        return std::string();
    }
}

const DealQueryProfile &IrsDealQueryProfile()
{
    static const DealQueryProfile profile = makeIrsDealQueryProfile();
    return profile;
}

} // namespace korz
