#include "desks/bondforward/engine/ForQuoteProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "layouts/BondforwardLayout.h"

namespace korz
{
namespace
{
constexpr unsigned kKeyColour = 0x00000080;
constexpr unsigned kSideColour = 0x00FF0000;
constexpr unsigned kTenorFocus = 0x00B0FFB0;
constexpr unsigned kGlyphColour = 0x00800000;
} // namespace

ForQuoteProfile::ForQuoteProfile() : QuoteProfile(3)
{
    fixedRows = 2;
    columns = {
        {"債券代號", 66, QuoteRole::Key, -1, kKeyColour, nullptr},
        {"報價對象", 66, QuoteRole::Party, -1, kKeyColour, "報價對象"},
        {"隱名", 38, QuoteRole::Anonymity, 0, kSideColour, "1週買進隱名"},
        {"量", 20, QuoteRole::Quantity, 0, kSideColour, "1週買進量"},
        {"買", 58, QuoteRole::Rate, 0, kSideColour, "1週買進價"},
        {"賣", 58, QuoteRole::Rate, 1, kSideColour, "1週賣出價"},
        {"量", 20, QuoteRole::Quantity, 1, kSideColour, "1週賣出量"},
        {"隱名", 38, QuoteRole::Anonymity, 1, kSideColour, "1週賣出隱名"},
        {"隱名", 38, QuoteRole::Anonymity, 2, kSideColour, "2週買進隱名"},
        {"量", 20, QuoteRole::Quantity, 2, kSideColour, "2週買進量"},
        {"買", 58, QuoteRole::Rate, 2, kSideColour, "2週買進價"},
        {"賣", 58, QuoteRole::Rate, 3, kSideColour, "2週賣出價"},
        {"量", 20, QuoteRole::Quantity, 3, kSideColour, "2週賣出量"},
        {"隱名", 38, QuoteRole::Anonymity, 3, kSideColour, "2週賣出隱名"},
        {"隱名", 38, QuoteRole::Anonymity, 4, kSideColour, "3週買進隱名"},
        {"量", 20, QuoteRole::Quantity, 4, kSideColour, "3週買進量"},
        {"買", 58, QuoteRole::Rate, 4, kSideColour, "3週買進價"},
        {"賣", 58, QuoteRole::Rate, 5, kSideColour, "3週賣出價"},
        {"量", 20, QuoteRole::Quantity, 5, kSideColour, "3週賣出量"},
        {"隱名", 38, QuoteRole::Anonymity, 5, kSideColour, "3週賣出隱名"},
        {"隱名", 38, QuoteRole::Anonymity, 6, kSideColour, "4週買進隱名"},
        {"量", 20, QuoteRole::Quantity, 6, kSideColour, "4週買進量"},
        {"買", 58, QuoteRole::Rate, 6, kSideColour, "4週買進價"},
        {"賣", 58, QuoteRole::Rate, 7, kSideColour, "4週賣出價"},
        {"量", 20, QuoteRole::Quantity, 7, kSideColour, "4週賣出量"},
        {"隱名", 38, QuoteRole::Anonymity, 7, kSideColour, "4週賣出隱名"},
    };
    // The tenor goes in the new quote's quote set field.
    sides = {
        {"qtBuy01", true, 1, "1週買進", 2, 3, 4, "01"},
        {"qtSell01", false, 0, "1週賣出", 7, 6, 5, "01"},
        {"qtBuy02", true, 3, "2週買進", 8, 9, 10, "02"},
        {"qtSell02", false, 2, "2週賣出", 13, 12, 11, "02"},
        {"qtBuy03", true, 5, "3週買進", 14, 15, 16, "03"},
        {"qtSell03", false, 4, "3週賣出", 19, 18, 17, "03"},
        {"qtBuy04", true, 7, "4週買進", 20, 21, 22, "04"},
        {"qtSell04", false, 6, "4週賣出", 25, 24, 23, "04"},
    };
    groups = {
        {2, 7, "1週", "1週", "wdg01", '1', kGlyphColour, kTenorFocus, 0x00BBFFFF},
        {8, 13, "2週", "2週", "wdg02", '2', kGlyphColour, kTenorFocus, 0x00FFFFB7},
        {14, 19, "3週", "3週", "wdg03", '3', kGlyphColour, kTenorFocus, 0x00B0FFD8},
        {20, 25, "4週", "4週", "wdg04", '4', kGlyphColour, kTenorFocus, 0x00BFDFFF},
    };
    fixedColour = 0x00E6E6FF;
    fontHeight = 0;
    keyFocusColour = 0x00FF92C8;
    sideFocusColour = kTenorFocus;
    windowPopup = false;
    functionColour = 0x00BDFFFF;
    widenExtra = 0;
    trimKeyList = true;
    dealErrorMustBeNumber = true;
    // Yields: the buy may not lie below the sell; an empty other side never
    // stops a quote.
    buyNotAboveSell = false;
    emptyBuyRate = 1000;
    emptySellRate = 0;
    keyField = layout::WQ01::BondID;
    texts = QuoteTexts{"利率不正確,\r賣出利率須小於或等於買進利率！",
                       "您的報價利率有異! [",
                       "(   市場最佳利率  [",
                       4,
                       4,
                       4,
                       "",
                       "",
                       ""};
    lastQuotationRead = "For_Last_Quotation";
    lastQuotationWrite = "For_Last_QUOTATION";
    firstRowKey = 2;
    check();
}

std::vector<std::string> ForQuoteProfile::keyList(int) const
{
    return ForObj ? ForObj->ProductKeys : std::vector<std::string>();
}

std::string ForQuoteProfile::BookKey(const std::string &bond, const std::string &tenor)
{
    std::string key = trimText(bond);
    if (key.size() < 7)
        key.resize(7, ' ');
    return key + tenor;
}

bool ForQuoteProfile::marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                                  const std::string &) const
{
    if (!ForObj)
        return true;
    const QuoteSide &s = sides.at(size_t(side));
    const std::string key = BookKey(keys.at(0), s.quoteSet);
    return s.buy ? ForObj->IsValidBuyPrice(key, rate) : ForObj->IsValidSellPrice(key, rate);
}

std::string ForQuoteProfile::unitText() const
{
    const int unit = ForObj ? ForObj->UnitValue : 0;
    return std::string(" 單位︰") + std::to_string(unit) + "萬元";
}

bool ForQuoteProfile::parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                     std::vector<char> &flags) const
{
    return parseStoredRowWith(value, keys, flags, 'N');
}

} // namespace korz
