#pragma once
// The bond forward product: bonds in four quote sets, their quote book and
// the lines the bond forward windows show. Quotes are yields, so the price
// checks run the other way from the base.
#include "core/products/TTradeObj.h"

namespace korz
{

class TFor : public TTradeObj
{
  public:
    TFor() { ProductName = "For"; }

    void LoadBondList(const std::string &BondFile, const std::string &ListFile);
    void LoadAllQuotes(const std::string &FileName) override;
    // Applies a 0553 broadcast.
    void UpdateQuoteBook(const std::string &Rec) override;
    bool UserMayTrade(const TUserData &User) const override;
    const char *InquiryAnswerMenu() const override { return "mnuForInquiryC"; }
    // 167-byte lines: bond, then buy and sell of the sets "01" to "04".
    void GetBestQuotes(std::vector<std::string> *Lines) override;
    void GetQuoteDepth(int Index, std::vector<std::string> *Lines);
    // Key is bond (7) + quote set.
    bool IsValidBuyPrice(const std::string &Key, double &Rate) override;
    bool IsValidSellPrice(const std::string &Key, double &Rate) override;
};

extern TFor *ForObj;

} // namespace korz
