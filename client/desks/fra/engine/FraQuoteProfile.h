#pragma once
// The FRA desk's quote window as data: eight columns (contract form,
// counterparty, and buy and sell with anonymity, quantity and rate), the
// records 1001, 1002, 1003, 1020 and 1220, the contract codes, the market-best
// check of FraObj per rate index and the rows of Group.ini's
// Fra_Last_Quotation.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class FraQuoteProfile : public QuoteProfile
{
  public:
    FraQuoteProfile();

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

    // "1x4" -> "0104", "12x24" -> "1224": each month trimmed, "0" in front,
    // its last two characters; a text without "x" unchanged.
    static std::string ContractCode(const std::string &form);

    // The FRA fields of a new quote.
    static constexpr RecordField Contract{"FraContract", 34, 4};
    static constexpr RecordField Side{"Side", 38, 1};
};

} // namespace korz
