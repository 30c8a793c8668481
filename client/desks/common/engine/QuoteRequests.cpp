/*
 * Builds and sends this quote window's new, modify, delete and delete-all records, then matches
 * each reply, deal report and 0590 notice back to the quote it concerns. Every record sent is
 * filed in seqTickets_ under its sequence number, and pending_ names the one request whose reply
 * is awaited. While it waits, replyWait_ runs the timeout and waiting_ flashes the caption. A
 * reply ends the wait only when its sequence matches pending_, so a late reply updates its own
 * quote and leaves a newer wait running. Replies with error 48 ask the user, and on yes resend the
 * stored body under a fresh sequence number, which starts a new wait.
 */
#include "desks/common/engine/QuoteRequests.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{
// Set as the hint on a side's rate and quantity cells when replyTimeout gives up on its request.
const char *const kNoAnswerHint = "伺服器遲未回應, 請重新查詢";
// A sent request is kept from its time on (FunCode and FormID are the window's).
constexpr int kSentBodyFrom = HeaderField::MsgTime.pos;

// Trims, then parses an integer, returning fallback when the text is empty or not a number; for
// example " 12 " gives 12 and "" gives fallback.
long long numberOr(const std::string &text, long long fallback)
{
    long long v = 0;
    return parseIntText(trimText(text), v) ? v : fallback;
}

// Zero-pads to five digits, so 42 becomes "00042"; handleReply uses this to turn a numeric reply
// reference into a seqTickets_ key.
std::string fiveDigits(long long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05lld", n);
    return buf;
}

} // namespace

// The reply wait calls replyTimeout when it expires. The flash timer starts off and only runs
// between startWait and stopFlashing or endWait; each 300-interval tick flips inverted_ and passes
// it to the flash hook when one is set.
QuoteRequests::QuoteRequests(QuoteWindowEngine &engine) : e_(engine)
{
    replyWait_.setOnExpired([this] { replyTimeout(); });
    waiting_.setEnabled(false);
    waiting_.setInterval(300);
    waiting_.setOnTimer([this] {
        inverted_ = !inverted_;
        if (e_.hooks().flash)
            e_.hooks().flash(inverted_);
    });
}

// Looks the quote number up in the model's ticket index; row and side are written only on success
// and are left untouched when the quote is not in the grid.
bool QuoteRequests::place(const std::string &ticket, int &row, int &side) const
{
    TicketPlace at;
    if (!e_.model().findTicket(ticket, at))
        return false;
    row = at.row;
    side = at.side;
    return true;
}

// Any text containing 'Q' is treated as a quote number already and returned as is; anything else
// is read as a sequence number and resolved through seqTickets_, giving "" when it was never sent.
std::string QuoteRequests::FindTicket(const std::string &seqOrTicket) const
{
    if (seqOrTicket.find('Q') != std::string::npos)
        return seqOrTicket;
    const auto it = seqTickets_.find(seqOrTicket);
    return it == seqTickets_.end() ? std::string() : it->second.ticket;
}

// Used for replies that are not the awaited one: input comes back only when no other request is
// waiting, so a late reply cannot unlock the grid during another wait.
void QuoteRequests::inputOn()
{
    if (!pending())
        e_.SetInputEnabled(true);
}

