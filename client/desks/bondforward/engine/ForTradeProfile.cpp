#include "desks/bondforward/engine/ForTradeProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

namespace korz
{
namespace
{
// The title colours of the bond and of the four tenors.
constexpr unsigned kBondTitle = 0xFFCCE6;
constexpr unsigned kWeekTitle[4] = {0xFFFFBD, 0xB7FFFF, 0xD8FFB0, 0xFFDFBF};
constexpr unsigned kTenorGlyph = 0x0000FF;
constexpr int kBondWidth = 55, kDealerWidth = 42, kQuantityWidth = 30, kRateWidth = 60;

// The bond: the first seven characters of a combo item.
std::string bondOf(const std::string &itemText)
{
    return trimText(itemText.substr(0, 7));
}
} // namespace

const TradeConfirmProfile &ForTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = [] {
        TradeConfirmProfile q(3);
        q.tag = 207;
        q.ackDeleteYes = "for ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg";
        q.ackDeleteNo = "for ProcessConfirmAck sErrorCode=0021_ 使用者不刪除報價Msg";
        q.dealDelete = "for [0010/0045]T21 送出確認刪除報價Msg";
        q.productNames = true;
        TradeConfirmProfile::Form &f = q.form;
        f.fixedQuantity = true;
        f.closeQuestion = false;
        f.closeAfterTimeout = true;
        f.dealClosesLoggedOut = true;
        f.dealRateLine = false;
        f.dealJoin = "\n\r";
        f.dealLastJoin = "\n\r";
        f.firstSendLog = nullptr;
        f.resendLogs = std::vector<const char *>{"再送出交易單"};
        f.ackOtherLog = "for ProcessConfirmAck others sErrorCode=";
        f.caption = "債券遠期－交易確認";
        f.keyCaption = "債券期別:";
        f.amountCaption = "契約期限:";
        f.okText = "確定交易";
        f.cancelText = "關 閉";
        f.width = 314;
        f.height = 220;
        using Row = TradeConfirmProfile::Form::Row;
        f.rows = {Row::Amount, Row::Key, Row::Side, Row::Party, Row::Rate, Row::Password};
        q.check();
        return q;
    }();
    return p;
}

