#include "desks/fra/engine/FraQuoteProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"
#include "layouts/FraLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
constexpr unsigned kKeyColour = 0x00000080;
constexpr unsigned kSideColour = 0x00FF0000;
} // namespace

FraQuoteProfile::FraQuoteProfile() : QuoteProfile(1)
{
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
    fixedColour = 0x00E6E6FF;
    fontHeight = 0;
    keyFocusColour = 0x00FF92C8;
    sideFocusColour = 0x0000FFFF;
    functionColour = 0x00ECECDB;
    windowPopup = false;
    widenExtra = 30;
    trimKeyList = true;
    dealErrorMustBeNumber = false;
    buyNotAboveSell = true;
    emptyBuyRate = 0;
    emptySellRate = 1000;
    keyField = layout::FQ01::FraContract;
    texts = QuoteTexts{"利率不正確,\r賣出利率須大於或等於買進利率！",
                       "您的報價利率有異! [",
                       "(   市場最佳利率  [",
                       3,
                       3,
                       3,
                       " FQ01不送出",
                       "找不到利率指標名稱對應編號，指標名稱: ",
                       " FQ01不送出"};
    lastQuotationRead = "Fra_Last_Quotation";
    lastQuotationWrite = "Fra_Last_QUOTATION";
    firstRowKey = 1;
    check();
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

bool FraQuoteProfile::marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                                  const std::string &indexCode) const
{
    if (!FraObj)
        return true;
    const std::string contract = trimText(keys.at(0));
    return side == 0 ? FraObj->IsValidIndexBuyPrice(contract, rate, indexCode)
                     : FraObj->IsValidIndexSellPrice(contract, rate, indexCode);
}

std::string FraQuoteProfile::unitText() const
{
    const int unit = FraObj ? FraObj->UnitValue / 10000 : 0;
    return std::string(" 單位︰") + std::to_string(unit) + "億元";
}

} // namespace korz