// On any failure before the record leaves, giveUp ends the edit, restores the side's cells and
// turns input back on. A side that already holds a quote number sends a modify record; otherwise
// it sends a new one.
bool QuoteRequests::sendQuote(int row, int side)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    const QuoteRecordFields &f = p.fields;
    const QuoteSide &s = p.sides[size_t(side)];
    QuoteSideState &st = m.side(row, side);
    TTradeObj *product = p.product();
    const bool modify = !st.ticket.empty();
    auto giveUp = [&] {
        e_.EndModification();
        e_.RestoreSide(row, side);
        e_.SetInputEnabled(true);
        return false;
    };
    // Both a product and user data are needed: the product supplies the new quote number and the
    // quote range, and the user data supplies the sequence number.
    if (!product || !UserData)
        return giveUp();
    const std::string seq = UserData->NextSeqNo();
    if (seq.empty())
        return giveUp();
    std::string indexCode;
    // Only new quotes on a profile that uses a rate index carry an index code; either refused code
    // value is logged with the index name and nothing is sent.
    if (!modify && p.usesRateIndex()) {
        indexCode = e_.rateIndexCode();
        if (indexCode == "-999" || indexCode == "-9999") {
            appLog(big5(p.texts.buildIndexMissing.get()) + e_.indexName() +
                       big5(p.texts.buildIndexMissingTail.get()),
                   1);
            return giveUp();
        }
    }
    const std::string ticket = modify ? st.ticket : product->NewQuoteNo();
    if (ticket.empty())
        return giveUp();
    // An empty or unreadable quantity counts as 1 and an unreadable rate stays 0. The anonymity
    // flag is 'N' only when the side shows 'N'; any other value sends 'Y'.
    const long long qty = numberOr(m.text(s.quantityColumn, row), 1);
    double rate = 0;
    parseDecimalText(m.text(s.rateColumn, row), rate);
    const std::string anonymity(1, st.shown == 'N' ? 'N' : 'Y');

    const std::string code = modify ? p.modifyCode : p.newCode;
    RecordWriter w(modify ? p.fields.modifyLength : p.fields.newQuoteLength);
    RecordField rangeField{};
    // A modify record is written field by field here, while a new quote is assembled by
    // BuildNewQuote from the values gathered in q.
    if (modify) {
        w.text(HeaderField::FunCode, code);
        w.text(HeaderField::FormID, e_.frame().FormID());
        w.text(HeaderField::MsgTime, midText(e_.frame().Header(code), HeaderField::MsgTime.pos,
                                             HeaderField::MsgTime.width));
        w.text(HeaderField::ErrorCode, "0000");
        w.text(f.modFlag, "N");
        w.text(f.modSeq, seq);
        // Pads to five characters and keeps characters 2 to 5 after a leading 'Q', so "Q12"
        // becomes "Q12  " and "X1234" becomes "Q1234".
        std::string t = ticket;
        t.resize(5, ' ');
        w.text(f.modTicket, "Q" + t.substr(1, 4));
        // Sends the change rather than the new total: with 5 in the cell and 3 saved it sends +2,
        // and with nothing saved the whole quantity.
        w.signedDigits(f.modChange, qty - numberOr(st.savedQty, 0));
        w.rate(f.modRate, rate);
        w.text(f.modAnonymity, anonymity);
        w.digits(f.modRange, product->QuoteRange);
        rangeField = f.modRange;
    } else {
        NewQuoteValues q;
        q.key = e_.frame().Key();
        q.time =
            midText(e_.frame().Header(code), HeaderField::MsgTime.pos, HeaderField::MsgTime.width);
        q.sequence = seq;
        q.ticket = ticket;
        q.rowKeys = m.keysOf(row);
        q.side = side;
        q.quantity = qty;
        q.rate = rate;
        q.anonymity = anonymity[0];
        q.range = product->QuoteRange;
        q.rateIndex = indexCode;
        q.members = m.row(row).members;
        BuildNewQuote(p, q, w);
        rangeField = f.range;
    }
    // The writer refuses a value that does not fit its field. The box is modal, so the engine's
    // life token is checked afterwards, and nothing of the engine is touched if it expired while
    // the box was open.
    if (!w.ok()) {
        appLog(big5("報價資料不符欄位，不予送出[") + w.refused() + "] " + code, 1);
        const std::weak_ptr<int> life = e_.life();
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("報價資料不符欄位，不予送出：") +
                       QString::fromStdString(w.refused()),
                   mbOK);
        if (life.expired())
            return false;
        return giveUp();
    }
    // What a resend compares: the record from its time on, range zeroed.
    std::string body = w.record().substr(size_t(kSentBodyFrom - 1));
    const size_t rangeAt = size_t(rangeField.pos - kSentBodyFrom);
    body.replace(rangeAt, size_t(rangeField.width), std::string(size_t(rangeField.width), '0'));
    // A new quote is indexed before sending so that its reply can place it; a modify sets
    // modifyInFlight_, which handleDeal reads to reset dealtSinceEdit_. Both are undone if the
    // send fails.
    if (!modify)
        m.indexTicket(ticket, row, side);
    else
        modifyInFlight_ = true;
    if (!send(w.record(), seq, Sent{ticket, modify ? Kind::Modify : Kind::New, body})) {
        if (!modify)
            m.unindexTicket(ticket);
        modifyInFlight_ = false;
        return giveUp();
    }
    return true;
}

