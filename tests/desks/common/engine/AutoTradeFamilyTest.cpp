// The automatic trade family: every case runs on each desk's window, with one
// expected column per desk (its codes, its trade tickets and the ticket lines
// it writes in its memo). The bond forward window keys its book by bond and
// term and counts an interval that is no number as 0 seconds; the bond
// option window keys it by bond, term, strike and call or put, counts such an
// interval as the bond forward one does and writes no ticket lines.
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/products/TIrs.h"
#include "desks/bondforward/engine/ForAutoTradeProfile.h"
#include "desks/bondoption/engine/OptAutoTradeProfile.h"
#include "desks/common/engine/AutoTradeEngine.h"
#include "desks/fra/engine/FraAutoTradeProfile.h"
#include "desks/irs/engine/IrsAutoTradeProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

// Named: the test files are compiled in batches, where the desks' names of
// another file's unnamed namespace would meet these.
namespace auto_trade_family
{

struct Desk {
    const char *name;
    int column;
    AutoTradeProfile (*profile)();
    // The quote-book change's fields before its count: contract or tenor and
    // quote set, side and rate index (bond forward: bond, term and side;
    // bond option: bond, term, strike index, call or put and side).
    const char *bookKey;
    // An all-quotes line's fields before its buy entry.
    const char *fileKey;
};

const Desk kFra{"FRA", 0, &FraAutoTradeProfile, "10306B01", "010503"};
const Desk kIrs{"IRS", 1, &IrsAutoTradeProfile, "10503S01", "010503"};
const Desk kFor{"FOR", 2, &ForAutoTradeProfile, "1A1001  02B", "A1001  02"};
const Desk kOpt{"OPT", 3, &OptAutoTradeProfile, "1A1001  0201CB", "A1001  0201C"};

template <class T> struct PerDesk {
    T fra, irs, bf, opt;
    const T &of(const Desk &d) const
    {
        return d.column == 0 ? fra : d.column == 1 ? irs : d.column == 2 ? bf : opt;
    }
};

std::string entry(const std::string &ticket, const std::string &rate = "001.6500")
{
    return ticket + "0002" + rate + "005";
}

class AutoTradeFamily : public ::testing::TestWithParam<const Desk *>
{
  protected:
    void SetUp() override
    {
        const AutoTradeProfile p = desk().profile();
        FrameSpec spec;
        spec.tag = p.tag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        IrsObj = &irs;
        AutoTradeEngine::Hooks hooks;
        hooks.memo = [this](const std::string &l) { memo.push_back(l); };
        engine = std::make_unique<AutoTradeEngine>(*frame, p, hooks);
        env.user.SetSeqNo("00041");
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
        IrsObj = nullptr;
    }
    const Desk &desk() const { return *GetParam(); }
    const AutoTradeProfile &profile() const { return engine->profile(); }
    std::string change(const std::vector<std::string> &entries) const
    {
        std::string rec = profile().bookCode + "00000000" + "093000" + "0000" + desk().bookKey +
                          std::to_string(entries.size());
        for (const std::string &e : entries)
            rec += e;
        return rec;
    }

