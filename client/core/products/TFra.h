#pragma once
// The FRA product: contracts per rate index, the quote book per contract and
// rate index, and the lines the FRA quote windows show.
#include "core/products/TTradeObj.h"

#include <memory>

namespace korz
{

class TFra : public TTradeObj
{
  public:
    TFra() { ProductName = "FRA"; }

    // Unsorted, in order of creation; Key1 is the contract.
    std::vector<std::unique_ptr<TFraQNode>> FraQuoteNodes;

    void LoadProductList(const std::string &FileName) override;
    // The FRA all-quotes file (same as LoadQuoteFile).
    void LoadAllQuotes(const std::string &FileName) override { LoadQuoteFile(FileName); }

    // "0306" -> " 3x6 ", "1224" -> "12x24".
    static std::string ContractName(const std::string &Code);
    // "3x6" -> "0306"; a name without "x" comes back unchanged; empty when a
    // part is no number (callers pass trimmed names).
    static std::string ContractCodeOf(const std::string &Name);
    void GetContractNames(std::vector<std::string> &Lines) const;
    // ProductCodes[Index]; empty outside the list.
    std::string GetContractCode(int Index) const;

    void LoadQuoteFile(const std::string &FileName);
    // Applies a 0513 broadcast.
    void UpdateQuoteBook(const std::string &Rec) override;
    bool UserMayTrade(const TUserData &User) const override;
    const char *InquiryAnswerMenu() const override { return "mnuFraInquiryC"; }
    // 44-byte lines: contract, best buy, best sell; Lines is not emptied.
    void GetBestQuotes(std::vector<std::string> *Lines, const std::string &RateIndex);
    using TTradeObj::GetBestQuotes;
    void GetQuoteDepth(int Index, std::vector<std::string> *Lines, const std::string &RateIndex);
    bool IsValidIndexBuyPrice(const std::string &Name, double &Rate, const std::string &RateIndex);
    bool IsValidIndexSellPrice(const std::string &Name, double &Rate, const std::string &RateIndex);

    TFraQNode *FindOrAddFraNode(const std::string &Contract, const std::string &RateIndex);

  private:
    bool CheckIndexPrice(const std::string &Name, double &Rate, const std::string &RateIndex,
                         bool Buy);
};

extern TFra *FraObj;

} // namespace korz