// Deletes the quote held by the side. The side's ticket passes through FindTicket, and the quote
// must still be in the ticket index; otherwise input comes back and nothing is sent.
bool QuoteRequests::sendDelete(int row, int side)
{
    const QuoteProfile &p = e_.profile();
    const std::string ticket = FindTicket(e_.model().side(row, side).ticket);
    int r = 0, s = 0;
    if (ticket.empty() || !place(ticket, r, s) || !UserData) {
        e_.SetInputEnabled(true);
        return false;
    }
    const std::string seq = UserData->NextSeqNo();
    if (seq.empty()) {
        e_.SetInputEnabled(true);
        return false;
    }
    // The header's MsgTime here is six characters taken from offset 12 of the frame's header for
    // the delete code. Delete records keep no body because they are never resent.
    RecordWriter w(p.fields.deleteLength);
    w.text(HeaderField::FunCode, p.deleteCode);
    w.text(HeaderField::FormID, e_.frame().FormID());
    w.text(HeaderField::MsgTime, e_.frame().Header(p.deleteCode).substr(12, 6));
    w.text(HeaderField::ErrorCode, "0000");
    w.text(p.fields.delFlag, "N");
    w.text(p.fields.delSeq, seq);
    w.text(p.fields.delTicket, ticket);
    if (!w.ok() || !send(w.record(), seq, Sent{ticket, Kind::Delete, std::string()})) {
        e_.SetInputEnabled(true);
        return false;
    }
    return true;
}

// Asks to delete all of the window's quotes with the fixed ticket text "Q0000". The Sent entry
// keeps the same text, so a reply by ticket can match it.
bool QuoteRequests::sendDeleteAll()
{
    const QuoteProfile &p = e_.profile();
    const std::string seq = UserData ? UserData->NextSeqNo() : std::string();
    if (seq.empty()) {
        e_.SetInputEnabled(true);
        return false;
    }
    RecordWriter w(p.fields.deleteLength);
    w.text(HeaderField::FunCode, p.deleteCode);
    w.text(HeaderField::FormID, e_.frame().FormID());
    w.text(HeaderField::MsgTime, e_.frame().Header(p.deleteCode).substr(12, 6));
    w.text(HeaderField::ErrorCode, "0000");
    w.text(p.fields.delFlag, "N");
    w.text(p.fields.delSeq, seq);
    w.text(p.fields.delTicket, "Q0000");
    if (!w.ok() || !send(w.record(), seq, Sent{"Q0000", Kind::DeleteAll, std::string()})) {
        e_.SetInputEnabled(true);
        return false;
    }
    return true;
}

// The record is filed under its sequence number and the wait starts only after the frame accepts
// it. A rejected record logs its header and leaves no trace in seqTickets_ or pending_.
bool QuoteRequests::send(const std::string &rec, const std::string &seq, const Sent &sent)
{
    if (!e_.frame().SendChildTCPData(rec)) {
        appLog(big5("報價未能送出[") + midText(rec, 1, kHeaderLength) + "]", 1);
        return false;
    }
    seqTickets_[seq] = sent;
    startWait(sent.kind, seq, sent.ticket);
    return true;
}

// Replaces whatever pending_ held, so only the latest sent request is awaited; earlier entries
// stay in seqTickets_ and are handled as late replies.
void QuoteRequests::startWait(Kind kind, const std::string &seq, const std::string &ticket)
{
    pending_ = Pending{kind, seq, ticket};
    replyWait_.start();
    inverted_ = false;
    waiting_.setEnabled(true);
}

// Leaves pending_ and replyWait_ alone. handleReply calls this before handling a matched reply, so
// pending() still holds while a 0048 question is open.
void QuoteRequests::stopFlashing()
{
    waiting_.setEnabled(false);
    // The caption keeps no inverted tick: a 0048 question may stand over it
    // until it is answered.
    if (!inverted_)
        return;
    inverted_ = false;
    if (e_.hooks().flash)
        e_.hooks().flash(false);
}

// Stops both timers, resets the flash to normal colours, forgets the pending request and clears
// the caption text, which also removes any failure text shown during the wait.
void QuoteRequests::endWait()
{
    replyWait_.stop();
    waiting_.setEnabled(false);
    inverted_ = false;
    if (e_.hooks().flash)
        e_.hooks().flash(false);
    pending_ = Pending();
    e_.setCaptionText(std::string());
}

