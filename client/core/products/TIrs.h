#pragma once
// The IRS product: tenors per rate index in two quote sets ("03", "05"), the
// quote book and the public quote book, and the lines the IRS windows show.
#include "core/products/TTradeObj.h"
#include "core/text/RecordField.h"

namespace korz
{

class TIrs : public TTradeObj
{
  public:
    TIrs() { ProductName = "Irs"; }

    void LoadProductList(const std::string &FileName) override;
    void LoadAllQuotes(const std::string &FileName) override;
    void LoadPublicQuotes(const std::string &FileName);

    TQNode *FindOrAddIrsNode(const std::string &Tenor, const std::string &QuoteSet,
                             const std::string &Key3, const std::string &Key4,
                             const std::string &RateIndex);
    TQNode *FindIrsNode(const std::string &Tenor, const std::string &QuoteSet,
                        const std::string &Key3, const std::string &Key4,
                        const std::string &RateIndex) const;
    TPublicQNode *FindOrAddPublicNode(const std::string &Tenor, const std::string &QuoteSet,
                                      const std::string &Key3, const std::string &Key4,
                                      const std::string &RateIndex);
    TPublicQNode *FindPublicNode(const std::string &Tenor, const std::string &QuoteSet,
                                 const std::string &Key3, const std::string &Key4,
                                 const std::string &RateIndex) const;

    // Apply 0533 and 0543 broadcasts.
    void UpdateQuoteBook(const std::string &Rec) override;
    bool UserMayTrade(const TUserData &User) const override;
    const char *InquiryAnswerMenu() const override { return "mnuIRSInquiryC"; }
    void UpdatePublicQuoteBook(const std::string &Rec);
    // The public quote broadcasts, held for the public quote file as
    // QuoteBroadcasts are for the quote file.
    HeldBroadcasts PublicBroadcasts{[this](const std::string &Rec) { UpdatePublicQuoteBook(Rec); }};

    // 82-byte lines per tenor: tenor, set 03 buy/sell, set 05 buy/sell.
    void GetBestQuotes(std::vector<std::string> *Lines, const std::string &RateIndex);
    using TTradeObj::GetBestQuotes;
    void GetQuoteDepth(int Index, std::vector<std::string> *Lines, const std::string &RateIndex);
    void GetPublicQuoteDepth(int Index, std::vector<std::string> *Lines,
                             const std::string &RateIndex);
    // Key is tenor + quote set.
    bool IsValidIndexBuyPrice(const std::string &Key, double &Rate, const std::string &RateIndex);
    bool IsValidIndexSellPrice(const std::string &Key, double &Rate, const std::string &RateIndex);

  private:
    // Where a line of a book's file (532, 545) and a change of the book
    // (0533, 0543) hold what the book reads; the change's entries follow its
    // count.
    struct BookLine {
        RecordField index, tenor, set, buy, sell;
    };
    struct BookChange {
        RecordField tenor, set, side, index, count;
        int entryWidth;
    };
    void LoadBook(TQuoteBook &Book, const std::string &FileName, const BookLine &Line);
    void UpdateBook(TQuoteBook &Book, const std::string &Rec, const BookChange &Change);
    void Depth(const TQuoteBook &Book, int Index, std::vector<std::string> *Lines,
               const std::string &RateIndex, int EntryWidth) const;
    bool CheckIndexPrice(const std::string &Key, double &Rate, const std::string &RateIndex,
                         bool Buy);
};

extern TIrs *IrsObj;

} // namespace korz
