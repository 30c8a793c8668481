#pragma once
// The bond forward desk's quote window as data: twenty-six columns (bond,
// counterparty, and for each tenor of one to four weeks a buy and a sell
// with anonymity, quantity and yield) under four tenor blocks with their
// caption-bar buttons. Yields rank the other way from rates: a buy may not
// lie below the sell of its tenor. The market-best check of ForObj per bond
// and tenor, and the rows of Group.ini's For_Last_Quotation, whose missing
// anonymity flags read as named.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class ForQuoteProfile : public QuoteProfile
{
  public:
    ForQuoteProfile();

    // ForObj's bonds (the window trims, sorts and drops the doubles).
    std::vector<std::string> keyList(int column) const override;
    // The bond as the row holds it; the record pads it to its field.
    std::string keyCode(const std::string &keyText) const override { return keyText; }
    bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                     const std::string &indexCode) const override;
    std::string unitText() const override;
    bool parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                        std::vector<char> &flags) const override;

    // The key of ForObj's book: the bond padded to 7 and the tenor ("01").
    static std::string BookKey(const std::string &bond, const std::string &tenor);
};

} // namespace korz