// A delete-all timeout marks every indexed quote, while any other kind marks only its own quote;
// quotes no longer placed are skipped. Input comes back even though no reply arrived.
void QuoteRequests::replyTimeout()
{
    if (!pending())
        return;
    // The sides of the unanswered request keep their pending look and say
    // that the server did not answer, until a late reply or a new edit.
    QuoteGridModel &m = e_.model();
    std::vector<std::string> tickets;
    if (pending_.kind == Kind::DeleteAll)
        for (const auto &t : m.tickets())
            tickets.push_back(t.first);
    else
        tickets.push_back(pending_.ticket);
    for (const std::string &t : tickets) {
        int row = 0, side = 0;
        if (!place(t, row, side))
            continue;
        const QuoteSide &s = e_.profile().sides[size_t(side)];
        for (int c : {s.rateColumn, s.quantityColumn}) {
            m.cell(c, row).italic = true;
            m.cell(c, row).hint = big5(kNoAnswerHint);
        }
    }
    appLog(big5("報價回覆逾時，伺服器未回應[") + pending_.seq + "=" + pending_.ticket + "]", 1);
    endWait();
    e_.SetInputEnabled(true);
    e_.changed();
}

void QuoteRequests::badRecord(const std::string &rec, const char *what)
{
    appLog(big5(what) + "[" + rec + "]", 1);
}

// Records shorter than the header are logged and dropped. Only the 0590 code, the profile's reply
// code and its deal code are handled, and any other function code is ignored.
void QuoteRequests::ProcessQuoteReply(const std::string &rec)
{
    if (int(rec.size()) < kHeaderLength) {
        badRecord(rec, "報價視窗收到過短的記錄");
        return;
    }
    const QuoteProfile &p = e_.profile();
    const std::string code = midField(rec, HeaderField::FunCode);
    if (code == "0590")
        allQuotesNotice(rec);
    else if (code == p.replyCode)
        handleReply(rec);
    else if (code == p.dealCode)
        handleDeal(rec);
}

// Reads the notice's desk digit and acts only when it matches this desk: the open edit is
// cancelled, every quote is cleared, and any wait ends.
void QuoteRequests::allQuotesNotice(const std::string &rec)
{
    std::string digit;
    if (!RecordReader(rec).text(e_.profile().fields.noticeDigit, digit)) {
        badRecord(rec, "報價視窗收到過短的記錄");
        return;
    }
    if (digit[0] != e_.profile().desk.digit())
        return; // another desk's quotes
    e_.closeEditor();
    e_.entry().cancelEdit(e_.currentCol(), e_.currentRow());
    e_.ClearAllQuotes();
    if (pending())
        endWait();
    e_.SetInputEnabled(true);
}

// A reply is readable only when the reference and error code fields exist and the error code is
// numeric. A reference containing 'Q' is a quote number; any other reference must be numeric.
void QuoteRequests::handleReply(const std::string &rec)
{
    const QuoteRecordFields &f = e_.profile().fields;
    RecordReader r(rec);
    std::string refText, errorText;
    long long error = 0, ref = 0;
    const bool readable = r.text(f.replyRef, refText) &&
                          r.text(HeaderField::ErrorCode, errorText) &&
                          parseIntText(trimText(errorText), error);
    const bool byTicket = readable && refText.find('Q') != std::string::npos;
    if (!readable || (!byTicket && !parseIntText(trimText(refText), ref))) {
        // Nothing in it can be matched: the wait it may answer ends.
        badRecord(rec, "報價回覆格式錯誤");
        if (pending())
            endWait();
        e_.SetInputEnabled(true);
        return;
    }
    // For a numeric reference, 42 is looked up as "00042". A quote-number reference resolves only
    // to the pending request of that same quote; otherwise seq stays empty and the lookup below
    // has nothing to match.
    std::string seq = byTicket ? std::string() : fiveDigits(ref);
    if (byTicket) {
        // A quote number in place of a sequence number: the pending request
        // of that quote, when there is one.
        if (pending() && pending_.ticket == trimText(refText))
            seq = pending_.seq;
    }
    const auto it = seqTickets_.find(seq);
    // An unmatched reply ends the edit and turns input on only when nothing is waiting, so it
    // cannot disturb a live wait.
    if (it == seqTickets_.end()) {
        badRecord(rec, "報價回覆找不到對應的序號");
        if (!pending()) {
            e_.EndModification();
            e_.SetInputEnabled(true);
        }
        return;
    }
    const Sent sent = it->second;
    const bool isPending = pending() && pending_.seq == seq;
    // Only the timers stop here; pending_ stays set until after the handlers run, because
    // addModifyReply tells the awaited reply from a late one by pending().
    if (isPending) {
        replyWait_.stop();
        stopFlashing();
    }
    bool resent = false;
    const std::weak_ptr<int> life = e_.life();
    switch (sent.kind) {
    case Kind::DeleteAll:
        e_.ClearAllQuotes();
        break;
    case Kind::Delete:
        deleteReply(sent.ticket);
        break;
    case Kind::New:
    case Kind::Modify:
        resent = addModifyReply(rec, seq, sent, int(error), errorText, isPending);
        break;
    case Kind::None:
        break;
    }
    // A modal box inside a handler may have outlived the engine. The awaited reply ends the wait
    // unless it was resent, while a late reply only re-enables input when nothing else waits.
    if (life.expired())
        return;
    if (isPending && !resent) {
        endWait();
        e_.SetInputEnabled(true);
    } else if (!resent) {
        inputOn();
    }
    e_.changed();
}

