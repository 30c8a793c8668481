#include "desks/common/engine/MarketBoardProfile.h"

namespace korz
{

LayoutRows MarketBoardProfile::layoutRows() const
{
    const MarketPriceFields &b = broadcast;
    LayoutRows rows;
    rows.fields(broadcastCode,
                {b.indexCode, b.keyA, b.keyB, b.latest, b.high, b.low, b.close, b.volume})
        .fields(replyCode, {records.fileCode})
        .fields(detailReplyCode, {records.fileCode});
    for (const RecordField &f : records.detailQuery)
        rows.fields(detailCode, {f});
    return rows;
}

} // namespace korz
