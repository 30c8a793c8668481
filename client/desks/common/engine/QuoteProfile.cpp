#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

const QuoteRecordFields kRateIndexQuoteFields = {
    // new quote, 58 + 4n bytes
    {"ResendFlag", 23, 1},
    {"SeqNo", 24, 5},
    {"QuoteID", 29, 5},
    {"Quantity", 39, 3},
    {"Rate", 42, 8},
    {"Anonymous", 50, 1},
    {"QuoteRange", 51, 3},
    {"NoContraBrokers", 56, 3},
    58,
    // modify, 48 bytes
    {"ResendFlag", 23, 1},
    {"SeqNo", 24, 5},
    {"QuoteID", 29, 5},
    {"QuantityChange", 34, 3},
    {"Rate", 37, 8},
    {"Anonymous", 45, 1},
    {"QuoteRange", 46, 3},
    48,
    // delete, 33 bytes
    {"ResendFlag", 23, 1},
    {"SeqNo", 24, 5},
    {"QuoteID", 29, 5},
    33,
    // reply
    {"QuoteReference", 23, 5},
    {"Quantity", 28, 3},
    // deal notice: the window shows the notice's own time
    HeaderField::MsgTime,
    {"QuoteID", 33, 5},
    {"ContraBroker", 38, 4},
    {"Quantity", 42, 3},
    {"Rate", 45, 8},
    // 0590
    {"ProductDigit", 23, 1},
    // a counterparty code of a new quote
    {"ContraBroker", 1, 4},
};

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

int QuoteProfile::groupOf(int column) const
{
    for (size_t g = 0; g < groups.size(); ++g)
        if (column >= groups[g].first && column <= groups[g].last)
            return int(g);
    return -1;
}

unsigned QuoteProfile::focusColour(int column) const
{
    if (!isSideColumn(column))
        return keyFocusColour;
    const int g = groupOf(column);
    return g >= 0 ? groups[size_t(g)].focusColour : sideFocusColour;
}

} // namespace korz
