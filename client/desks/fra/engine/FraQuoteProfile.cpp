#include "desks/fra/engine/FraQuoteProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
constexpr unsigned kKeyColour = 0x00000080;
constexpr unsigned kSideColour = 0x00FF0000;
} // namespace

FraQuoteProfile::FraQuoteProfile()
{
    registryTag = 101;
    fixedRows = 1;
    columns = {
        {"契約形式", 66, QuoteRole::Key, -1, kKeyColour, nullptr},
        {"報價對象", 100, QuoteRole::Party, -1, kKeyColour, "報價對象"},
        {"隱名", 38, QuoteRole::Anonymity, 0, kSideColour, "買進隱名"},
        {"量", 20, QuoteRole::Quantity, 0, kSideColour, "買進量"},
        {"買進", 90, QuoteRole::Rate, 0, kSideColour, "買進價"},
        {"賣出", 82, QuoteRole::Rate, 1, kSideColour, "賣出價"},
        {"量", 20, QuoteRole::Quantity, 1, kSideColour, "賣出量"},
        {"隱名", 38, QuoteRole::Anonymity, 1, kSideColour, "賣出隱名"},
    };
    sides = {
        {"qtFirmBuy", true, 1, "確定買進", 2, 3, 4},
        {"qtFirmSell", false, 0, "確定賣出", 7, 6, 5},
    };
    newCode = "1001";
    modifyCode = "1002";
    deleteCode = "1003";
    replyCode = "1020";
    dealCode = "1220";
    allQuotesDigit = '1';
    buyNotAboveSell = true;
    emptyBuyRate = 0;
    emptySellRate = 1000;
    fields = kRateIndexQuoteFields;
    texts = {"利率不正確,\r賣出利率須大於或等於買進利率！",
             "您的報價利率有異! [",
             "(   市場最佳利率  [",
             3,
             3,
             3,
             " FQ01不送出",
             "找不到利率指標名稱對應編號，指標名稱: ",
             " FQ01不送出"};
    usesRateIndex = true;
    lastQuotationRead = "Fra_Last_Quotation";
    lastQuotationWrite = "Fra_Last_QUOTATION";
    firstRowKey = 1;
}

TTradeObj *FraQuoteProfile::product() const
{
    return FraObj;
}

std::vector<std::string> FraQuoteProfile::keyList(int) const
{
    return FraObj ? FraObj->ProductNames : std::vector<std::string>();
}

std::string FraQuoteProfile::ContractCode(const std::string &form)
{
    const size_t x = form.find('x');
    if (x == std::string::npos)
        return form;
    auto two = [](const std::string &part) {
        const std::string t = "0" + trimText(part);
        return t.substr(t.size() - 2);
    };
    return two(form.substr(0, x)) + two(form.substr(x + 1));
}

bool FraQuoteProfile::fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                                        int side) const
{
    return w.text(Contract, ContractCode(keys.at(0))) && w.text(Side, side == 0 ? "B" : "S");
}

bool FraQuoteProfile::fillRateIndex(RecordWriter &w, const std::string &code) const
{
    return w.text(kQuoteRateIndex, code);
}

bool FraQuoteProfile::marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                                  const std::string &indexCode) const
{
    if (!FraObj)
        return true;
    const std::string contract = trimText(keys.at(0));
    return side == 0 ? FraObj->IsValidIndexBuyPrice(contract, rate, indexCode)
                     : FraObj->IsValidIndexSellPrice(contract, rate, indexCode);
}

bool FraQuoteProfile::parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                     std::vector<char> &flags) const
{
    std::vector<std::string> items;
    int count = 0;
    SplitStr(value, count, ",", items);
    if (items.size() < 2)
        return false;
    keys = {trimText(items[1]), trimText(items[0])};
    flags.clear();
    for (size_t i = 2; i < 4; ++i)
        flags.push_back(i < items.size() && items[i] == "N" ? 'N' : 'Y');
    return true;
}

std::string FraQuoteProfile::storedRow(const std::vector<std::string> &keys,
                                       const std::vector<char> &flags) const
{
    std::string row = keys.at(1) + "," + keys.at(0);
    for (char f : flags)
        row += std::string(",") + f;
    return row;
}

LayoutRows FraQuoteProfile::layoutRows() const
{
    LayoutRows rows = QuoteProfile::layoutRows();
    rows.fields(newCode, {Contract, Side, kQuoteRateIndex});
    return rows;
}

std::string FraQuoteProfile::unitText() const
{
    const int unit = FraObj ? FraObj->UnitValue / 10000 : 0;
    return std::string(" 單位︰") + std::to_string(unit) + "億元";
}

} // namespace korz