// When the deleted quote is the one under edit it is marked fully dealt instead of being removed,
// and the edit's end decides what happens next; a quote no longer placed is ignored.
void QuoteRequests::deleteReply(const std::string &ticket)
{
    int row = 0, side = 0;
    if (!place(ticket, row, side))
        return;
    ModificationInfo &mod = e_.modification();
    if (mod.Ticket == ticket)
        mod.Dealt = kFullyDealt;
    else
        e_.RemoveQuote(ticket);
}

// The edit ends for the awaited reply, or for a late reply that concerns the quote being edited;
// any other late reply leaves the current edit open.
void QuoteRequests::endModificationOf(const std::string &ticket, bool isPending)
{
    if (isPending || e_.modification().Ticket == ticket)
        e_.EndModification();
}

bool QuoteRequests::addModifyReply(const std::string &rec, const std::string &, const Sent &sent,
                                   int error, const std::string &errorText, bool isPending)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    const bool modify = sent.kind == Kind::Modify;
    const std::string &ticket = sent.ticket;
    // A late modify reply clears modifyInFlight_ only when nothing else waits, because a newer
    // modify may still be in flight.
    if (modify && (isPending || !pending()))
        modifyInFlight_ = false;
    std::string failText;
    if (error != 0) {
        failText = big5(modify ? " 修改報價失敗,原因:" : " 新增報價失敗,原因:") +
                   (plixAP ? plixAP->GetErrMsg(p.replyCode, errorText) : p.replyCode + errorText);
        e_.setCaptionText(failText);
    }
    int row = 0, side = 0;
    if (!place(ticket, row, side)) {
        endModificationOf(ticket, isPending);
        return false;
    }
    const QuoteSide &s = p.sides[size_t(side)];
    QuoteSideState &st = m.side(row, side);
    st.status = errorText;
    std::string qtyText;
    RecordReader(rec).text(p.fields.replyQuantity, qtyText);
    const long long replyQty = numberOr(qtyText, 0);
    const std::weak_ptr<int> life = e_.life();

    // A 0048 reply is turned into a question only when it is the awaited reply or nothing else
    // waits. The rate is read back from the stored body, and std::min keeps substr from throwing
    // on a short body.
    if (error == 48 && !(pending() && !isPending)) {
        double rate = 0;
        const RecordField &rateField = modify ? p.fields.modRate : p.fields.rate;
        parseDecimalText(
            sent.body.substr(std::min(sent.body.size(), size_t(rateField.pos - kSentBodyFrom)),
                             size_t(rateField.width)),
            rate);
        QString text =
            QString::fromUtf8("%1確定以 %2 申報 ?")
                .arg(fromBig5(failText) + "\r",
                     QString::fromStdString(FormatFixed(rate, p.texts.confirmDecimals.get())));
        // questionTicket_ lets quoteRemoved and allQuotesCleared report, through questionGone_,
        // that the quote vanished while the modal box was open; in that case the edit ends and
        // nothing is resent.
        questionTicket_ = ticket;
        questionGone_ = false;
        const int answer =
            MessageBox(MsgKind::Warning, text, mbYes | mbNo, QString::fromUtf8("報價訊息"));
        if (life.expired())
            return true;
        questionTicket_.clear();
        if (questionGone_) {
            questionGone_ = false;
            e_.EndModification();
            return false;
        }
        if (answer == mrYes && place(ticket, row, side)) {
            // Writes the new sequence number over the body's sequence field and prefixes the code
            // and FormID. The range field stays zeroed as stored, and the new Sent keeps that body
            // for a further resend.
            const std::string newSeq = UserData ? UserData->NextSeqNo() : std::string();
            if (!newSeq.empty()) {
                const RecordField &seqField = modify ? p.fields.modSeq : p.fields.seq;
                std::string body = sent.body;
                body.replace(size_t(seqField.pos - kSentBodyFrom), size_t(seqField.width), newSeq);
                const std::string code = modify ? p.modifyCode : p.newCode;
                const std::string again = code + e_.frame().FormID() + body;
                if (!modify)
                    m.indexTicket(ticket, row, side);
                else
                    modifyInFlight_ = true;
                if (e_.frame().SendChildTCPData(again)) {
                    seqTickets_[newSeq] = Sent{ticket, sent.kind, body};
                    startWait(sent.kind, newSeq, ticket);
                    e_.setCaptionText(failText);
                    return true;
                }
                modifyInFlight_ = false;
            }
        }
    }
    // Failure: the rate goes back to the saved one. For a failed modify, the quantity becomes the
    // reply's quantity minus what was dealt during the edit; for example, 10 less 3 leaves 7. A
    // result below 1, or a quote marked fully dealt, is removed.
    if (error != 0) {
        m.cell(s.rateColumn, row).text = st.savedRate;
        if (modify) {
            const bool ours = e_.modification().Ticket == ticket;
            const long long left = replyQty - (ours ? dealtSinceEdit_ : 0);
            dealtSinceEdit_ = 0;
            if ((ours && e_.modification().Dealt == kFullyDealt) || left < 1) {
                e_.RemoveQuote(ticket);
            } else {
                m.cell(s.quantityColumn, row).text = std::to_string(left);
                st.savedQty = std::to_string(left);
            }
            endModificationOf(ticket, isPending);
        } else {
            // A failed new quote shows its saved quantity again, or 1 when none was saved, and its
            // ticket is unindexed below.
            m.cell(s.quantityColumn, row).text = st.savedQty.empty() ? "1" : st.savedQty;
        }
        if (place(ticket, row, side))
            m.side(row, side).shown = m.side(row, side).confirmed;
        m.plainLook(row, side);
        if (!modify)
            m.unindexTicket(ticket);
        e_.changed();
        // A failed 0048 reply reaches this point only after its question was declined or the
        // resend failed, so no second box is shown for it.
        if (error != 48) {
            MessageBox(MsgKind::Error, QString::fromUtf8("報價訊息,\r") + fromBig5(failText) + "!",
                       mbOK);
            if (life.expired())
                return true;
        }
        endModificationOf(ticket, isPending);
        return false;
    }
    // Success: a modify shows the quantity the reply confirms, and the quote is removed when that
    // is below 1 or it was fully dealt during the edit.
    if (modify) {
        if (e_.modification().Ticket == ticket && e_.modification().Dealt == kFullyDealt) {
            e_.RemoveQuote(ticket);
        } else if (replyQty < 1) {
            e_.RemoveQuote(ticket);
        } else {
            m.cell(s.quantityColumn, row).text = std::to_string(replyQty);
        }
    }
    endModificationOf(ticket, isPending);
    // The confirmed state becomes the new baseline: saved rate, saved quantity (kept when a modify
    // reply carries no quantity) and the shown anonymity flag. A later failure restores from
    // these.
    if (place(ticket, row, side)) {
        QuoteSideState &now = m.side(row, side);
        now.ticket = ticket;
        now.savedRate = m.text(s.rateColumn, row);
        if (replyQty > 0 || !modify)
            now.savedQty = std::to_string(replyQty);
        now.confirmed = now.shown;
        m.plainLook(row, side);
    }
    e_.changed();
    return false;
}

