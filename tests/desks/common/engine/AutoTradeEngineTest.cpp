// The FRA automatic trade window on the shared engine: its book (TQBook),
// the all-quotes file and the quote-book changes that fill it, the start with
// its interval and question, the shots and the counters.
#include "desks/common/engine/AutoTradeEngine.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "desks/fra/engine/FraAutoTradeProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// Builds a 20-byte quote entry: a 5-byte ticket, "0002", an 8-byte rate and "005". For example,
// autoEntry("00007") gives "000070002001.6500005". The blank entries below are 20 spaces so that
// they keep the same width.
std::string autoEntry(const std::string &ticket, const std::string &rate = "001.6500")
{
    return ticket + "0002" + rate + "005";
}

// Add takes an entry only when its ticket's number is above the last ticket taken. A lower, equal
// or non-numeric ticket is refused, so the book stays in ascending ticket order.
TEST(TQBookTest, KeepsAscendingQuoteTickets)
{
    const AutoTradeProfile p = FraAutoTradeProfile();
    // The book is told where the ticket and rate sit in an entry through the profile's field
    // positions, so it reads entries in the FRA layout.
    TQBook book(p.fields.entryTicket, p.fields.entryRate);
    // An empty book yields an empty string rather than failing.
    EXPECT_EQ(book.TakeFirst(), "");
    const struct {
        std::string entry;
        bool taken;
    } adds[] = {
        {autoEntry("00000"), false}, // not above the empty book's 0
        {autoEntry("00007"), true},  {autoEntry("00005"), false},
        {autoEntry("00007"), false}, {autoEntry("0001x"), false}, // no number: never
        {autoEntry("00012"), true},
    };
    for (const auto &a : adds)
        EXPECT_EQ(book.Add(a.entry), a.taken) << a.entry;
    // Only 00007 and 00012 got in. 00005 and the repeated 00007 are not above 00007, and "0001x"
    // is refused outright.
    EXPECT_EQ(book.Count(), 2);
    // TakeFirst hands out the oldest entry, reduced to its ticket and rate followed by "001": 5 +
    // 8 + 3 = 16 bytes.
    EXPECT_EQ(book.TakeFirst(), "00007001.6500001");
    EXPECT_EQ(book.TakeFirst().size(), 16u);
    EXPECT_EQ(book.Count(), 0);
    // A last ticket that is no number counts as 0.
    book.Assign({autoEntry("ABCDE")});
    // Assign replaces the whole book. The last ticket "ABCDE" counts as 0, so 00001 (1 > 0) is
    // taken.
    EXPECT_TRUE(book.Add(autoEntry("00001")));
}

class FraAutoTrade : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FrameSpec spec;
        spec.tag = 505;
        // The frame has to be registered before the engine is built on it, so a failed
        // registration stops the test here.
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        const AutoTradeProfile p = FraAutoTradeProfile();
        AutoTradeEngine::Hooks hooks;
        hooks.memo = [this](const std::string &l) { memo.push_back(l); };
        engine = std::make_unique<AutoTradeEngine>(*frame, p, hooks);
        // The trade records below carry sequence number 00042, one above the number set here.
        env.user.SetSeqNo("00041");
    }
    void TearDown() override
    {
        // The engine was built on *frame, so it is destroyed before the frame is unregistered.
        engine.reset();
        frame->Unregister();
    }
    // The all-quotes file: rate index, contract, buy and sell entries.
    void quoteFile(const std::string &bytes)
    {
        // A 0512 reply names the file to download: the function code, form ID, time "093001",
        // error "0000" and file code "512".
        engine->ProcessTcpData("0512" + frame->FormID() + "093001" + "0000" + "512");
        DeskDownloads::write("512", bytes);
        // The status "0000" and the file code "512" together mark a finished download of that
        // file, which the engine then reads.
        engine->FileDone("0000512");
    }
    std::vector<std::string> tickets() const
    {
        std::vector<std::string> t;
        // The first five bytes of each entry are its ticket.
        for (const std::string &e : engine->book().Entries())
            t.push_back(e.substr(0, 5));
        return t;
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    DeskDownloads files;
    // The clock is fixed at 09:30:00, so the records the engine sends carry "093000".
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<AutoTradeEngine> engine;
    std::vector<std::string> memo;
};

