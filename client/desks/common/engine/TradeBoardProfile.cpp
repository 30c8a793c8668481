#include "desks/common/engine/TradeBoardProfile.h"

namespace korz
{

int TradeBoardProfile::kindOfCode(const std::string &code) const
{
    for (size_t k = 0; k < kinds.size(); ++k)
        if (code == kinds[k].changeCode)
            return int(k);
    return -1;
}

int TradeBoardProfile::kindOfPickColumn(int column) const
{
    for (size_t k = 0; k < kinds.size(); ++k)
        if (column == kinds[k].quantityColumn || column == kinds[k].rateColumn)
            return int(k);
    return -1;
}

const TradeBoardKind *TradeBoardProfile::kindOfTag(const std::string &tag) const
{
    for (const TradeBoardKind &k : kinds)
        if (tag == k.tag)
            return &k;
    return nullptr;
}

LayoutRows TradeBoardProfile::layoutRows() const
{
    const TradeBookChangeFields &b = bookChange;
    LayoutRows rows;
    if (confirm)
        rows = confirm->layoutRows();
    rows.fields(bookChangeCode, {b.key, b.index, b.count})
        .items(bookChangeCode, {b.ticket, b.dealer, b.rate, b.quantity});
    for (const RecordField &f : b.kind)
        rows.fields(bookChangeCode, {f});
    return rows;
}

} // namespace korz