    LoggedInDealer env;
    TIrs irs;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<AutoTradeEngine> engine;
    std::vector<std::string> memo;
};

TEST_P(AutoTradeFamily, TheBookAndItsTicketLines)
{
    engine->FormCreate();
    const PerDesk<std::string> query{"0511", "0531", "0551", "0571"};
    // Every instrument: six question marks, nine for the bond forward book,
    // twelve for the bond option book.
    const PerDesk<std::string> mask{"??????", "??????", "?????????", "????????????"};
    EXPECT_EQ(main.lastRecord(),
              query.of(desk()) + frame->FormID() + "093000" + "0000" + mask.of(desk()));
    EXPECT_EQ(main.lastRecord().size(), 22 + mask.of(desk()).size());

    // The all-quotes file: index, contract or tenor and quote set, buy, sell.
    const PerDesk<std::string> fileReply{"0512", "0532", "0552", "0572"};
    engine->ProcessTcpData(fileReply.of(desk()) + frame->FormID() + "093001" + "0000" + "512");
    ASSERT_EQ(files.downloads.size(), 1u);
    DeskDownloads::write("512", desk().fileKey + entry("00007") + entry("00003") + "\r\n");
    engine->FileDone("0003512"); // a failed transfer is not read
    EXPECT_EQ(engine->book().Count(), 0);
    engine->FileDone("0000512");
    EXPECT_EQ(engine->book().Count(), 2);
    memo.clear();

    // A change's entries: FRA logs those appended as they stand; IRS every
    // entry by its ticket's number, appended or not; the bond forward window
    // every entry as it stands; the bond option window none.
    engine->ProcessTcpData(change(
        {entry("00010"), entry("00005"), std::string(20, ' '), entry("00042"), entry("0004x")}));
    std::vector<std::string> tickets;
    for (const std::string &e : engine->book().Entries())
        tickets.push_back(e.substr(0, 5));
    EXPECT_EQ(tickets, (std::vector<std::string>{"00003", "00007", "00010", "00042"}));
    const PerDesk<std::vector<std::string>> lines{
        {"Add QuoteNo=00010", "Add QuoteNo=00042"},
        {"Add QuoteNo=10", "Add QuoteNo=5", "Add QuoteNo=42", "Add QuoteNo=0"},
        {"Add QuoteNo=00010", "Add QuoteNo=00005", "Add QuoteNo=00042", "Add QuoteNo=0004x"},
        {}};
    EXPECT_EQ(memo, lines.of(desk()));
}

// Changes that arrive while the all-quotes file is on its way go into the
// book after it: the first one's entry the file holds already, the second
// one's 00011 is newer than the file.
TEST_P(AutoTradeFamily, ChangesWhileTheFileIsOnItsWayComeAfterIt)
{
    engine->FormCreate();
    const std::string fileReply = profile().fileReplyCode + frame->FormID() + "093001" + "0000";
    engine->ProcessTcpData(change({entry("00009")}));
    engine->ProcessTcpData(fileReply + "512");
    engine->ProcessTcpData(change({entry("00003"), entry("00011")}));
    EXPECT_EQ(engine->book().Count(), 0) << "nothing before the file";
    DeskDownloads::write("512", desk().fileKey + entry("00003") + entry("00007") + "\r\n" +
                                    desk().fileKey + entry("00009") + std::string(20, ' ') +
                                    "\r\n");
    engine->FileDone("0000512");
    std::vector<std::string> tickets;
    for (const std::string &e : engine->book().Entries())
        tickets.push_back(e.substr(0, 5));
    EXPECT_EQ(tickets, (std::vector<std::string>{"00003", "00007", "00009", "00011"}));

    // A file that will not come holds nothing back.
    const struct {
        const char *what;
        std::string ticket;
        std::function<void()> end;
    } ends[] = {
        {"an unsafe file code", "00020", [&] { engine->ProcessTcpData(fileReply + "../"); }},
        {"a reply too short", "00021", [&] { engine->ProcessTcpData(fileReply + "51"); }},
        {"a failed transfer", "00022",
         [&] {
             engine->ProcessTcpData(fileReply + "512");
             engine->FileDone("0003512");
         }},
    };
    for (const auto &e : ends) {
        engine->Button2Click();
        engine->ProcessTcpData(change({entry(e.ticket)}));
        const int before = engine->book().Count();
        e.end();
        EXPECT_EQ(engine->book().Count(), before + 1) << e.what;
    }
}

TEST_P(AutoTradeFamily, ARequestGoesOnlyAfterAYes)
{
    engine->book().Assign({entry("00004", "001.6600"), entry("00009")});
    main.clear();
    const struct {
        const char *what;
        std::function<void()> act;
    } refused[] = {
        {"Shot", [&] { engine->Button3Click(); }},
        {"start", [&] { engine->Button1Click("0.2"); }},
    };
    for (const auto &r : refused) {
        boxes.clear();
        boxes.answer(mrNo);
        r.act();
        EXPECT_EQ(boxes.count(), 1) << r.what;
        EXPECT_TRUE(main.records().empty()) << r.what;
        EXPECT_TRUE(memo.empty()) << r.what;
        EXPECT_FALSE(engine->running()) << r.what;
    }

    boxes.answer(mrYes);
    engine->Button3Click();
    ASSERT_EQ(main.records().size(), 1u);
    const std::string ticket = main.lastRecord().substr(28, 5);
    const PerDesk<std::string> trade{"1201", "2201", "3201", "4201"};
    EXPECT_EQ(main.lastRecord(), trade.of(desk()) + frame->FormID() + "093000" + "0000" + "N" +
                                     "00042" + ticket + "00004" + "001.6600" + "001");
    // The trade ticket is the desk's product's.
    TTradeObj &product = desk().column == 0   ? static_cast<TTradeObj &>(env.fra)
                         : desk().column == 1 ? static_cast<TTradeObj &>(irs)
                         : desk().column == 2 ? static_cast<TTradeObj &>(env.bf)
                                              : static_cast<TTradeObj &>(env.opt);
    EXPECT_EQ(ticket[0], 'T');
    EXPECT_EQ(std::stoi(product.NewTicketNo().substr(1)), std::stoi(ticket.substr(1)) + 1);
    const PerDesk<std::vector<std::string>> lines{
        {}, {"Trade QuoteNo=4"}, {"Trade QuoteNo=00004"}, {}};
    EXPECT_EQ(memo, lines.of(desk()));

    // A start with a yes: each tick trades the next entry; an empty book
    // sends and logs nothing.
    memo.clear();
    boxes.answer(mrYes);
    engine->Button1Click("0.2");
    ASSERT_TRUE(engine->running());
    memo.clear();
    for (int t = 0; t < 2; ++t)
        engine->timer().trigger();
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.lastRecord().substr(33, 5), "00009");
    const PerDesk<std::vector<std::string>> tick{
        {}, {"Trade QuoteNo=9"}, {"Trade QuoteNo=00009"}, {}};
    EXPECT_EQ(memo, tick.of(desk()));
    boxes.clear();
    engine->Button3Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(main.records().size(), 2u);
}

