// The inquiry answer window family of every desk built so far, one expected
// column per desk: the inquiry's contract form (FRA) or tenor (IRS), the
// typing rule, the answer count, the deal, the amount the record cannot
// hold, the product whose refusal setting decides, the resend after "0048"
// and the mends that hold for every desk.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"
#include "desks/irs/engine/IrsInquiryAnswerProfile.h"
#include "platform/Clock.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;
using E = InquiryAnswerEngine;

// Named: the unity build puts several desks' case tables in one unit.
namespace inquiry_answer_family_test
{

struct Desk {
    const char *name;
    const InquiryAnswerProfile &(*profile)();
    int tag; // the menu table's
};

const std::array<Desk, 2> kDesks = {{
    {"FRA", FraInquiryAnswerProfile, 104},
    {"IRS", IrsInquiryAnswerProfile, 204},
}};

class InquiryAnswerFamilyTest : public ::testing::Test
{
  protected:
    // The desk's answer window of a dealer just logged in, its empty list taken.
    void open(const Desk &d)
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        desk = &d;
        env.user.SeqNo = 0;
        env.fra.QuoteNumber = env.irs.QuoteNumber = 0;
        FrameSpec spec;
        spec.tag = d.tag;
        spec.notices.deactivate = true;
        spec.notices.close = FrameNotices::Close::OwnTag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        E::Hooks hooks;
        hooks.loggedIn = [] { return true; };
        hooks.caption = [&d] { return big5(d.profile().caption); };
        engine = std::make_unique<E>(d.profile(), *frame, hooks);
        engine->Start();
        engine->ProcessTcpData(code("115") + frame->FormID() + "093000" + "0000" + "00");
        main.clear();
        boxes.clear();
        log.lines.clear();
    }
    void TearDown() override
    {
        engine.reset();
        if (frame)
            frame->Unregister();
    }
    std::string code(const char *lastThree) const { return desk->profile().code(lastThree); }
    std::string formID() const { return frame->FormID(); }
    // An inquiry from firm 0002 for 02.5 億; tenor the years and months
    // (IRS), or the start and end month (FRA).
    std::string inquiry(const std::string &ticket, const std::string &serial = "00001",
                        const std::string &firm = "0002", const std::string &tenor = "0306") const
    {
        return code("102") + "00000000" + "093001" + "0000" + serial + firm + "trader2   " +
               ticket + tenor + "02.5" + "103015" + "01";
    }
    std::string ack(const std::string &quoteTicket, const std::string &error = "0000") const
    {
        return code("106") + formID() + "101500" + error + "00001" + quoteTicket + "060";
    }
    std::string deal(const std::string &quoteTicket, const std::string &error = "0000") const
    {
        return code("220") + formID() + "101600" + error + "T0007" + "00001" + quoteTicket +
               "0002" + "003" + "001.2600" + "101659";
    }
    void receive(const std::string &rec) { engine->ProcessTcpData(rec); }
    const std::string &cell(int col, int row = 1) const { return engine->cell(col, row); }
    std::string hint(int row = 1) const { return E::ButtonHint(*engine->inquiryAt(row)); }
    // A buy quote on row 1, acknowledged: its ticket.
    std::string quotedBuy(const char *rate = "1.25")
    {
        engine->setCell(E::cBuyRate, 1, rate);
        engine->cmdSendClick(hint());
        const std::string t = engine->inquiryAt(1)->BuySlot;
        receive(ack(t));
        return t;
    }
    // The keys typed into an empty cell, each through the filter.
    std::string typed(int col, const char *keys)
    {
        std::string text;
        for (const char *k = keys; *k; ++k)
            if (const char c = engine->KeyPress(col, 1, text, *k))
                text += c;
        return text;
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    const Desk *desk = nullptr;
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<E> engine;
};

TEST_F(InquiryAnswerFamilyTest, TheInquirysContractOrTenor)
{
    struct Case {
        const char *field; // positions 47-50
        std::array<const char *, 2> shown;
    };
    const std::vector<Case> cases = {
        {"0206", {"2x6", "02年06月"}},
        {"1000", {"10x0", "10年00月"}},
        {"0200", {"2x0", "02年00月"}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.field);
            open(kDesks[d]);
            receive(inquiry("I0001", "00001", "0002", c.field));
            EXPECT_EQ(cell(E::cForm), big5(c.shown[d]));
            // Received again, it shows the same.
            receive(inquiry("I0001", "00001", "0002", c.field));
            EXPECT_EQ(cell(E::cForm), big5(c.shown[d]));
            EXPECT_EQ(engine->inquiries().size(), 1u);
        }
    // FRA's contract column is red, bold and italic; IRS's tenor plain.
    const std::array<bool, 2> coloured = {true, false};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        open(kDesks[d]);
        receive(inquiry("I0001"));
        engine->RepaintAll();
        const E::CellStyle s = engine->cellStyle(E::cForm, 1);
        EXPECT_EQ(s.colour != -1 && s.bold && s.italic, coloured[d]) << kDesks[d].name;
        EXPECT_EQ(s.colour == -1 && !s.bold && !s.italic, !coloured[d]) << kDesks[d].name;
    }
}

