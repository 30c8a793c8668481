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
#include "desks/common/engine/TQBook.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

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
    int tag = 0;
    std::string caption;            // UTF-8
    std::string queryCode = "0511"; // the all-quotes query, body "??????"
    std::string fileReplyCode = "0512";
    std::string bookCode = "0513";
    std::vector<int> fileEntryPos{7, 27}; // buy and sell entry of a file line
    std::string tradeCode = "1201", ackCode = "1202", dealCode = "1220";
    std::function<TTradeObj *()> product;
    // The memo lines a desk writes of quote tickets: "Add QuoteNo=" for the
    // entries a change appends (FRA: the ticket as it stands) or for every
    // entry it brings, appended or not, with the ticket as a number (IRS);
    // and "Trade QuoteNo=" with the number before each request it sends.
    struct TicketLog {
        bool added = true;
        bool everyEntry = false;
        bool asNumber = false;
        bool trade = false;
    } ticketLog;
    // Where its records hold their fields: the all-quotes reply's file code,
    // the change's entry count (its entries follow it) and the fields of one
    // entry, and the trade request it sends.
    struct Fields {
        RecordField queryMask{"QueryMask", 23, 6};
        RecordField fileCode{"FileCode", 23, 3};
        RecordField bookCount{"GroupCount", 31, 1};
        RecordField entryTicket{"QuoteID", 1, 5}, entryRate{"Rate", 10, 8};
        int entryWidth = 20;
        RecordField tradeFlag{"ResendFlag", 23, 1}, tradeSeq{"SeqNo", 24, 5},
            tradeTicket{"TradeTicket", 29, 5}, tradeQuote{"QuoteID", 34, 5},
            tradeRate{"Rate", 39, 8}, tradeQuantity{"Quantity", 47, 3};
        int tradeLength = 49;
    } fields;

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
    // The interval in ms of a text of seconds; false (and a message) when it
    // is not above 0 or not a whole number of milliseconds.
    static bool IntervalOf(const std::string &text, int &ms);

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