TEST_P(AutoTradeFamily, RepliesAndDealsAreCounted)
{
    const PerDesk<std::vector<std::string>> codes{{"1202", "1202", "1220", "1220", "2202"},
                                                  {"2202", "2202", "2220", "2220", "1202"},
                                                  {"3202", "3202", "3220", "3220", "2202"},
                                                  {"4202", "4202", "4220", "4220", "3202"}};
    const char *const errors[] = {"0000", "0021", "0000", "0010", "0000"};
    for (size_t i = 0; i < 5; ++i)
        engine->ProcessTcpData(codes.of(desk())[i] + frame->FormID() + "093001" + errors[i] +
                               "00042T0001");
    // The other desk's reply is not this window's.
    const AutoTradeEngine::Counters &c = engine->counters();
    EXPECT_EQ((std::vector<int>{c.sent, c.answered, c.refused, c.deals, c.dealFailures}),
              (std::vector<int>{0, 1, 1, 1, 1}));
}

// A book file of three buy and two sell entries: five entries in their text's
// order, five ticks five trades, the sixth none; the interval's texts.
TEST_P(AutoTradeFamily, FiveEntriesFiveTradesAndTheInterval)
{
    engine->FormCreate();
    engine->ProcessTcpData(profile().fileReplyCode + frame->FormID() + "093001" + "0000" + "512");
    const std::string none(20, ' ');
    DeskDownloads::write("512", desk().fileKey + entry("00030") + entry("00020") + "\r\n" +
                                    desk().fileKey + entry("00050") + none + "\r\n" +
                                    desk().fileKey + entry("00010") + entry("00040") + "\r\n");
    engine->FileDone("0000512");
    ASSERT_EQ(engine->book().Count(), 5);
    main.clear();
    boxes.answer(mrYes);
    engine->Button1Click("0.2");
    ASSERT_TRUE(engine->running());
    EXPECT_EQ(engine->timer().Interval(), 200);
    for (int t = 0; t < 6; ++t)
        engine->timer().trigger();
    std::vector<std::string> quotes;
    for (const std::string &rec : main.records())
        quotes.push_back(rec.substr(33, 5));
    EXPECT_EQ(quotes, (std::vector<std::string>{"00010", "00020", "00030", "00040", "00050"}));
    EXPECT_EQ(engine->counters().sent, 5);
    engine->Button1Click("0.2"); // stop

    // An interval that is no number: one second (FRA, IRS), refused (bond forward).
    boxes.clear();
    boxes.answer(mrYes);
    engine->Button1Click("abc");
    const PerDesk<bool> runs{true, true, false, false};
    EXPECT_EQ(engine->running(), runs.of(desk()));
    const PerDesk<int> ms{1000, 1000, 200, 200};
    EXPECT_EQ(engine->timer().Interval(), ms.of(desk()));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind,
              runs.of(desk()) ? MsgKind::Confirmation : MsgKind::Error);
}

// A change that brings two new entries: both in the book, neither logged by
// the bond option window, and the next two ticks trade them in turn.
TEST_P(AutoTradeFamily, TwoNewEntriesOfAChangeAreTradedOnTheNextTwoTicks)
{
    engine->book().Assign({entry("00002")});
    engine->ProcessTcpData(change({entry("00006", "002.1000"), entry("00008", "002.2000")}));
    ASSERT_EQ(engine->book().Count(), 3);
    const PerDesk<size_t> logged{2, 2, 2, 0};
    EXPECT_EQ(memo.size(), logged.of(desk()));
    main.clear();
    boxes.answer(mrYes);
    engine->Button1Click("1");
    memo.clear();
    for (int t = 0; t < 3; ++t)
        engine->timer().trigger();
    std::vector<std::string> traded;
    for (const std::string &rec : main.records())
        traded.push_back(rec.substr(33, 13));
    EXPECT_EQ(traded,
              (std::vector<std::string>{"00002001.6500", "00006002.1000", "00008002.2000"}));
    EXPECT_EQ(engine->counters().sent, 3);
}

INSTANTIATE_TEST_SUITE_P(Desks, AutoTradeFamily, ::testing::Values(&kFra, &kIrs, &kFor, &kOpt),
                         [](const ::testing::TestParamInfo<const Desk *> &info) {
                             return std::string(info.param->name);
                         });

} // namespace auto_trade_family
