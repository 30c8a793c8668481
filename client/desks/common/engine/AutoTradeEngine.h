#pragma once
// The automatic trade windows without their widgets: a book of the market's
// quote entries (TQBook) filled from the all-quotes file and the quote-book
// changes (those that arrive while the file is on its way go in after it),
// and a timer that sends a trade request of one unit on the first entry at
// each tick, counting the requests, their answers and the deal notices. It
// reaches only through the hidden test menu and sends real orders, so a start
// and a shot by hand ask first; an interval that is not a positive whole
// number of milliseconds starts nothing. Memo lines are Big5.
#include "core/objects/HeldBroadcasts.h"
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/engine/TQBook.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include "platform/Timer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;
class TTradeObj;

struct AutoTradeProfile {
    // The codes and record fields are those of the desk's digit: the
    // all-quotes query, its reply and the quote-book change of its book
    // records (0511-0513 for the FRA desk), its trade request, answer and
    // deal notice (1201, 1202, 1220).
    explicit AutoTradeProfile(int digit);

    const DeskDigit desk;
    Required<int> tag{"tag"};
    Required<std::string> caption{"caption"}; // UTF-8
    // The seconds an interval text that is no number counts as (FRA: 1; a
    // desk whose 0 starts nothing refuses it).
    Required<double> unreadableInterval{"unreadableInterval"};
    const std::string queryCode; // the all-quotes query, body "??????"
    const std::string fileReplyCode, bookCode;
    const std::string tradeCode, ackCode, dealCode;
    // The product object (FraObj, IrsObj ...); null before a login.
    TTradeObj *product() const { return desk.product(); }
    // The memo lines a desk writes of quote tickets: "Add QuoteNo=" for the
    // entries a change appends (FRA: the ticket as it stands) or for every
    // entry it brings, appended or not, with the ticket as a number (IRS);
    // and "Trade QuoteNo=" before each request it sends, its ticket in the
    // same form.
    struct TicketLog {
        bool added = true;
        Required<bool> everyEntry{"ticketLog.everyEntry"};
        Required<bool> asNumber{"ticketLog.asNumber"};
        Required<bool> trade{"ticketLog.trade"};
    } ticketLog;
    // Where its records hold their fields: the all-quotes reply's file code,
    // the change's entry count (its entries follow it) and the fields of one
    // entry, and the trade request it sends; the buy and the sell entry of a
    // line of the all-quotes file.
    struct Fields {
        RecordField queryMask, fileCode, bookCount, entryTicket, entryRate;
        int entryWidth;
        RecordField tradeFlag, tradeSeq, tradeTicket, tradeQuote, tradeRate, tradeQuantity;
        int tradeLength;
        RecordField fileBuy, fileSell;
    };
    const Fields fields;

    // std::logic_error naming the first value the desk did not give.
    void check() const;
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
};

class AutoTradeEngine
{
  public:
    struct Counters {
        std::int32_t sent = 0, answered = 0, refused = 0, deals = 0, dealFailures = 0;
    };
    struct Hooks {
        std::function<void()> changed;
        std::function<void(const std::string &)> memo;
    };

    AutoTradeEngine(DeskFrame &frame, AutoTradeProfile profile, Hooks hooks);

    const AutoTradeProfile &profile() const { return profile_; }
    TQBook &book() { return book_; }
    const Counters &counters() const { return counters_; }
    const std::string &fileCode() const { return fileCode_; }
    bool running() const { return timer_.Enabled(); }
    // "啟動" until the first stop, "開始" after it, "停止" while it runs.
    const char *startCaption() const { return running() ? "停止" : stopped_ ? "開始" : "啟動"; }
    Timer &timer() { return timer_; }

    // Creation: the book is empty, the timer off, and the all-quotes query goes out.
    void FormCreate() { Button2Click(); }
    void FormClose() { timer_.setEnabled(false); }

    // "啟動" / "停止" with the interval text in seconds.
    void Button1Click(const std::string &intervalText);
    // "Ask": the all-quotes query.
    void Button2Click();
    // "Shot" by hand: asks, then one request.
    void Button3Click();
    void Timer1Timer();

    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    void LoadQuoteFile(const std::string &path);
    void ProcessQuoteBookChange(const std::string &rec);
    // The interval in ms of a text of seconds (one that is no number counts
    // as the unreadable seconds); false (and a message) when it is not above
    // 0 or not a whole number of milliseconds.
    static bool IntervalOf(const std::string &text, int &ms, double unreadable = 1);

  private:
    void shoot();
    void memo(const std::string &line);
    void changed();

    DeskFrame &frame_;
    AutoTradeProfile profile_;
    Hooks hooks_;
    TQBook book_;
    Counters counters_;
    std::string fileCode_;
    bool stopped_ = false;
    Timer timer_;
    HeldBroadcasts held_{[this](const std::string &rec) { ProcessQuoteBookChange(rec); }};
    FrameCommands commands_{frame_};
};

} // namespace korz
