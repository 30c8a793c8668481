/*
 * Sends real trade requests against a local quote book, one per timer tick or on a manual shot,
 * each taking the book's first entry off it. Button2Click asks the server for the whole book: the
 * reply names a file, which is downloaded and loaded into the book, while book-change records pass
 * through held_, which FileAsked and FileDone bracket. ProcessTcpData routes incoming records by
 * their header's function code and counts acknowledgements and deals. Hooks tell the window of
 * changes and memo lines, and AutoTradeProfile derives every record code and field position from
 * the desk's layout.
 */
#include "desks/common/engine/AutoTradeEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/RecordLayout.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/PaceInterval.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korz
{
// book_ takes its ticket and rate positions from the moved-in profile_; the timer starts off, and
// ticks and commands call back into this engine.
AutoTradeEngine::AutoTradeEngine(DeskFrame &frame, AutoTradeProfile profile, Hooks hooks)
    : frame_(frame), profile_(std::move(profile)), hooks_(std::move(hooks)),
      book_(profile_.fields.entryTicket, profile_.fields.entryRate)
{
    timer_.setEnabled(false);
    timer_.setOnTimer([this] { Timer1Timer(); });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

void AutoTradeEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void AutoTradeEngine::memo(const std::string &line)
{
    if (hooks_.memo)
        hooks_.memo(line);
}

bool AutoTradeEngine::IntervalOf(const std::string &text, int &ms, double unreadable)
{
    return PaceIntervalOf(text, ms, unreadable);
}

// Toggles the run. A running timer is stopped and stopped_ set. Otherwise an unreadable interval
// or a No answer returns with nothing changed and no hook called.
void AutoTradeEngine::Button1Click(const std::string &intervalText)
{
    if (timer_.Enabled()) {
        timer_.setEnabled(false);
        stopped_ = true;
        changed();
        return;
    }
    int ms = 0;
    if (!IntervalOf(intervalText, ms, profile_.unreadableInterval))
        return;
    if (MessageBox(
            MsgKind::Confirmation,
            QString::fromUtf8("自動交易將每 %1 毫秒送出一筆真實的交易委託，確定開始？").arg(ms),
            mbYes | mbNo) != mrYes)
        return;
    // Counters restart only on a new start, so a stopped run's counts stay shown until then.
    counters_ = Counters();
    timer_.setInterval(ms);
    memo("Start " + std::to_string(ms));
    timer_.setEnabled(true);
    changed();
}

void AutoTradeEngine::Button2Click()
{
    // Every quote of the book: a mask of question marks.
    const RecordField &mask = profile_.fields.queryMask;
    RecordWriter w(layout::length(profile_.queryCode));
    w.text({"header", 1, kHeaderLength}, frame_.Header(profile_.queryCode));
    w.text(mask, std::string(size_t(mask.width), '?'));
    held_.FileAsked();
    frame_.SendChildTCPData(w.record());
}

void AutoTradeEngine::Button3Click()
{
    // An empty book returns before any box is shown.
    if (book_.Count() == 0)
        return;
    if (MessageBox(MsgKind::Confirmation,
                   QString::fromUtf8("確定對第一筆報價送出一筆真實的交易委託？"),
                   mbYes | mbNo) != mrYes)
        return;
    shoot();
}

void AutoTradeEngine::Timer1Timer()
{
    // Ticks on an empty book send nothing, but the timer keeps running.
    if (book_.Count() > 0)
        shoot();
}

// Callers check that the book is not empty. Without a logged-in user or a product nothing is sent
// and the entry stays.
void AutoTradeEngine::shoot()
{
    TTradeObj *product = profile_.product();
    if (!UserData || !product) {
        appLog(big5("自動交易：尚未登入，不送出"), 1);
        return;
    }
    // Numbers are drawn only for a request that can go out.
    const std::string first = book_.Entries().front();
    // A negative quote number (the -1 fallback) drops the entry, so a bad first entry cannot block
    // every later tick.
    if (book_.QuoteNo(first, -1) < 0) {
        book_.TakeFirst();
        appLog(big5("自動交易：報價序號錯誤 [") + first + "]", 1);
        changed();
        return;
    }
    const std::string seq = UserData->NextSeqNo();
    const std::string ticket = product->NewTicketNo();
    // The entry is still at the front here, so the next tick tries it again.
    if (seq.size() != 5 || ticket.size() != 5)
        return; // the counters ran out: their own box said so
    // The entry's quote ticket and rate, and "001".
    const std::string taken = book_.TakeFirst();
    const AutoTradeProfile::Fields &f = profile_.fields;
    RecordWriter w(f.tradeLength);
    w.text({"header", 1, kHeaderLength}, frame_.Header(profile_.tradeCode));
    w.text(f.tradeFlag, "N");
    w.text(f.tradeSeq, seq);
    w.text(f.tradeTicket, ticket);
    // The entry is quote, rate, then quantity: with widths 6 and 7, quote is characters 1–6, rate
    // 7–13, and quantity runs from 14 to the end.
    w.text(f.tradeQuote, midText(taken, 1, f.tradeQuote.width));
    w.text(f.tradeRate, midText(taken, f.tradeQuote.width + 1, f.tradeRate.width));
    w.text(f.tradeQuantity, tailText(taken, f.tradeQuote.width + f.tradeRate.width + 1));
    // The entry has already left the book and is not put back; sent is not counted.
    if (!w.ok()) {
        appLog(big5("自動交易：交易單欄位不符[") + w.refused() + "]", 1);
        changed();
        return;
    }
    if (profile_.ticketLog.trade)
        memo("Trade QuoteNo=" + (profile_.ticketLog.asNumber
                                     ? std::to_string(book_.QuoteNo(taken, 0))
                                     : midText(taken, 1, f.tradeQuote.width)));
    frame_.SendChildTCPData(w.record());
    ++counters_.sent;
    changed();
}

void AutoTradeEngine::ProcessTcpData(const std::string &rec)
{
    // Too short for a header: logged and dropped. Function codes other than the four below are
    // ignored.
    if (rec.size() < size_t(kHeaderLength)) {
        appLog(big5("自動交易記錄過短: [") + rec + "]", 1);
        return;
    }
    const std::string fun = midField(rec, HeaderField::FunCode);
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (fun == profile_.fileReplyCode) {
        if (int(rec.size()) < profile_.fields.fileCode.end()) {
            appLog(big5("自動交易記錄過短: [") + rec + "]", 1);
            held_.FileDone(); // no file will come
            return;
        }
        const std::string code = midField(rec, profile_.fields.fileCode);
        if (!SafeFileCode(code)) {
            // The code would name the local file: nothing is downloaded.
            appLog(big5("自動交易：檔案代號不正確 [") + rec + "]", 1);
            held_.FileDone();
            return;
        }
        // Remembered so that FileDone acts only on this transfer; if the request fails, held_ is
        // released at once.
        fileCode_ = code;
        const std::string dir = plixAP ? plixAP->GetDownLoadDir() : std::string();
        if (!RequestDownload(frame_.FormID(), fileCode_, dir + fileCode_, " "))
            held_.FileDone();
    } else if (fun == profile_.bookCode) {
        held_.Receive(rec);
    } else if (fun == profile_.ackCode || fun == profile_.dealCode) {
        const bool ack = fun == profile_.ackCode;
        // "0000" counts as success; any other code counts a refusal or failure and memos the error
        // text, or the raw function and error codes without plixAP.
        if (error == "0000") {
            ++(ack ? counters_.answered : counters_.deals);
        } else {
            ++(ack ? counters_.refused : counters_.dealFailures);
            memo(plixAP ? plixAP->GetErrMsg(fun, error) : fun + error);
        }
        changed();
    }
}

void AutoTradeEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    // A notice for another file, or one before any reply, releases nothing.
    if (fileCode_.empty() || done.FileCode != fileCode_)
        return;
    // A failed transfer leaves whatever file lies there: it is not read.
    if (done.Ok())
        LoadQuoteFile((plixAP ? plixAP->GetDownLoadDir() : std::string()) + fileCode_);
    // The quote-book changes that came while it was on its way, after it.
    held_.FileDone();
}

void AutoTradeEngine::LoadQuoteFile(const std::string &path)
{
    std::vector<std::string> lines;
    // A missing or unreadable file returns without a memo or hook call.
    if (!fileExists(path) || !readTextLines(path, lines))
        return;
    std::vector<std::string> entries;
    // Each line gives up to two entries, its buy and sell quotes; blank ones are skipped.
    for (const std::string &line : lines)
        for (const RecordField &side : {profile_.fields.fileBuy, profile_.fields.fileSell}) {
            const std::string e = midField(line, side);
            if (!isBlankText(e))
                entries.push_back(e);
        }
    // Entries are sorted as text, so the first shot takes the lowest. A file with no entries keeps
    // the old book but still memos its count.
    if (!entries.empty()) {
        std::sort(entries.begin(), entries.end());
        book_.Assign(entries);
    }
    memo(big5("報價筆數=") + std::to_string(book_.Count()));
    changed();
}

void AutoTradeEngine::ProcessQuoteBookChange(const std::string &rec)
{
    const AutoTradeProfile::Fields &f = profile_.fields;
    const std::string countText = midField(rec, f.bookCount);
    // The count is one digit; anything else, an empty field included, means no entries.
    const int count = countText.size() == 1 && countText[0] >= '0' && countText[0] <= '9'
                          ? countText[0] - '0'
                          : 0;
    for (int i = 0; i < count; ++i) {
        // Entries follow the count back to back: with the count ending at 40 and width 20, entry 2
        // starts at 81 and needs a record of at least 100 characters.
        const int at = f.bookCount.end() + 1 + f.entryWidth * i;
        if (int(rec.size()) < at + f.entryWidth - 1) {
            appLog(big5("自動交易記錄過短: [") + rec + "]", 1);
            // Entries before the short one are kept.
            break;
        }
        const std::string e = midText(rec, at, f.entryWidth);
        if (isBlankText(e))
            continue;
        const AutoTradeProfile::TicketLog &log = profile_.ticketLog;
        const std::string ticket =
            log.asNumber ? std::to_string(book_.QuoteNo(e, 0)) : midField(e, f.entryTicket);
        // With everyEntry each nonblank entry is logged before adding; otherwise only when
        // book_.Add returns true.
        if (log.added && log.everyEntry)
            memo("Add QuoteNo=" + ticket);
        if (book_.Add(e) && log.added && !log.everyEntry)
            memo("Add QuoteNo=" + ticket);
    }
    changed();
}

namespace
{
AutoTradeProfile::Fields autoTradeFields(const AutoTradeProfile &p)
{
    using layout::field;
    // The quote-file line fields come from the desk's market file 2; the rest come from the
    // layouts of the record codes.
    const std::string file = p.desk.marketFile(2);
    AutoTradeProfile::Fields f;
    f.queryMask = field(p.queryCode, "QueryMask");
    f.fileCode = field(p.fileReplyCode, "FileCode");
    f.bookCount = field(p.bookCode, "GroupCount");
    f.entryTicket = layout::itemField(p.bookCode, "QuoteID");
    f.entryRate = layout::itemField(p.bookCode, "Rate");
    f.entryWidth = layout::itemLength(p.bookCode);
    f.tradeFlag = field(p.tradeCode, "ResendFlag");
    f.tradeSeq = field(p.tradeCode, "SeqNo");
    f.tradeTicket = field(p.tradeCode, "TradeTicket");
    f.tradeQuote = field(p.tradeCode, "QuoteID");
    f.tradeRate = field(p.tradeCode, "Rate");
    f.tradeQuantity = field(p.tradeCode, "Quantity");
    f.tradeLength = layout::length(p.tradeCode);
    f.fileBuy = layout::lineField(file, "BuyQuote");
    f.fileSell = layout::lineField(file, "SellQuote");
    return f;
}
} // namespace

// fields is computed from *this and reads desk and the record codes, so those members must be
// declared before fields.
AutoTradeProfile::AutoTradeProfile(int digit)
    : desk(digit), queryCode(desk.marketCode(1)), fileReplyCode(desk.marketCode(2)),
      bookCode(desk.marketCode(3)), tradeCode(desk.code("201")), ackCode(desk.code("202")),
      dealCode(desk.code("220")), fields(autoTradeFields(*this))
{
}

void AutoTradeProfile::check() const
{
    // requireGiven gets the class name and the settings each desk must set.
    requireGiven("AutoTradeProfile", tag, caption, unreadableInterval, ticketLog.everyEntry,
                 ticketLog.asNumber, ticketLog.trade);
}

LayoutRows AutoTradeProfile::layoutRows() const
{
    // Ack and deal records are not listed: only their header is read.
    const Fields &f = fields;
    LayoutRows rows;
    rows.fields(queryCode, {f.queryMask})
        .length(queryCode, layout::length(queryCode))
        .fields(fileReplyCode, {f.fileCode})
        .fields(bookCode, {f.bookCount})
        .items(bookCode, {f.entryTicket, f.entryRate})
        .fields(tradeCode, {f.tradeFlag, f.tradeSeq, f.tradeTicket, f.tradeQuote, f.tradeRate,
                            f.tradeQuantity})
        .length(tradeCode, f.tradeLength);
    return rows;
}

} // namespace korz