TEST_F(InquiryAnswerFamilyTest, TheTypingRule)
{
    struct Case {
        const char *what;
        int col;
        const char *keys;
        std::array<const char *, 2> text;
    };
    const std::vector<Case> cases = {
        {"a fourth rate digit is the point", E::cBuyRate, "1234", {"123.", "123."}},
        {"a third amount digit", E::cBuyAmount, "123", {"12.", "123"}},
        {"a fourth amount digit", E::cBuyAmount, "1234", {"12.4", "123."}},
        {"rate decimals", E::cSellRate, "1.2345", {"1.23", "1.234"}},
        {"amount decimals", E::cBuyAmount, "1.2345", {"1.2", "1.234"}},
        {"a second point", E::cSellRate, "1..5", {"1.5", "1.5"}},
        {"letters", E::cBuyRate, "a1b", {"1", "1"}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d) {
        open(kDesks[d]);
        receive(inquiry("I0001"));
        for (const Case &c : cases)
            EXPECT_EQ(typed(c.col, c.keys), c.text[d]) << kDesks[d].name << " " << c.what;
    }
}

TEST_F(InquiryAnswerFamilyTest, TheAnswerCount)
{
    // The last count shown before "報價逾時" on the next tick.
    const std::array<int, 2> last = {60, 61};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        quotedBuy();
        EXPECT_EQ(cell(E::cCounter), "1");
        for (int i = 1; i < last[d]; ++i)
            engine->tick(E::tOverTime);
        EXPECT_EQ(cell(E::cCounter), std::to_string(last[d]));
        EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
        engine->tick(E::tOverTime);
        EXPECT_EQ(cell(E::cBuyState), big5("報價逾時"));
    }
}

TEST_F(InquiryAnswerFamilyTest, TheDealAndItsNotice)
{
    const std::array<std::vector<std::string>, 2> notices = {
        {{"10:16:59 " + big5("買進") + " 3x6 001.2600 " + env.fra.GetBrokerName("0002")}, {}}};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        const std::string t = quotedBuy();
        receive(deal(t));
        EXPECT_EQ(cell(E::cBuyState), big5("成交"));
        EXPECT_EQ(cell(E::cBuyRate), "1.26");
        EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice), notices[d]);
        // A failed deal names the desk's contract or tenor.
        receive(inquiry("I0002", "00002"));
        engine->setCell(E::cSellRate, 2, "1.5");
        engine->cmdSendClick(hint(2));
        const std::string s = engine->inquiryAt(2)->SellSlot;
        receive(ack(s));
        receive(deal(s, "0011"));
        EXPECT_EQ(cell(E::cSellState, 2), big5("成交失敗"));
        const char *first[2] = {"契約形式：3x6\r\n", "契約年期：03年06月\r\n"};
        EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(first[d])))
            << boxes.lastText().toStdString();
    }
}

// An amount the record's 2 digits and 1 decimal cannot hold is refused with
// a box, never cut ("123.4" never went out as "12.4"): a mend for both.
TEST_F(InquiryAnswerFamilyTest, AnAmountTheRecordCannotHoldIsRefused)
{
    struct Case {
        const char *amount;
        const char *sent; // positions 53-56, nullptr: refused
    };
    const std::vector<Case> cases = {
        {"123", nullptr}, {"123.4", nullptr}, {"100", nullptr},  {"1.25", nullptr},
        {"99.9", "99.9"}, {"5", "05.0"},      {"07.50", "07.5"},
    };
    for (const Desk &d : kDesks)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + c.amount);
            open(d);
            receive(inquiry("I0001"));
            engine->setCell(E::cBuyAmount, 1, c.amount);
            engine->setCell(E::cBuyRate, 1, "1.25");
            engine->cmdSendClick(hint());
            if (c.sent) {
                ASSERT_EQ(main.records().size(), 1u);
                EXPECT_EQ(main.lastRecord().substr(52), c.sent);
                EXPECT_EQ(boxes.count(), 0);
                continue;
            }
            EXPECT_TRUE(main.records().empty());
            EXPECT_EQ(boxes.lastText(),
                      QString::fromUtf8("買進金額：") + c.amount +
                          QString::fromUtf8("\r\n金額需小於100億，小數最多一位！"));
            EXPECT_TRUE(engine->quotes().empty());
            EXPECT_EQ(cell(E::cBuyState), big5("尚未報價"));
        }
}