ForTradeProfile::ForTradeProfile() : TradeBoardProfile(3)
{
    closeCode = "302";
    texts.caption = "債券遠期-交易輸入";
    texts.prefix = "債券遠期交易";
    texts.allItem = "全部債券";
    texts.selectItem = "選擇債券";
    texts.noSuchItem = "請輸入可電腦議價的債券代號!!";
    texts.oneLengthWrong = "交易：查詢單一債券回覆長度有誤[";
    texts.allLengthWrong = "For 交易：查詢全部債券回覆長度不同[";
    texts.unknownIndex = "";
    texts.closeWriteFailed = "For交易：結束時無法寫入 gsUserProFile [Trade]";
    texts.heightHint = "調整高度";
    texts.printDate = "成交日期:民國";
    texts.printSecondDate = "給付結算日:民國";
    texts.printHeader =
        "債券代號 證 券 商      量  參考買進  參考賣出  量  證 券 商      債券代號  "
        "證 券 商      量  確定買進  確定賣出  量  證 券 商      ";
    static const char *const kAmounts[4] = {"1週", "2週", "3週", "4週"};
    static const char *const kTags[8] = {"W1B", "W1S", "W2B", "W2S", "W3B", "W3S", "W4B", "W4S"};
    static const char *const kCodes[8] = {"01B", "01S", "02B", "02S", "03B", "03S", "04B", "04S"};
    static const char *const kBuyTitles[4] = {"1週買", "2週買", "3週買", "4週買"};
    static const char *const kSellTitles[4] = {"1週賣", "2週賣", "3週賣", "4週賣"};
    static const char *const kItems[4][6] = {
        {"１週買商", "１週買量", "１週報價", "１週賣價", "１週賣量", "１週賣商"},
        {"２週買商", "２週買量", "２週買價", "２週賣價", "２週賣量", "２週賣商"},
        {"３週買商", "３週買量", "３週買價", "３週賣價", "３週賣量", "３週賣商"},
        {"４週買商", "４週買量", "４週買價", "４週賣價", "４週賣量", "４週賣商"},
    };
    static const char *const kHide[4] = {"隱藏1週報價", "隱藏2週報價", "隱藏3週報價",
                                         "隱藏4週報價"};
    static const char *const kShow[4] = {"顯示1週報價", "顯示2週報價", "顯示3週報價",
                                         "顯示4週報價"};
    static const char *const kGroupNames[4] = {"WidgetW1", "WidgetW2", "WidgetW3", "WidgetW4"};
    static const char *const kGlyphs[4] = {"1", "2", "3", "4"};
    columns.push_back({"債券代號", "債券代號", kBondWidth, false, kBondTitle, 7});
    for (int w = 0; w < 4; ++w) {
        // Tenor w's six columns from 6w + 1: the buy kind dealer-quantity-rate,
        // the sell kind rate-quantity-dealer.
        const int c = 6 * w + 1;
        const unsigned t = kWeekTitle[w];
        const char *const *item = kItems[w];
        columns.push_back({"交易商", item[0], kDealerWidth, false, t, 8});
        columns.push_back({"數量", item[1], kQuantityWidth, false, t, 3});
        columns.push_back({kBuyTitles[w], item[2], kRateWidth, true, t, 7});
        columns.push_back({kSellTitles[w], item[3], kRateWidth, true, t, 7});
        columns.push_back({"數量", item[4], kQuantityWidth, false, t, 3});
        columns.push_back({"交易商", item[5], kDealerWidth, false, t, 8});
        const int entry = 8 + 40 * w;
        kinds.push_back({kTags[2 * w], kCodes[2 * w], true, entry, c, c + 1, c + 2, 25 + 2 * w,
                         kAmounts[w], nullptr});
        kinds.push_back({kTags[2 * w + 1], kCodes[2 * w + 1], false, entry + 20, c + 5, c + 4,
                         c + 3, 26 + 2 * w, kAmounts[w], nullptr});
        groups.push_back(
            {kGroupNames[w], kGlyphs[w], kTenorGlyph, c, c + 5, kHide[w], kShow[w], true});
    }
    hiddenKeyWidth = 1;
    rowHeight = 17;
    groupRowHeight = 17;
    // The bonds stand in ForObj's order.
    sortBest = false;
    initQueryFirstItem = false;
    logUnknownDialog = false;
    rateDecimals = 4;
    emptyBuyRate = "1000";
    emptySellRate = "-1";
    reloadOwnKeyOnly = true;
    workTablesKey = true;
    closeSection = "ForTrade";
    confirm = &confirmProfile();
    bookChange.key = layout::C53::BondID;
    bookChange.kind = {layout::C53::QuoteSet, layout::C53::Side};
    check();
}

const ForTradeProfile &ForTradeProfile::instance()
{
    static const ForTradeProfile p;
    return p;
}

std::vector<std::string> ForTradeProfile::productItems() const
{
    StringPickList list;
    if (ForObj)
        ForObj->FillProductList(list);
    return list.items;
}

std::string ForTradeProfile::keyOf(int, const std::string &itemText) const
{
    return bondOf(itemText);
}

std::string ForTradeProfile::keyName(const std::string &key) const
{
    return key;
}

std::string ForTradeProfile::captionText(const std::string &itemText, const std::string &) const
{
    return itemText;
}

std::string ForTradeProfile::recentName(const std::string &itemText, const std::string &) const
{
    return itemText;
}

void ForTradeProfile::bestQuotes(const std::string &, std::vector<std::string> &lines) const
{
    if (ForObj)
        ForObj->GetBestQuotes(&lines);
}

void ForTradeProfile::depth(int, const std::string &itemText, const std::string &,
                            std::vector<std::string> &lines) const
{
    if (!ForObj)
        return;
    // The first item of the bond: its place in ForObj's list.
    const std::string bond = bondOf(itemText);
    const std::vector<std::string> items = productItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (bondOf(items[i]) == bond) {
            ForObj->GetQuoteDepth(int(i), &lines);
            return;
        }
    appLog(big5("找不到標的的Index？") + itemText.substr(0, 7), 1);
}

std::string ForTradeProfile::dealerName(const std::string &code) const
{
    return ForObj ? ForObj->GetBrokerName(code) : std::string("****");
}

} // namespace korz
