#include "desks/fra/engine/FraTradeProfile.h"

#include "core/objects/TplixAP.h"
#include "core/products/TFra.h"
#include "layouts/CoreLayout.h"

namespace korz
{

const TradeConfirmProfile &FraTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = [] {
        TradeConfirmProfile q(1);
        q.tag = 103;
        q.ackDeleteYes = "fra ProcessConfirmAck sErrorCode=0021_T21送出確認刪除報價Msg";
        q.ackDeleteNo = "fra ProcessConfirmAck sErrorCode=0021_ 使用者不刪除報價Msg";
        q.dealDelete = "fra [0010/0045]T21 送出確認刪除報價Msg";
        q.productNames = false;
        TradeConfirmProfile::Form &f = q.form;
        f.fixedQuantity = false;
        f.closeQuestion = true;
        f.closeAfterTimeout = false;
        f.dealClosesLoggedOut = false;
        f.dealRateLine = true;
        f.dealJoin = "\n\r\n\r";
        f.dealLastJoin = "\r\n\n\r";
        f.firstSendLog = "C->S(CTrad)送出交易單";
        f.resendLogs = {"再送出交易單", "C->S(CTrad)被報價方送出交易--"};
        f.ackOtherLog = nullptr;
        // The trade window's kind names the dialog.
        f.caption = nullptr;
        f.keyCaption = "契約形式:";
        f.amountCaption = "交易金額:";
        f.okText = "確定交易[&D]";
        f.cancelText = "取消交易[&C]";
        f.width = 311;
        f.height = 200;
        q.check();
        return q;
    }();
    return p;
}

FraTradeProfile::FraTradeProfile() : TradeBoardProfile(1)
{
    closeCode = "11";
    texts.caption = "遠期利率-交易輸入";
    texts.prefix = "遠期利率交易(";
    texts.allItem = "全部契約";
    texts.selectItem = "選擇契約";
    texts.noSuchItem = "請輸入可電腦議價的債券代號!!";
    texts.oneLengthWrong = "交易：查詢單一債券回覆長度有誤[";
    texts.allLengthWrong = "交易：查詢全部契約回覆長度不同[";
    texts.unknownIndex = " 指標名稱: ";
    texts.closeWriteFailed = nullptr;
    kinds = {
        {"FB", "B", true, 5, 1, 2, 3, 7, "", "遠期利率契約-交易確認"},
        {"FS", "S", false, 25, 6, 5, 4, 8, "", "遠期利率契約-報價交易確認"},
    };
    columns = {
        {"契約形式", "契約形式", 76, false, 0, 10},
        {"交易商", "報買商", 110, false, 0, 20},
        {"量", "買量", 20, false, 0, 6},
        {"買價", "買價", 50, true, 0, 10},
        {"賣價", "賣價", 50, true, 0, 10},
        {"量", "賣量", 20, false, 0, 6},
        {"交易商", "報賣商", 110, false, 0, 20},
    };
    hiddenKeyWidth = -1;
    rowHeight = 24;
    sortBest = true;
    initQueryFirstItem = true;
    logUnknownDialog = true;
    confirm = &confirmProfile();
    bookChange.key = layout::C13::FraContract;
    bookChange.kind = {layout::C13::Side};
    check();
}

const FraTradeProfile &FraTradeProfile::instance()
{
    static const FraTradeProfile p;
    return p;
}

std::vector<std::string> FraTradeProfile::productItems() const
{
    std::vector<std::string> names;
    if (FraObj)
        FraObj->GetContractNames(names);
    return names;
}

std::string FraTradeProfile::keyOf(int item, const std::string &) const
{
    return FraObj ? FraObj->GetContractCode(item - 1) : std::string();
}

std::string FraTradeProfile::keyName(const std::string &key) const
{
    return TFra::ContractName(key);
}

std::string FraTradeProfile::captionText(const std::string &, const std::string &key) const
{
    return key;
}

std::string FraTradeProfile::recentName(const std::string &, const std::string &key) const
{
    return TFra::ContractName(key);
}

void FraTradeProfile::bestQuotes(const std::string &indexCode,
                                 std::vector<std::string> &lines) const
{
    if (FraObj)
        FraObj->GetBestQuotes(&lines, indexCode);
}

void FraTradeProfile::depth(int item, const std::string &, const std::string &indexCode,
                            std::vector<std::string> &lines) const
{
    if (FraObj)
        FraObj->GetQuoteDepth(item - 1, &lines, indexCode);
}

std::string FraTradeProfile::dealerName(const std::string &code) const
{
    return plixAP ? plixAP->GetBrokerName(code) : code;
}

} // namespace korz