// The quote's side and the first key of its row are kept, so a deal report that arrives after the
// removal can still name them in dealNotice.
void QuoteRequests::quoteRemoved(const std::string &ticket)
{
    int row = 0, side = 0;
    if (place(ticket, row, side)) {
        removed_[ticket] = side;
        removedRows_[ticket] = e_.model().keysOf(row).front();
    }
    if (!questionTicket_.empty() && questionTicket_ == ticket)
        questionGone_ = true;
}

void QuoteRequests::allQuotesCleared()
{
    if (!questionTicket_.empty())
        questionGone_ = true;
}

// A deal report needs the rate field, ticket and error code. A non-numeric error code counts as 0
// unless the profile requires a number.
void QuoteRequests::handleDeal(const std::string &rec)
{
    const QuoteRecordFields &f = e_.profile().fields;
    RecordReader r(rec);
    std::string ticket, errorText;
    if (!r.has(f.dealRate) || !r.text(f.dealTicket, ticket) ||
        !r.text(HeaderField::ErrorCode, errorText)) {
        badRecord(rec, "報價視窗收到不完整的成交回報");
        return;
    }
    ticket = trimText(ticket);
    long long error = 0;
    if (!parseIntText(trimText(errorText), error)) {
        if (e_.profile().dealErrorMustBeNumber) {
            badRecord(rec, "成交回報的錯誤代碼不是數字");
            return;
        }
        error = 0;
    }
    // "0006" concerns no quote of the window.
    if (error == 6)
        return;
    int row = 0, side = 0;
    const bool known = place(ticket, row, side);
    // A ticket not in the grid gets only the notice, and only when the error text is exactly
    // "0000"; its quantity is not applied anywhere.
    if (!known) {
        if (errorText == "0000")
            dealNotice(rec, ticket);
        return;
    }
    ModificationInfo &mod = e_.modification();
    // Error 13 treats the quote as fully dealt: an edited quote is marked, and any other quote is
    // removed at once.
    if (error == 13) {
        if (mod.Ticket == ticket)
            mod.Dealt = kFullyDealt;
        else
            e_.RemoveQuote(ticket);
        inputOn();
        e_.changed();
        return;
    }
    if (error != 0)
        return;
    dealNotice(rec, ticket);
    std::string qtyText;
    r.text(f.dealQuantity, qtyText);
    // A missing quantity counts as 1. For a quote not under edit, the saved quantity drops by the
    // dealt amount; for example, 5 less 2 leaves 3, and 2 less 2 removes the quote after closing
    // any open editor.
    const long long dealt = numberOr(qtyText, 1);
    QuoteGridModel &m = e_.model();
    if (mod.Ticket != ticket) {
        QuoteSideState &st = m.side(row, side);
        const long long left = numberOr(st.savedQty, 0) - dealt;
        if (left > 0) {
            st.savedQty = std::to_string(left);
            m.cell(e_.profile().sides[size_t(side)].quantityColumn, row).text = st.savedQty;
        } else {
            if (e_.editorOpen()) {
                e_.closeEditor();
                e_.entry().cancelEdit(e_.currentCol(), e_.currentRow());
            }
            e_.RemoveQuote(ticket);
        }
    } else {
        // Under edit, deals are only counted: dealtSinceEdit_ is reset to 0 while a modify is in
        // flight, and mod.Dealt grows unless it already reads fully dealt. The modify reply uses
        // these counts.
        dealtSinceEdit_ = modifyInFlight_ ? 0 : dealtSinceEdit_ + int(dealt);
        if (mod.Dealt != kFullyDealt)
            mod.Dealt += int(dealt);
    }
    e_.changed();
}

