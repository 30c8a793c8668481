#include "desks/irs/engine/IrsTradeProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

namespace korz
{
namespace
{
// The title colours of the tenor, the 3億 set and the 5億 set.
constexpr unsigned kTenorTitle = 0xFFCECE;
constexpr unsigned kSet3Title = 0xFFFFDD;
constexpr unsigned kSet5Title = 0xEDF9FD;
} // namespace

const TradeConfirmProfile &IrsTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = [] {
        TradeConfirmProfile q;
        // The dialog registers under a tag of its own; its notices keep the FRA code.
        q.registryTag = 207;
        q.noticeCode = "103";
        q.tradeCode = "2201";
        q.ackCode = "2202";
        q.dealCode = "2220";
        q.deleteCode = "2221";
        q.recordLength = 49;
        q.ackDeleteYes = "irs ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg";
        q.ackDeleteNo = "irs ProcessConfirmAck sErrorCode=0021_ 使用者不刪除報價Msg";
        q.dealDelete = "irs [0010/0045]T21 送出確認刪除報價Msg";
        q.product = []() -> TTradeObj * { return IrsObj; };
        q.productNames = true;
        q.form.fixedQuantity = true;
        q.form.closeQuestion = false;
        q.form.closeAfterTimeout = true;
        q.form.dealClosesLoggedOut = true;
        q.form.dealRateLine = false;
        q.form.dealJoin = "\n\r";
        q.form.dealLastJoin = "\n\r";
        q.form.firstSendLog = nullptr;
        q.form.resendLogs = {"再送出交易單"};
        q.form.ackOtherLog = "irs ProcessConfirmAck others sErrorCode=";
        q.form.caption = "利率交換－交易確認";
        q.form.keyCaption = "契約年限:";
        q.form.amountCaption = "交易金額:";
        q.form.okText = "確定交易";
        q.form.cancelText = "關 閉";
        q.form.width = 314;
        q.form.height = 220;
        q.fields = {
            // 2201
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"TradeTicket", 29, 5},
            {"QuoteID", 34, 5},
            {"Rate", 39, 8},
            {"Quantity", 47, 3},
            // 2202
            {"SeqNo", 23, 5},
            {"BookTicket", 33, 5},
            {"QuoteID", 38, 5},
            // 2221, 32 bytes
            {"BookTicket", 23, 5},
            {"QuoteID", 28, 5},
            32,
            // 2220
            {"TradeTicket", 23, 5},
            {"BookTicket", 28, 5},
            {"QuoteID", 33, 5},
            {"ContraBroker", 38, 4},
            {"Quantity", 42, 3},
            {"Rate", 45, 8},
            {"DealTime", 53, 6},
        };
        return q;
    }();
    return p;
}

IrsTradeProfile::IrsTradeProfile()
{
    registryTag = 202;
    closeCode = "202";
    texts.caption = "利率交換-交易輸入";
    texts.prefix = "利率交換交易(";
    texts.allItem = "** - 全部";
    texts.selectItem = "選擇年限";
    texts.noSuchItem = "請輸入可電腦議價的契約年限!!";
    texts.oneLengthWrong = "交易：查詢單一債券回覆長度有誤[";
    texts.allLengthWrong = "Irs 交易：查詢全部債券回覆長度不同[";
    texts.unknownIndex = " 指標: ";
    texts.closeWriteFailed = "Irs交易：結束時無法寫入 gsUserProFile [Trade]";
    kinds = {
        {"RB", "03B", true, 3, 1, 2, 3, 13, "3 億", nullptr},
        {"RS", "03S", false, 23, 6, 5, 4, 14, "3 億", nullptr},
        {"FB", "05B", true, 43, 7, 8, 9, 15, "5 億", nullptr},
        {"FS", "05S", false, 63, 12, 11, 10, 16, "5 億", nullptr},
    };
    columns = {
        {"契約年限", "契約年限", 70, false, kTenorTitle, 8},
        {"交易商", "３億買商", 110, false, kSet3Title, 14},
        {"量", "３億買量", 20, false, kSet3Title, 3},
        {"3億買", "３億報價", 55, true, kSet3Title, 7},
        {"3億賣", "３億賣價", 55, true, kSet3Title, 7},
        {"量", "３億賣量", 20, false, kSet3Title, 3},
        {"交易商", "３億賣商", 110, false, kSet3Title, 14},
        {"交易商", "５億賣商", 110, false, kSet5Title, 14},
        {"量", "５億買量", 20, false, kSet5Title, 3},
        {"5億買", "５億買價", 55, true, kSet5Title, 7},
        {"5億賣", "５億賣價", 55, true, kSet5Title, 7},
        {"量", "５億賣量", 20, false, kSet5Title, 3},
        {"交易商", "５億賣商", 110, false, kSet5Title, 14},
    };
    groups = {
        {"wdgReference", "w", 0xFFFF00, 1, 6, "隱藏３億報價", "顯示３億報價"},
        {"wdgFirm", "8", 0x00FFFF, 7, 12, "隱藏５億報價", "顯示５億報價"},
    };
    keyWidth = 2;
    hiddenKeyWidth = 1;
    rowHeight = 24;
    groupRowHeight = 17;
    // The tenors stand in IrsObj's order.
    sortBest = false;
    initQueryFirstItem = false;
    logUnknownDialog = false;
    closeSection = "IrsTrade";
    confirm = &confirmProfile();
    bookChangeCode = "0533";
    bookChange = {
        {"IrsTenor", 24, 2},
        {{"QuoteSet", 26, 2}, {"Side", 28, 1}},
        {"RateIndex", 29, 2},
        {"GroupCount", 31, 1},
        {"QuoteID", 1, 5},
        {"ContraBroker", 6, 4},
        {"Rate", 10, 8},
        {"Quantity", 18, 3},
        20,
    };
}

const IrsTradeProfile &IrsTradeProfile::instance()
{
    static const IrsTradeProfile p;
    return p;
}

TTradeObj *IrsTradeProfile::product() const
{
    return IrsObj;
}

std::vector<std::string> IrsTradeProfile::productItems() const
{
    StringPickList list;
    if (IrsObj)
        IrsObj->FillProductList(list);
    return list.items;
}

std::string IrsTradeProfile::keyOf(int, const std::string &itemText) const
{
    return itemText.substr(0, 2);
}

std::string IrsTradeProfile::keyName(const std::string &key) const
{
    // Every change of a row names its key: the unit is converted once.
    static const std::string years = big5(" 年");
    return std::to_string(intOrDefault(key, 0)) + years;
}

std::string IrsTradeProfile::captionText(const std::string &itemText, const std::string &) const
{
    return itemText;
}

std::string IrsTradeProfile::recentName(const std::string &itemText, const std::string &) const
{
    return itemText;
}

void IrsTradeProfile::bestQuotes(const std::string &indexCode,
                                 std::vector<std::string> &lines) const
{
    if (IrsObj)
        IrsObj->GetBestQuotes(&lines, indexCode);
}

void IrsTradeProfile::depth(int, const std::string &itemText, const std::string &indexCode,
                            std::vector<std::string> &lines) const
{
    if (!IrsObj)
        return;
    // The first item of the tenor's two digits: its place in IrsObj's list.
    const std::vector<std::string> items = productItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].compare(0, 2, itemText, 0, 2) == 0) {
            IrsObj->GetQuoteDepth(int(i), &lines, indexCode);
            return;
        }
}

std::string IrsTradeProfile::dealerName(const std::string &code) const
{
    return IrsObj ? IrsObj->GetBrokerName(code) : std::string("****");
}

} // namespace korz
