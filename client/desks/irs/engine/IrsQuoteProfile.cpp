#include "desks/irs/engine/IrsQuoteProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
constexpr unsigned kKeyColour = 0x00000080;
constexpr unsigned kSideColour = 0x00FF0000;
constexpr unsigned kYellow = 0x0000FFFF;
constexpr unsigned kBlue = 0x00FF0000;
} // namespace

IrsQuoteProfile::IrsQuoteProfile() : QuoteProfile(2)
{
    fixedRows = 2;
    columns = {
        {"契約年期", 66, QuoteRole::Key, -1, kKeyColour, nullptr},
        {"報價對象", 100, QuoteRole::Party, -1, kKeyColour, "報價對象"},
        {"隱名", 38, QuoteRole::Anonymity, 0, kSideColour, "買進隱名(3億)"},
        {"量", 20, QuoteRole::Quantity, 0, kSideColour, "買進量(3億)"},
        {"買", 58, QuoteRole::Rate, 0, kSideColour, "買進價(3億)"},
        {"賣", 58, QuoteRole::Rate, 1, kSideColour, "賣出價(3億)"},
        {"量", 20, QuoteRole::Quantity, 1, kSideColour, "賣出量(3億)"},
        {"隱名", 38, QuoteRole::Anonymity, 1, kSideColour, "賣出隱名(3億)"},
        {"隱名", 38, QuoteRole::Anonymity, 2, kSideColour, "買進隱名(5億)"},
        {"量", 20, QuoteRole::Quantity, 2, kSideColour, "買進量(5億)"},
        {"買", 58, QuoteRole::Rate, 2, kSideColour, "買進價(5億)"},
        {"賣", 58, QuoteRole::Rate, 3, kSideColour, "賣出價(5億)"},
        {"量", 20, QuoteRole::Quantity, 3, kSideColour, "賣出量(5億)"},
        {"隱名", 38, QuoteRole::Anonymity, 3, kSideColour, "賣出隱名(5億)"},
    };
    sides = {
        {"qt3Buy", true, 1, "3億買進", 2, 3, 4, "03"},
        {"qt3Sell", false, 0, "3億賣出", 7, 6, 5, "03"},
        {"qt5Buy", true, 3, "5億買進", 8, 9, 10, "05"},
        {"qt5Sell", false, 2, "5億賣出", 13, 12, 11, "05"},
    };
    groups = {
        {2, 7, "3億", "3億", "wdg1", 'u', kYellow, 0x00DDFFFF},
        {8, 13, "5億", "5億", "wdg5", 'y', kBlue, 0x00FDF9EC},
    };
    fixedColour = 0x00E9D2FF;
    fontHeight = -11;
    keyFocusColour = 0x00CECEFF;
    sideFocusColour = 0x0000FFFF;
    functionColour = 0x00ECECDB;
    windowPopup = true;
    widenExtra = 0;
    trimKeyList = false;
    dealErrorMustBeNumber = true;
    buyNotAboveSell = true;
    emptyBuyRate = 0;
    emptySellRate = 1000;
    keyField = layout::IQ01::IrsTenor;
    texts = QuoteTexts{"利率不正確,\r賣出利率須大於或等於買進利率！",
                       "您的報價利率有異! [",
                       "(   市場最佳利率  [",
                       3,
                       3,
                       3,
                       " FQ01不送出",
                       "找不到利率指標對應編號，指標名稱: ",
                       " IQ01不送出"};
    lastQuotationRead = "Irs_Last_QUOTATION";
    lastQuotationWrite = "Irs_Last_QUOTATION";
    firstRowKey = 2;
    check();
}

std::vector<std::string> IrsQuoteProfile::keyList(int) const
{
    return IrsObj ? IrsObj->ProductKeys : std::vector<std::string>();
}

std::string IrsQuoteProfile::TenorCode(const std::string &tenor)
{
    const size_t year = tenor.find(big5("年"));
    if (year == std::string::npos)
        return tenor;
    const std::string t = "0" + trimText(tenor.substr(0, year));
    return t.substr(t.size() - 2);
}

bool IrsQuoteProfile::marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                                  const std::string &indexCode) const
{
    if (!IrsObj)
        return true;
    const std::string key = fitBig5(TenorCode(keys.at(0)), 2) + sides.at(size_t(side)).quoteSet;
    return sides.at(size_t(side)).buy ? IrsObj->IsValidIndexBuyPrice(key, rate, indexCode)
                                      : IrsObj->IsValidIndexSellPrice(key, rate, indexCode);
}

std::string IrsQuoteProfile::unitText() const
{
    return std::string();
}

} // namespace korz
