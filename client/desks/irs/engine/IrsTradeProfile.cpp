#include "desks/irs/engine/IrsTradeProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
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
        TradeConfirmProfile q(2);
        q.tag = 207;
        q.ackDeleteYes = "irs ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg";
        q.ackDeleteNo = "irs ProcessConfirmAck sErrorCode=0021_ 使用者不刪除報價Msg";
        q.dealDelete = "irs [0010/0045]T21 送出確認刪除報價Msg";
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
        f.ackOtherLog = "irs ProcessConfirmAck others sErrorCode=";
        f.caption = "利率交換－交易確認";
        f.keyCaption = "契約年限:";
        f.amountCaption = "交易金額:";
        f.okText = "確定交易";
        f.cancelText = "關 閉";
        f.width = 314;
        f.height = 220;
        q.check();
        return q;
    }();
    return p;
}

IrsTradeProfile::IrsTradeProfile() : TradeBoardProfile(2)
{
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
    hiddenKeyWidth = 1;
    rowHeight = 24;
    groupRowHeight = 17;
    // The tenors stand in IrsObj's order.
    sortBest = false;
    initQueryFirstItem = false;
    logUnknownDialog = false;
    closeSection = "IrsTrade";
    confirm = &confirmProfile();
    bookChange.key = layout::C33::IrsTenor;
    bookChange.kind = {layout::C33::QuoteSet, layout::C33::Side};
    check();
}

const IrsTradeProfile &IrsTradeProfile::instance()
{
    static const IrsTradeProfile p;
    return p;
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
    return std::to_string(intOrDefault(key, 0)) + big5(" 年");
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