TEST_F(FraAutoTrade, TheBookFillsFromTheFileAndTheChanges)
{
    engine->FormCreate();
    EXPECT_EQ(main.lastRecord(), "0511" + frame->FormID() + "093000" + "0000" + "??????");
    // The 28 bytes are 4 + 8 + 6 + 4 + 6, which makes the form ID 8 bytes long.
    EXPECT_EQ(main.lastRecord().size(), 28u);
    // Each line holds a 6-byte key, a buy entry and a sell entry, and blank entries are skipped.
    // The book ends up sorted by ticket (00001, 00004, 00006, 00009), not in the file's order.
    quoteFile("010306" + autoEntry("00009") + autoEntry("00004") + "\r\n" + "010609" +
              autoEntry("00001") + std::string(20, ' ') + "\r\n" + "020306" + std::string(20, ' ') +
              autoEntry("00006") + "\r\n");
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FileCode, "512");
    EXPECT_EQ(files.downloads[0].LocalPath, env.ap->GetDownLoadDir() + "512");
    EXPECT_EQ(tickets(), (std::vector<std::string>{"00001", "00004", "00006", "00009"}));
    EXPECT_EQ(memo.back(), big5("報價筆數=4"));

    const struct {
        const char *what;
        std::string text;
    } ignored[] = {
        {"a failed transfer", "0003512"},
        {"another file", "0000515"},
    };
    // The file on disk now holds new entries, but neither a failed transfer nor a finish for file
    // 515 makes the engine read it.
    DeskDownloads::write("512", "010306" + autoEntry("00002") + autoEntry("00003") + "\r\n");
    for (const auto &i : ignored) {
        engine->FileDone(i.text);
        EXPECT_EQ(engine->book().Count(), 4) << i.what;
    }
    // A file code that would name another path is not asked for.
    for (const char *code : {"a/b", "../", "5 2"}) {
        // Codes with a slash, dots or a space are refused: no download is queued, and the whole
        // record is logged.
        engine->ProcessTcpData("0512" + frame->FormID() + "093001" + "0000" + code);
        EXPECT_EQ(files.downloads.size(), 1u) << code;
        EXPECT_TRUE(log.has(big5("自動交易：檔案代號不正確 [") + "0512" + frame->FormID() +
                                "093001" + "0000" + code + "]",
                            1))
            << code;
    }
    // A file without an entry leaves the book as it was, and says so.
    quoteFile("010306" + std::string(40, ' ') + "\r\n");
    EXPECT_EQ(engine->book().Count(), 4);
    // The memo still reports the unchanged count of 4.
    EXPECT_EQ(memo.back(), big5("報價筆數=4"));

    // 0513: higher tickets only are appended and logged.
    memo.clear();
    // A 0513 change carries the 22-byte header, the key "10306B01", an entry count and the
    // entries. 00008 is below 00009 and the blank entry is ignored, so only 00010 is appended.
    engine->ProcessTcpData("0513000000000930000000" + std::string("10306B01") + "3" +
                           autoEntry("00008") + autoEntry("00010") + std::string(20, ' '));
    engine->ProcessTcpData("0513000000000930000000" + std::string("10306B01") + "2" +
                           autoEntry("00011"));
    // The second change announces two entries but carries one.
    EXPECT_EQ(tickets(),
              (std::vector<std::string>{"00001", "00004", "00006", "00009", "00010", "00011"}));
    EXPECT_EQ(memo, (std::vector<std::string>{"Add QuoteNo=00010", "Add QuoteNo=00011"}));
    // The short record is logged, but its one entry, 00011, is still appended.
    EXPECT_TRUE(log.contains(big5("自動交易記錄過短")));
}

TEST_F(FraAutoTrade, AShotIsSentOnlyAfterTheQuestion)
{
    engine->book().Assign({autoEntry("00004", "001.6600"), autoEntry("00009")});
    main.clear();
    boxes.answer(mrNo);
    // Answering No to the confirmation leaves both the book and the records untouched.
    engine->Button3Click();
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(engine->book().Count(), 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Confirmation);

    boxes.answer(mrYes);
    engine->Button3Click();
    ASSERT_EQ(main.records().size(), 1u);
    // The record's 49 bytes are the 22-byte header, "N", the sequence number 00042, a 5-byte trade
    // ticket at offset 28, the quote ticket at 33, the rate and "001".
    const std::string ticket = main.lastRecord().substr(28, 5);
    EXPECT_EQ(main.lastRecord(), "1201" + frame->FormID() + "093000" + "0000" + "N" + "00042" +
                                     ticket + "00004" + "001.6600" + "001");
    EXPECT_EQ(ticket[0], 'T');
    EXPECT_EQ(main.lastRecord().size(), 49u);
    EXPECT_EQ(engine->counters().sent, 1);
    // Only the entry that was traded leaves the book.
    EXPECT_EQ(engine->book().Count(), 1);
    // An empty book asks nothing and sends nothing.
    engine->book().Assign({});
    boxes.clear();
    engine->Button3Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(main.records().size(), 1u);
}