TEST_F(InquiryAnswerFamilyTest, TheDesksOwnRefusalSettingDecides)
{
    for (TTradeObj *p : {static_cast<TTradeObj *>(&env.fra), static_cast<TTradeObj *>(&env.irs)}) {
        p->NoInquiryList = {{"****", big5("全市場"), "A"}};
        p->NoInquiryIndex = 0;
    }
    const std::array<TTradeObj *, 2> own = {&env.fra, &env.irs};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        for (const bool ownOn : {false, true}) {
            own[d]->NoInquiryOn = ownOn;
            own[1 - d]->NoInquiryOn = !ownOn;
            open(kDesks[d]);
            receive(inquiry("I0001"));
            EXPECT_EQ(engine->inquiries().size(), ownOn ? 0u : 1u);
            EXPECT_EQ(main.records(),
                      ownOn ? std::vector<std::string>{code("103") + formID() + "101112" + "0000" +
                                                       "1" + "I0001" + "00001"}
                            : std::vector<std::string>{});
        }
    }
}

TEST_F(InquiryAnswerFamilyTest, ALimitWarningAnsweredYesResendsWithANewTicket)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001"));
        engine->setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint());
        main.clear();
        boxes.answer(mrYes);
        receive(ack("Q0001", "0048"));
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("殖利率超過報價漲跌限制\r\n確定以利率 1.25 報價？"));
        EXPECT_EQ(main.records(), std::vector<std::string>{
                                      code("105") + formID() + "101112" + "0000" + "N" + "00002" +
                                      "Q0002" + "I0001" + "00001" + "B" + "001.2500" + "02.5"});
        EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "Q0002");
        receive(ack("Q0002"));
        EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
    }
    // The quote's inquiry no longer holds it when Yes is answered: nothing
    // goes out and the quote fails at once; IRS says which inquiry is missing.
    const std::array<int, 2> told = {0, 1};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        engine->setCell(E::cSellRate, 1, "1.5");
        engine->cmdSendClick(hint());
        main.clear();
        boxes.answer(mrYes).answer(mrOk);
        boxes.onShow([this](const MessageBoxRequest &) {
            engine->inquiryList().front().SellSlot = answer_cells::kNotQuoted;
        });
        receive(ack("Q0001", "0048"));
        boxes.onShow(nullptr);
        EXPECT_TRUE(main.records().empty());
        EXPECT_EQ(boxes.count(), 1 + told[d]);
        if (told[d]) {
            EXPECT_EQ(boxes.lastText(),
                      "Err:" + QString::fromUtf8("找不到對應的詢價單資料") + "[I0001/00001]");
        }
        ASSERT_NE(engine->findQuote("Q0001"), nullptr);
        EXPECT_EQ(engine->findQuote("Q0001")->State, AnswerState::AddFailed);
    }
}

// FRA desk IV's mends, through the shared engine, for every desk.
TEST_F(InquiryAnswerFamilyTest, TheMendsHoldForEveryDesk)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001"));
        receive(inquiry("I0002", "00002"));
        // Replies are matched by the quote's ticket and action, not by the
        // last request: a new quote, a change, then a decline.
        engine->setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint(1));
        const std::string first = engine->inquiryAt(1)->BuySlot;
        engine->setCell(E::cBuyRate, 2, "1.5");
        engine->cmdSendClick(hint(2));
        receive(inquiry("I0003", "00003"));
        engine->cmdNoQuoteClick(hint(3));
        EXPECT_EQ(engine->lastRequest(), code("103"));
        receive(ack(first));
        EXPECT_EQ(cell(E::cBuyState, 1), big5("已報價"));
        receive(deal(first));
        EXPECT_EQ(cell(E::cBuyState, 1), big5("成交"));
        // Hiding a row whose quote waits for its reply is refused.
        ASSERT_TRUE(engine->SelectCell(E::cBuyRate, 2));
        engine->cmdDeleteClick();
        EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("買進報價申報中")));
        EXPECT_EQ(engine->inquiries().size(), 3u);
        // "." alone is emptied as a zero rate is, and nothing is sent.
        main.clear();
        engine->setCell(E::cSellRate, 3, ".");
        receive(inquiry("I0004", "00004"));
        engine->setCell(E::cSellRate, 4, ".");
        engine->cmdSendClick(hint(4));
        EXPECT_EQ(cell(E::cSellRate, 4), "");
        EXPECT_TRUE(main.records().empty());
    }
}

} // namespace inquiry_answer_family_test
