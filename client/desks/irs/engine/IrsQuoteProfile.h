#pragma once
// The IRS desk's quote window as data: fourteen columns (tenor, counterparty,
// and the quote sets 3億 and 5億, each a buy and a sell with anonymity,
// quantity and rate) under two blocks with their caption-bar buttons, the
// records 2001, 2002, 2003, 2020 and 2220, the tenor codes, the market-best
// check of IrsObj per tenor, set and rate index, and the rows of Group.ini's
// Irs_Last_QUOTATION.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class IrsQuoteProfile : public QuoteProfile
{
  public:
    IrsQuoteProfile();

    TTradeObj *product() const override;
    std::vector<std::string> keyList(int column) const override;
    bool fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                           int side) const override;
    bool fillRateIndex(RecordWriter &w, const std::string &code) const override;
    bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                     const std::string &indexCode) const override;
    bool parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                        std::vector<char> &flags) const override;
    std::string storedRow(const std::vector<std::string> &keys,
                          const std::vector<char> &flags) const override;
    std::string unitText() const override;
    LayoutRows layoutRows() const override;

    // A tenor text holding "年" ("2 年") -> the last two characters of "0" and
    // what stands before "年", trimmed ("02"); any other text unchanged.
    static std::string TenorCode(const std::string &tenor);
    // The quote set of a side: "03" (3億) or "05" (5億).
    static std::string QuoteSetOf(int side);

    // The IRS fields of a new quote.
    static constexpr RecordField Tenor{"IrsTenor", 34, 2};
    static constexpr RecordField Side{"Side", 36, 1};
    static constexpr RecordField QuoteSet{"QuoteSet", 37, 2};
};

} // namespace korz