// Builds the text sent to the main window: the first six time characters split as HH, MM and SS,
// so "093015" gives 09：30：15, then the side's deal text, the contract, the rate to four decimals
// and the counterparty. An unknown side leaves the side text out.
void QuoteRequests::dealNotice(const std::string &rec, const std::string &ticket)
{
    const QuoteProfile &p = e_.profile();
    RecordReader r(rec);
    std::string time, party, rateText;
    r.text(p.fields.dealTime, time);
    r.text(p.fields.dealParty, party);
    r.text(p.fields.dealRate, rateText);
    int row = 0, side = -1;
    std::string contract;
    if (place(ticket, row, side)) {
        contract = e_.model().keysOf(row).front();
    } else if (removed_.count(ticket)) {
        side = removed_.at(ticket);
        contract = removedRows_[ticket];
    }
    double rate = 0;
    parseDecimalText(rateText, rate);
    const std::string colon = big5("：");
    std::string text = time.substr(0, 2) + colon + time.substr(2, 2) + colon + time.substr(4, 2) +
                       " " + (side >= 0 ? big5(p.sides[size_t(side)].dealText) : std::string()) +
                       " " + contract + " " + FormatFixed(rate, 4) + " " + party;
    e_.frame().NotifyMain(cmDealNotice, text);
}

} // namespace korz
