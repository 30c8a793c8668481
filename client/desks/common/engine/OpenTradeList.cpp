/*
 * Keeps the open trades of a trade window as a plain vector and finds entries by quote ticket,
 * trade ticket or sequence number. Lookups by ticket trim and upper-case both sides, so " t0001"
 * matches "T0001"; sequence numbers are only trimmed. ResetFixTicketNo fills an entry's trade
 * ticket and sequence from a fixed-position text, which lets DialogOfAck and DialogOfDeal route
 * later replies to that entry's dialog. Release drops the entry once its dialog closes.
 */
#include "desks/common/engine/OpenTradeList.h"

#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <QByteArray>

namespace korz
{
namespace
{
std::string upper(const std::string &s)
{
    // Trims first, then upper-cases, so comparisons ignore surrounding blanks and case.
    return QByteArray::fromStdString(trimText(s)).toUpper().toStdString();
}

void unknownReply(const std::string &rec, const RecordField &f)
{
    appLog(big5("收到不存在的交易單號[") + midField(rec, f) + big5("]回覆"), 1);
}
} // namespace

OpenTrade *OpenTradeList::byQuoteTicket(const std::string &ticket)
{
    const std::string key = upper(ticket);
    for (OpenTrade &t : items_)
        if (upper(t.quoteTicket) == key)
            return &t;
    return nullptr;
}

bool OpenTradeList::ResetFixTicketNo(const std::string &text)
{
    // At most nine characters are rejected, though the sequence is read from the five characters
    // starting at offset 11.
    if (text.size() <= 9) {
        appLog(big5("交：重設 FIX 號碼錯誤[") + text + "]", 1);
        return false;
    }
    OpenTrade *t = byQuoteTicket(midText(text, 1, 5));
    if (!t) {
        appLog(big5("交：重設 FIX TicketNo 但找不到原報價單號[") + text + "]", 1);
        return false;
    }
    t->tradeTicket = midText(text, 6, 5);
    t->seqNo = midText(text, 11, 5);
    return true;
}

bool OpenTradeList::Release(const std::string &text, bool logMissing)
{
    // Only the first entry with a matching quote ticket is erased; returning straight after the
    // erase keeps the loop off the invalidated iterator.
    const std::string key = upper(midText(text, 8, 5));
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (upper(it->quoteTicket) == key) {
            items_.erase(it);
            return true;
        }
    if (logMissing)
        appLog(big5("交易確認視窗找不到"), 0);
    return false;
}

WindowHandle OpenTradeList::DialogOfAck(const std::string &rec, const RecordField &seqField) const
{
    const std::string seq = trimText(midField(rec, seqField));
    for (const OpenTrade &t : items_)
        if (!seq.empty() && trimText(t.seqNo) == seq)
            return t.dialog;
    // An unmatched reply is logged and answered with handle 0, which callers receive in place of a
    // dialog.
    unknownReply(rec, seqField);
    return 0;
}

WindowHandle OpenTradeList::DialogOfDeal(const std::string &rec, const RecordField &field) const
{
    const std::string ticket = upper(midField(rec, field));
    for (const OpenTrade &t : items_)
        if (!ticket.empty() && upper(t.tradeTicket) == ticket)
            return t.dialog;
    unknownReply(rec, field);
    return 0;
}

void OpenTradeList::LogOpenTrades() const
{
    // One warning line at level 1, then one line at level 0 per open trade with its contract,
    // quote ticket and rate.
    appLog(big5("尚有交易確認視窗未關閉"), 1);
    for (const OpenTrade &t : items_)
        appLog(big5("交易確認視窗 債券代號=") + t.contract + big5(" 報價單號=") + t.quoteTicket +
                   big5(" 利率=") + t.rate,
               0);
}

} // namespace korz
