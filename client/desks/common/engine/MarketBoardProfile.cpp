#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

int MarketBoardProfile::groupOfColumn(int col) const
{
    for (size_t g = 0; g < groups.size(); ++g) {
        const int first = groups[g].firstColumn;
        if (col >= first && col < first + int(prices.size()))
            return int(g);
    }
    return -1;
}

LayoutRows MarketBoardProfile::layoutRows() const
{
    const MarketPriceFields &b = broadcast;
    LayoutRows rows;
    for (const RecordField &f :
         {b.indexCode, b.keyA, b.keyB, b.group, b.latest, b.high, b.low, b.close, b.volume})
        if (f.width > 0)
            rows.fields(broadcastCode, {f});
    rows.fields(replyCode, {records.fileCode});
    // A board without detail has no detail reply.
    if (!detailReplyCode.empty())
        rows.fields(detailReplyCode, {records.fileCode});
    for (const RecordField &f : records.detailQuery)
        rows.fields(detailCode, {f});
    return rows;
}

std::vector<MarketPriceColumn> rateBoardPrices()
{
    return {{MarketValue::Latest, 3, 1}, {MarketValue::Change, 2, 1},   {MarketValue::High, 3, 1},
            {MarketValue::Low, 3, 1},    {MarketValue::Volume, 1, 100}, {MarketValue::Close, 3, 1}};
}

} // namespace korz