TEST_F(FraAutoTrade, StartingNeedsAWholeIntervalAndAYes)
{
    // The caption reads 啟動 before any start, 停止 while running and 開始 after a stop.
    EXPECT_STREQ(engine->startCaption(), "啟動");
    const struct {
        const char *text;
        bool refused;
        int ms;
    } intervals[] = {
        {"0", true, 0},      {"-1", true, 0},      {"0.0005", true, 0},
        {"0.2", false, 200}, {"abc", false, 1000}, {"1.5", false, 1500},
    };
    for (const auto &i : intervals) {
        boxes.clear();
        if (!i.refused)
            boxes.answer(mrYes);
        engine->Button1Click(i.text);
        EXPECT_EQ(engine->running(), !i.refused) << i.text;
        ASSERT_EQ(boxes.count(), 1) << i.text;
        EXPECT_EQ(boxes.shown()[0].request.kind, i.refused ? MsgKind::Error : MsgKind::Confirmation)
            << i.text;
        if (!i.refused) {
            EXPECT_EQ(engine->timer().Interval(), i.ms) << i.text;
            EXPECT_EQ(memo.back(), "Start " + std::to_string(i.ms));
            EXPECT_STREQ(engine->startCaption(), "停止");
            // A click while running stops the engine without asking.
            engine->Button1Click(i.text); // stop
            EXPECT_FALSE(engine->running());
            EXPECT_STREQ(engine->startCaption(), "開始");
        }
    }
    // No: nothing starts.
    boxes.answer(mrNo);
    // Answering No leaves the engine stopped.
    engine->Button1Click("0.2");
    EXPECT_FALSE(engine->running());
}

TEST_F(FraAutoTrade, TicksDrainTheBookAndRepliesAreCounted)
{
    engine->book().Assign({autoEntry("00001"), autoEntry("00002"), autoEntry("00003")});
    boxes.answer(mrYes);
    engine->Button1Click("0.2");
    main.clear();
    // The fourth tick finds the book empty and sends nothing, so there are three records.
    for (int t = 0; t < 4; ++t)
        engine->timer().trigger();
    ASSERT_EQ(main.records().size(), 3u);
    EXPECT_EQ(main.records()[2].substr(33, 5), "00003");
    // The key "12020021" is the reply code 1202 with error 0021, and the memo shows its text.
    env.ap->ErrMsgList = {"12020021=" + big5("交易單送出錯誤")};
    const char *const replies[] = {"1202", "1202", "1220", "1220"};
    const char *const errors[] = {"0000", "0021", "0000", "0010"};
    // The replies are 1202/0000 (answered), 1202/0021 (refused), 1220/0000 (deal) and 1220/0010
    // (deal failure), all on top of the three sent.
    for (int i = 0; i < 4; ++i)
        engine->ProcessTcpData(std::string(replies[i]) + frame->FormID() + "093001" + errors[i] +
                               "00042T0001");
    const AutoTradeEngine::Counters &c = engine->counters();
    EXPECT_EQ((std::vector<int>{c.sent, c.answered, c.refused, c.deals, c.dealFailures}),
              (std::vector<int>{3, 1, 1, 1, 1}));
    // The error text is second to last, because another memo line follows it.
    EXPECT_EQ(memo[memo.size() - 2], big5("交易單送出錯誤"));
    // A new start zeroes the counters.
    engine->Button1Click("");
    boxes.answer(mrYes);
    // A fresh start after a stop zeroes every counter.
    engine->Button1Click("0.2");
    EXPECT_EQ(engine->counters().sent, 0);
    EXPECT_EQ(engine->counters().refused, 0);
}

} // namespace
