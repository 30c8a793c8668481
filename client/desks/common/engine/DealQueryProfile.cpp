#include "desks/common/engine/DealQueryProfile.h"

namespace korz
{
namespace
{
// A field of the deal line where it lies in the own deal record.
RecordField inRecord(const RecordField &f)
{
    return {f.name, f.pos + kHeaderLength, f.width};
}
} // namespace

LayoutRows DealQueryProfile::layoutRows() const
{
    LayoutRows rows;
    rows.fields(queryCode, {records.queryFirm, records.queryUser})
        .fields(replyCode, {records.fileCode})
        .fields("0594", {records.fileCode})
        .fields(ownDealCode,
                {inRecord(brokerField), inRecord(dealNumber), inRecord(records.dealTrader)});
    for (const DealLineField &f : fields)
        rows.fields(ownDealCode, {inRecord(f.field)});
    return rows;
}

} // namespace korz
