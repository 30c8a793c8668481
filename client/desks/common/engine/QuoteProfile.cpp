#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

int QuoteProfile::partyColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Party)
            return c;
    return -1;
}

std::vector<int> QuoteProfile::keyColumns() const
{
    std::vector<int> keys;
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Key)
            keys.push_back(c);
    keys.push_back(partyColumn());
    return keys;
}

bool QuoteProfile::isSideColumn(int column) const
{
    return column >= 0 && column < columnCount() && columns[size_t(column)].side >= 0;
}

int QuoteProfile::sideOf(int column) const
{
    return column >= 0 && column < columnCount() ? columns[size_t(column)].side : -1;
}

LayoutRows QuoteProfile::layoutRows() const
{
    const QuoteRecordFields &f = fields;
    LayoutRows rows;
    rows.fields(newCode,
                {f.flag, f.seq, f.ticket, f.quantity, f.rate, f.anonymity, f.range, f.count})
        .items(newCode, {f.party})
        .length(newCode, f.newQuoteLength)
        .fields(modifyCode, {f.modFlag, f.modSeq, f.modTicket, f.modChange, f.modRate,
                             f.modAnonymity, f.modRange})
        .length(modifyCode, f.modifyLength)
        .fields(deleteCode, {f.delFlag, f.delSeq, f.delTicket})
        .length(deleteCode, f.deleteLength)
        .fields(replyCode, {f.replyRef, f.replyQuantity})
        .fields(dealCode, {f.dealTime, f.dealTicket, f.dealParty, f.dealQuantity, f.dealRate})
        .fields("0590", {f.noticeDigit});
    return rows;
}

QuoteRole QuoteProfile::roleOf(int column) const
{
    return columns[size_t(column)].role;
}

} // namespace korz
