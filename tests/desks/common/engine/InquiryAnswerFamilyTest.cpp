// The inquiry answer window family of every desk built so far, one expected
// column per desk: the inquiry's contract form (FRA), tenor (IRS) or bond and
// maturity (bond forward, bond option), the typing rule, the check of a rate,
// the order question, blocked sides, the life of an answer by records and
// ticks, the answer count, the deal, the amount the record cannot hold, the
// product whose refusal setting decides, the resend after "0048", changes,
// the colours and the mends that hold for every desk; and the option's own:
// its strike, kind and method, quotes sent in the inquiry's way, amounts as
// part of the quote.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/engine/ForInquiryAnswerProfile.h"
#include "desks/bondoption/engine/OptInquiryAnswerProfile.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"
#include "desks/irs/engine/IrsInquiryAnswerProfile.h"
#include "platform/Clock.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;
using E = InquiryAnswerEngine;

// Named: the unity build puts several desks' case tables in one unit.
namespace inquiry_answer_family_test
{

// An inquiry's body (from the inquirer's number on) with the desk's own
// fields `product`: the start and end month (FRA), the years and months
// (IRS), the contract's maturity after the bond A140101 (bond forward).
std::string rateIndexBody(const std::string &serial, const std::string &firm,
                          const std::string &ticket, const std::string &product)
{
    return serial + firm + "trader2   " + ticket + product + "02.5" + "103015" + "01";
}
std::string bondBody(const std::string &serial, const std::string &firm, const std::string &ticket,
                     const std::string &product)
{
    return serial + firm + "trader2   " + ticket + "A140101" + product + "02.5" + "103015";
}

// The option's: the bond A140101, then the maturity, strike, method and
// kind (`product`).
std::string optionBody(const std::string &serial, const std::string &firm,
                       const std::string &ticket, const std::string &product)
{
    return serial + firm + "trader2   " + ticket + "A140101" + product + "02.5" + "103015";
}

struct Desk {
    const char *name;
    const InquiryAnswerProfile &(*profile)();
    int tag; // the menu table's
    std::string (*body)(const std::string &, const std::string &, const std::string &,
                        const std::string &);
    const char *product; // the desk's fields of a plain inquiry
};

constexpr size_t kDeskCount = 4;
// The option's plain inquiry asks for volatilities of a call.
const std::array<Desk, kDeskCount> kDesks = {{
    {"FRA", FraInquiryAnswerProfile, 104, rateIndexBody, "0306"},
    {"IRS", IrsInquiryAnswerProfile, 204, rateIndexBody, "0306"},
    {"FOR", ForInquiryAnswerProfile, 304, bondBody, "20240520"},
    {"OPT", OptInquiryAnswerProfile, 404, optionBody, "2024052001.500VC"},
}};
const Desk &kOption = kDesks[3];
template <class T> using PerDesk = std::array<T, kDeskCount>;

class InquiryAnswerFamilyTest : public ::testing::Test
{
  protected:
    // The desk's answer window of a dealer just logged in, its empty list taken.
    void open(const Desk &d, bool listTaken = true)
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        desk = &d;
        env.user.SeqNo = 0;
        env.fra.QuoteNumber = env.irs.QuoteNumber = env.bf.QuoteNumber = env.opt.QuoteNumber = 0;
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
        if (listTaken)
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
    // An inquiry from firm 0002 for 02.5 億; `product` the desk's own fields
    // (empty: the desk's plain inquiry).
    std::string inquiry(const std::string &ticket, const std::string &serial = "00001",
                        const std::string &firm = "0002", const std::string &product = "") const
    {
        return code("102") + "00000000" + "093001" + "0000" +
               desk->body(serial, firm, ticket, product.empty() ? desk->product : product);
    }
    std::string withdrawAck(const std::string &quoteTicket, const std::string &error = "0000") const
    {
        return code("113") + formID() + "101500" + error + "00001" + quoteTicket;
    }
    std::string countEnd(const std::string &quoteTicket) const
    {
        return code("119") + formID() + "101800" + "0000" + quoteTicket;
    }
    // A record the window sent, from its header on: the code, the window's
    // key, the clock's time and "0000".
    std::string sent(const char *lastThree, const std::string &body) const
    {
        return code(lastThree) + formID() + "101112" + "0000" + body;
    }
    std::string ack(const std::string &quoteTicket, const std::string &error = "0000",
                    const std::string &validity = "060") const
    {
        return code("106") + formID() + "101500" + error + "00001" + quoteTicket + validity;
    }
    // The deal's fields where the desk's layout holds them.
    std::string deal(const std::string &quoteTicket, const std::string &error = "0000") const
    {
        const InquiryAnswerFields &f = desk->profile().fields;
        RecordWriter w(f.dealTime.end());
        w.text({"header", 1, kHeaderLength}, code("220") + formID() + "101600" + error);
        w.text(f.dealTrade, "T0007");
        w.text(f.dealQuote, quoteTicket);
        w.text(f.dealParty, "0002");
        w.text(f.dealRate, "001.2600");
        w.text(f.dealTime, "101659");
        return w.record();
    }
    std::string list(const std::vector<std::string> &bodies) const
    {
        std::string rec =
            code("115") + formID() + "093000" + "0000" + "0" + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
    void receive(const std::string &rec) { engine->ProcessTcpData(rec); }
    // A part of a row (AnswerCol's numbers) where the desk's grid holds it.
    int col(int part) const { return engine->grid().col(part); }
    const std::string &cell(int part, int row = 1) const { return engine->cell(col(part), row); }
    void setCell(int part, int row, const std::string &text)
    {
        engine->setCell(col(part), row, text);
    }
    std::string hint(int row = 1) const { return E::ButtonHint(*engine->inquiryAt(row)); }
    // A buy quote on a row, acknowledged: its ticket.
    std::string quotedBuy(const char *rate = "1.25", int row = 1)
    {
        setCell(E::cBuyRate, row, rate);
        engine->cmdSendClick(hint(row));
        const std::string t = engine->inquiryAt(row)->BuySlot;
        receive(ack(t));
        return t;
    }
    void ticks(E::TimerId t, int n)
    {
        for (int i = 0; i < n; ++i)
            engine->tick(t);
    }
    // The keys typed into an empty cell, each through the filter.
    std::string typed(int part, const char *keys)
    {
        std::string text;
        for (const char *k = keys; *k; ++k)
            if (const char c = engine->KeyPress(col(part), 1, text, text.size(), *k))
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
        PerDesk<const char *> field; // the desk's own fields
        PerDesk<const char *> shown;
    };
    const std::vector<Case> cases = {
        {{"0206", "0206", "20240520", "2024052001.500VC"},
         {"2x6", "02年06月", "2024/05/20", "2024/05/20"}},
        {{"1000", "1000", "20241231", "2024123101.500VC"},
         {"10x0", "10年00月", "2024/12/31", "2024/12/31"}},
        {{"0200", "0200", "20250101", "2025010101.500VC"},
         {"2x0", "02年00月", "2025/01/01", "2025/01/01"}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.field[d]);
            open(kDesks[d]);
            receive(inquiry("I0001", "00001", "0002", c.field[d]));
            EXPECT_EQ(cell(E::cForm), big5(c.shown[d]));
            // Received again, it shows the same.
            receive(inquiry("I0001", "00001", "0002", c.field[d]));
            EXPECT_EQ(cell(E::cForm), big5(c.shown[d]));
            EXPECT_EQ(engine->inquiries().size(), 1u);
        }
    // Column 4: the name of the rate index, or the bond (the inquiry has no
    // index), also for an item of the list.
    const PerDesk<const char *> item = {"Taibor", "Taibor", "A140101", "A140101"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        open(kDesks[d]);
        receive(inquiry("I0001"));
        EXPECT_EQ(cell(E::cIndex), item[d]) << kDesks[d].name;
    }
    // FRA's contract column is red, bold and italic; the option's blue, as
    // all its columns up to the buy state; the others plain.
    struct Style {
        int colour;
        bool boldItalic;
    };
    const PerDesk<Style> styles = {{{0xFF0000, true}, {-1, false}, {-1, false}, {0x0000FF, false}}};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        open(kDesks[d]);
        receive(inquiry("I0001"));
        engine->RepaintAll();
        const E::CellStyle s = engine->cellStyle(col(E::cForm), 1);
        EXPECT_EQ(s.colour, styles[d].colour) << kDesks[d].name;
        EXPECT_EQ(s.bold && s.italic, styles[d].boldItalic) << kDesks[d].name;
        EXPECT_EQ(s.bold || s.italic, styles[d].boldItalic) << kDesks[d].name;
    }
}

TEST_F(InquiryAnswerFamilyTest, TheTypingRule)
{
    struct Case {
        const char *what;
        int col;
        const char *keys;
        PerDesk<const char *> text;
    };
    const std::vector<Case> cases = {
        {"a fourth rate digit is the point", E::cBuyRate, "1234", {"123.", "123.", "123.", "123."}},
        {"a third amount digit", E::cBuyAmount, "123", {"12.", "123", "123", "12."}},
        {"a fourth amount digit", E::cBuyAmount, "1234", {"12.4", "123.", "123.", "12.4"}},
        {"rate decimals", E::cSellRate, "1.2345", {"1.23", "1.234", "1.2345", "1.23"}},
        {"amount decimals", E::cBuyAmount, "1.2345", {"1.2", "1.234", "1.2345", "1.2"}},
        {"a fifth decimal", E::cSellRate, "1.23456", {"1.23", "1.234", "1.2345", "1.23"}},
        {"eight characters at most",
         E::cBuyRate,
         "123.45678",
         {"123.45", "123.456", "123.4567", "123.45"}},
        {"a second point", E::cSellRate, "1..5", {"1.5", "1.5", "1.5", "1.5"}},
        {"letters", E::cBuyRate, "a1b", {"1", "1", "1", "1"}},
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
    const PerDesk<int> last = {60, 61, 60, 60};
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
    const PerDesk<std::vector<std::string>> notices = {
        {{"10:16:59 " + big5("買進") + " 3x6 001.2600 " + env.fra.GetBrokerName("0002")},
         {},
         {},
         {}}};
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
        setCell(E::cSellRate, 2, "1.5");
        engine->cmdSendClick(hint(2));
        const std::string s = engine->inquiryAt(2)->SellSlot;
        receive(ack(s));
        receive(deal(s, "0011"));
        EXPECT_EQ(cell(E::cSellState, 2), big5("成交失敗"));
        const char *first[kDeskCount] = {"契約形式：3x6\r\n", "契約年期：03年06月\r\n",
                                         "債券期別：A140101\r\n", "債券期別：A140101\r\n"};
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
            setCell(E::cBuyAmount, 1, c.amount);
            setCell(E::cBuyRate, 1, "1.25");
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
    const PerDesk<TTradeObj *> own = {&env.fra, &env.irs, &env.bf, &env.opt};
    for (TTradeObj *p : own) {
        p->NoInquiryList = {{"****", big5("全市場"), "A"}};
        p->NoInquiryIndex = 0;
    }
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        for (const bool ownOn : {false, true}) {
            for (TTradeObj *p : own)
                p->NoInquiryOn = p == own[d] ? ownOn : !ownOn;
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
    // The bond forward resend carries no amount: blank, so that the library,
    // which converts no record shorter than its layout, takes it.
    const PerDesk<const char *> amount = {"02.5", "02.5", "    ", "    "};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint());
        main.clear();
        boxes.answer(mrYes);
        receive(ack("Q0001", "0048"));
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("殖利率超過報價漲跌限制\r\n確定以利率 1.25 報價？"));
        EXPECT_EQ(main.records(), std::vector<std::string>{
                                      code("105") + formID() + "101112" + "0000" + "N" + "00002" +
                                      "Q0002" + "I0001" + "00001" + "B" + "001.2500" + amount[d]});
        EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "Q0002");
        receive(ack("Q0002"));
        EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
    }
    // The quote's inquiry no longer holds it when Yes is answered: nothing
    // goes out and the quote fails at once; IRS says which inquiry is missing.
    const PerDesk<int> told = {0, 1, 1, 1};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        setCell(E::cSellRate, 1, "1.5");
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
        setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint(1));
        const std::string first = engine->inquiryAt(1)->BuySlot;
        setCell(E::cBuyRate, 2, "1.5");
        engine->cmdSendClick(hint(2));
        receive(inquiry("I0003", "00003"));
        engine->cmdNoQuoteClick(hint(3));
        EXPECT_EQ(engine->lastRequest(), code("103"));
        receive(ack(first));
        EXPECT_EQ(cell(E::cBuyState, 1), big5("已報價"));
        receive(deal(first));
        EXPECT_EQ(cell(E::cBuyState, 1), big5("成交"));
        // Hiding a row whose quote waits for its reply is refused.
        ASSERT_TRUE(engine->SelectCell(col(E::cBuyRate), 2));
        engine->cmdDeleteClick();
        EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("買進報價申報中")));
        EXPECT_EQ(engine->inquiries().size(), 3u);
        // "." alone is emptied as a zero rate is, and nothing is sent.
        main.clear();
        setCell(E::cSellRate, 3, ".");
        receive(inquiry("I0004", "00004"));
        setCell(E::cSellRate, 4, ".");
        engine->cmdSendClick(hint(4));
        EXPECT_EQ(cell(E::cSellRate, 4), "");
        EXPECT_TRUE(main.records().empty());
        // A reply for a quote whose row is gone is logged, not boxed.
        boxes.clear();
        log.lines.clear();
        receive(ack("Q0999"));
        receive(deal("Q0999"));
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(log.count(2), 2);
        EXPECT_TRUE(log.contains("Q0999"));
    }
}

TEST_F(InquiryAnswerFamilyTest, ASideThatWaitsForItsReplyRefusesEveryKey)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001"));
        setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint());
        for (const int col : {E::cBuyAmount, E::cBuyRate}) {
            boxes.clear();
            EXPECT_EQ(engine->KeyPress(this->col(col), 1, "1.25", 4, '5'), 0) << col;
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("申報中,不可修改！"));
        }
        // The other side is still free.
        boxes.clear();
        EXPECT_EQ(engine->KeyPress(col(E::cSellRate), 1, "", 0, '1'), '1');
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_F(InquiryAnswerFamilyTest, TheCheckOfARate)
{
    struct Case {
        const char *rate;
        bool passes;
        const char *box;  // nullptr: none
        bool overCeiling; // refused by the desk's ceiling, where it has one
    };
    const std::vector<Case> cases = {
        {"", false, nullptr, false},
        {"0", false, "賣出報價不可為：0.0000\r\n         輸入錯誤！", false},
        {".", false, "賣出報價不可為：0.0000\r\n         輸入錯誤！", false},
        {"20", true, nullptr, false},
        {"20.0001", false, "賣出報價殖利率：20.0001\r\n     過高,輸入錯誤！", true},
        {"0.0001", true, nullptr, false},
        {"250000", false, "賣出報價殖利率：250000.0000\r\n     過高,輸入錯誤！", true},
    };
    // Premiums and volatilities have no ceiling.
    const PerDesk<bool> ceiling = {true, true, true, false};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        open(kDesks[d]);
        receive(inquiry("I0001"));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " [" + c.rate + "]");
            boxes.clear();
            setCell(E::cSellRate, 1, c.rate);
            const bool refused = c.overCeiling && ceiling[d];
            EXPECT_EQ(engine->CheckQuote(1, 1), c.overCeiling ? !refused : c.passes);
            if (c.box && (!c.overCeiling || refused))
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
            else
                EXPECT_EQ(boxes.count(), 0);
        }
    }
}

// Rates: the sell rate at or above the buy rate; yields the other way.
TEST_F(InquiryAnswerFamilyTest, TheOrderQuestionRunsTheDesksWay)
{
    const QString rates =
        QString::fromUtf8("提醒您:\r\n\r\n賣出利率應大於或等於買進利率！\r\n\r\n請再次確認!\r\n\r\n"
                          "Yes︰繼續傳送資料；No︰返回修改價格");
    const QString yields =
        QString::fromUtf8("提醒您:\r\n\r\n買進利率應大於或等於賣出利率！\r\n\r\n請再次確認!\r\n\r\n"
                          "Yes︰繼續傳送資料；No︰返回修改價格");
    const PerDesk<QString> question = {rates, rates, yields, rates};
    struct Case {
        const char *sell;
        PerDesk<bool> asked;
    };
    // The buy rate is 1.25.
    const std::vector<Case> cases = {
        {"1.30", {false, false, true, false}},
        {"1.20", {true, true, false, true}},
        {"1.25", {false, false, false, false}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases)
            for (const int answer : {mrNo, mrYes}) {
                SCOPED_TRACE(std::string(kDesks[d].name) + " sell " + c.sell +
                             (answer == mrYes ? " Yes" : " No"));
                open(kDesks[d]);
                receive(inquiry("I0001"));
                setCell(E::cBuyRate, 1, "1.25");
                setCell(E::cSellRate, 1, c.sell);
                boxes.answer(answer);
                engine->cmdSendClick(hint());
                if (c.asked[d]) {
                    ASSERT_EQ(boxes.count(), 1);
                    EXPECT_EQ(boxes.lastText(), question[d]);
                } else {
                    EXPECT_EQ(boxes.count(), 0);
                    boxes.clear();
                }
                // No keeps both sides unsent; Yes (or no question) sends both.
                const bool sends = !c.asked[d] || answer == mrYes;
                EXPECT_EQ(main.records().size(), sends ? 2u : 0u);
            }
}

TEST_F(InquiryAnswerFamilyTest, BlockedSides)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001"));
        const std::string buy = quotedBuy();
        receive(deal(buy));
        // The dealt buy side is skipped; the sell side goes.
        main.clear();
        setCell(E::cSellRate, 1, "1.2");
        boxes.answer(mrYes);
        engine->cmdSendClick(hint());
        ASSERT_EQ(main.records().size(), 1u);
        EXPECT_EQ(main.lastRecord().substr(43, 1), "S");
        const std::string sell = engine->inquiryAt(1)->SellSlot;
        receive(ack(sell));
        receive(deal(sell));
        // Both dealt: the box, nothing sent.
        main.clear();
        boxes.clear();
        engine->cmdSendClick(hint());
        EXPECT_TRUE(main.records().empty());
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("買進報價成交！\r\n賣出報價成交！\r\n無法申報報價！\r\nI0001"));
    }
}

// The life of an answer, by the records in and out and the ticks.
TEST_F(InquiryAnswerFamilyTest, TheLifeOfAnAnswer)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001"));
        receive(inquiry("I0002", "00002"));
        // A buy yield on a fresh inquiry, the sell left empty: one record,
        // side "B" with the buy amount.
        setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint());
        EXPECT_EQ(main.records(),
                  std::vector<std::string>{sent("105", "N00001Q0001I000100001B001.250002.5")});
        EXPECT_EQ(cell(E::cBuyState), big5("申報中"));
        // Unanswered, it fails on the 61st second.
        ticks(E::tAddNewQuote, 60);
        EXPECT_EQ(cell(E::cBuyState), big5("申報中"));
        engine->tick(E::tAddNewQuote);
        EXPECT_EQ(cell(E::cBuyState), big5("新增失敗"));
        // Sent again as a new quote with a new ticket, then running.
        main.clear();
        engine->cmdSendClick(hint());
        EXPECT_EQ(main.records(),
                  std::vector<std::string>{sent("105", "N00002Q0002I000100001B001.250002.5")});
        receive(ack("Q0002"));
        EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
        // Withdrawn: the side shows "取消報價" and empty; a new yield then
        // goes as a new quote.
        main.clear();
        engine->cmdCancelClick(hint());
        EXPECT_EQ(main.records(), std::vector<std::string>{sent("108", "N00003Q0002")});
        receive(withdrawAck("Q0002"));
        EXPECT_EQ(cell(E::cBuyState), big5("取消報價"));
        EXPECT_EQ(cell(E::cBuyRate), "");
        main.clear();
        setCell(E::cBuyRate, 1, "1.3");
        engine->cmdSendClick(hint());
        EXPECT_EQ(main.records(),
                  std::vector<std::string>{sent("105", "N00004Q0003I000100001B001.300002.5")});
        receive(ack("Q0003"));
        // A quote on the second inquiry; the end of the first's count ends
        // that one only, on the next second.
        const std::string other = quotedBuy("1.4", 2);
        receive(countEnd("Q0003"));
        engine->tick(E::tOverTime);
        EXPECT_EQ(cell(E::cBuyState, 1), big5("報價逾時"));
        EXPECT_EQ(cell(E::cBuyState, 2), big5("已報價"));
        EXPECT_EQ(engine->findQuote(other)->Counter, 2);
    }
}

TEST_F(InquiryAnswerFamilyTest, NoQuoteDeclinesBothSides)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d);
        receive(inquiry("I0001", "00007"));
        engine->cmdNoQuoteClick(hint());
        EXPECT_EQ(main.records(), std::vector<std::string>{sent("103", "0I000100007")});
        for (const int col : {E::cBuyState, E::cSellState})
            EXPECT_EQ(cell(col), big5("不報價"));
        EXPECT_EQ(cell(E::cBuyRate), "-");
        EXPECT_EQ(cell(E::cSellRate), "-");
        engine->cmdNoQuoteClick(hint());
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("已申報不報價！"));
        EXPECT_EQ(main.records().size(), 1u);
    }
}

TEST_F(InquiryAnswerFamilyTest, AFailedDealNamesTheDesksInstrument)
{
    const PerDesk<const char *> head = {"契約形式：3x6\r\n利率指標代號：Taibor\r\n",
                                        "契約年期：03年06月\r\n利率指標代號：Taibor\r\n",
                                        "債券期別：A140101\r\n", "債券期別：A140101\r\n"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        const std::string t = quotedBuy();
        receive(deal(t, "0010"));
        EXPECT_EQ(cell(E::cBuyState), big5("成交失敗"));
        EXPECT_EQ(cell(E::cCounter), "0");
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8(head[d]) +
                      QString::fromUtf8("利率：001.2600\r\n買賣別：買進\r\n交易券商：0002  ") +
                      fromBig5(kDesks[d].profile().product()->GetBrokerName("0002")) +
                      QString::fromUtf8("\r\n詢價單號：I0001\r\n報價單號：") +
                      QString::fromStdString(t) +
                      QString::fromUtf8("\r\n交易單號：T0007\r\n交易失敗！") +
                      QString::fromStdString(code("220") + "0010"));
    }
}

// The option's own columns: the strike as received, the option's kind and
// the way its inquiry asks to be quoted, in words; a way the desk does not
// know is refused, the record logged.
TEST_F(InquiryAnswerFamilyTest, TheOptionShowsItsStrikeKindAndMethod)
{
    struct Case {
        const char *fields; // maturity, strike, method, kind
        const char *kind;
        const char *method;
    };
    const std::vector<Case> cases = {
        {"2024052001.500VC", "Call", "波動度"},
        {"2024052001.500FP", "Put", "權利金"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        open(kOption);
        receive(inquiry("I0001", "00001", "0002", c.fields));
        EXPECT_EQ(engine->cell(5, 1), "01.500");
        EXPECT_EQ(engine->cell(7, 1), c.kind);
        EXPECT_EQ(engine->cell(8, 1), big5(c.method));
        for (const int part : {E::cBuyAmount, E::cSellAmount})
            EXPECT_EQ(cell(part), "2.5");
        for (const int part : {E::cBuyState, E::cSellState})
            EXPECT_EQ(cell(part), big5("尚未報價"));
    }
    open(kOption);
    receive(inquiry("I0001", "00001", "0002", "2024052001.500XC"));
    EXPECT_TRUE(engine->inquiries().empty());
    EXPECT_EQ(log.count(1), 1);
}

// A premium goes as typed, zero-padded to 8; a volatility as 000.0000; so
// does a change, with the side's amount.
TEST_F(InquiryAnswerFamilyTest, TheOptionsQuoteGoesInItsInquirysWay)
{
    struct Case {
        const char *fields;
        const char *typed, *sent;
        const char *changed, *changeSent;
    };
    const std::vector<Case> cases = {
        {"2024052001.500VC", "1.5", "001.5000", "99", "099.0000"},
        {"2024052001.500VC", "123.45", "123.4500", "1.2", "001.2000"},
        {"2024052001.500FP", "12345", "00012345", "250000", "00250000"},
        {"2024052001.500FP", "1234567", "01234567", "99", "00000099"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " " + c.typed);
        open(kOption);
        receive(inquiry("I0001", "00001", "0002", c.fields));
        setCell(E::cBuyRate, 1, c.typed);
        engine->cmdSendClick(hint());
        EXPECT_EQ(main.records(),
                  std::vector<std::string>{
                      sent("105", std::string("N00001Q0001I000100001B") + c.sent + "02.5")});
        receive(ack("Q0001"));
        // A scroll shows the sell side's count (0) in the counter: a change goes.
        engine->RepaintAll();
        main.clear();
        setCell(E::cBuyRate, 1, c.changed);
        engine->cmdSendClick(hint());
        EXPECT_EQ(main.records(), std::vector<std::string>{sent("118", std::string("N00002Q0001") +
                                                                           c.changeSent + "02.5")});
    }
}

// A change of the rate goes for every desk, one of the amount alone where
// the amount is part of the quote (the option's change carries it); over the
// limit warning it goes again as it went, with a new sequence number.
TEST_F(InquiryAnswerFamilyTest, AChangeAndItsResend)
{
    struct Case {
        const char *what;
        const char *rate, *amount;
        PerDesk<const char *> sent; // after the ticket; nullptr: nothing sent
    };
    const std::vector<Case> cases = {
        {"the rate", "1.3", "2.5", {"001.3000", "001.3000", "001.3000", "001.300002.5"}},
        {"the amount alone", "1.25", "3", {nullptr, nullptr, nullptr, "001.250003.0"}},
        {"both", "1.3", "3", {"001.3000", "001.3000", "001.3000", "001.300003.0"}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.what);
            open(kDesks[d]);
            receive(inquiry("I0001"));
            const std::string t = quotedBuy();
            // A scroll shows the sell side's count (0) in the counter: a
            // change goes.
            engine->RepaintAll();
            main.clear();
            setCell(E::cBuyRate, 1, c.rate);
            setCell(E::cBuyAmount, 1, c.amount);
            engine->cmdSendClick(hint());
            if (!c.sent[d]) {
                EXPECT_TRUE(main.records().empty());
                EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
                continue;
            }
            EXPECT_EQ(main.records(),
                      std::vector<std::string>{sent("118", "N00002" + t + c.sent[d])});
            EXPECT_EQ(cell(E::cBuyState), big5("申報中"));
            main.clear();
            boxes.answer(mrYes);
            receive(ack(t, "0048"));
            EXPECT_EQ(main.records(),
                      std::vector<std::string>{sent("118", "N00003" + t + c.sent[d])});
            EXPECT_EQ(engine->findQuote(t)->Counter, 1);
        }
}

// The option's amounts are part of its quote: an amount of 0 stops it as a
// rate of 0 does, the cell emptied, without a word.
TEST_F(InquiryAnswerFamilyTest, AnAmountOfZeroStopsTheOptionsQuote)
{
    const PerDesk<bool> stops = {false, false, false, true};
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const int part : {E::cBuyAmount, E::cSellAmount}) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + std::to_string(part));
            open(kDesks[d]);
            receive(inquiry("I0001"));
            setCell(part, 1, "0");
            setCell(E::cBuyRate, 1, "1.25");
            engine->cmdSendClick(hint());
            EXPECT_EQ(main.records().size(), stops[d] ? 0u : 1u);
            EXPECT_EQ(cell(part), stops[d] ? "" : "0");
            EXPECT_EQ(boxes.count(), 0);
        }
}

// The end of the count after an acknowledgement of thirty seconds: the
// answer counts on from 31 until it passes the desk's limit.
TEST_F(InquiryAnswerFamilyTest, TheCountEndFollowsTheLastValidity)
{
    const PerDesk<int> last = {60, 61, 60, 60};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        setCell(E::cBuyRate, 1, "1.25");
        engine->cmdSendClick(hint());
        const std::string t = engine->inquiryAt(1)->BuySlot;
        receive(ack(t, "0000", "030"));
        receive(countEnd(t));
        EXPECT_EQ(engine->findQuote(t)->Counter, 31);
        ticks(E::tOverTime, last[d] - 31);
        EXPECT_EQ(cell(E::cCounter), std::to_string(last[d]));
        EXPECT_EQ(cell(E::cBuyState), big5("已報價"));
        engine->tick(E::tOverTime);
        EXPECT_EQ(cell(E::cBuyState), big5("報價逾時"));
    }
}

// The acknowledgement of a change sets the validity too, except at the
// option desk, whose validity is that of a new quote's acknowledgement.
TEST_F(InquiryAnswerFamilyTest, TheValidityOfAChangesAcknowledgement)
{
    const PerDesk<int> counter = {31, 31, 31, 61};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        const std::string t = quotedBuy();
        setCell(E::cBuyRate, 1, "1.3");
        engine->cmdSendClick(hint());
        receive(ack(t, "0000", "030"));
        receive(countEnd(t));
        EXPECT_EQ(engine->findQuote(t)->Counter, counter[d]);
    }
}

TEST_F(InquiryAnswerFamilyTest, AListOfTwoAddsTwoRows)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        open(d, false);
        receive(list({d.body("00001", "0002", "I0001", d.product),
                      d.body("00002", "0003", "I0002", d.product)}));
        ASSERT_EQ(engine->inquiries().size(), 2u);
        EXPECT_EQ(cell(E::cTicket, 1), "I0001");
        EXPECT_EQ(cell(E::cTicket, 2), "I0002");
        EXPECT_EQ(engine->rowCount(), 3);
    }
}

// The option paints its ticket plain, every column up to the buy state and
// the sell state blue, and leaves a dealt side's cells as they are; the
// twins paint the ticket and a dealt side in the desktop's colour.
TEST_F(InquiryAnswerFamilyTest, TheColoursOfTheFixedCellsAndADealtSide)
{
    const int desktop = E::kDesktop;
    const PerDesk<int> ticket = {desktop, desktop, desktop, -1};
    const PerDesk<int> dealt = {desktop, desktop, desktop, -1};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        open(kDesks[d]);
        receive(inquiry("I0001"));
        engine->RepaintAll();
        EXPECT_EQ(engine->cellStyle(col(E::cTicket), 1).colour, ticket[d]);
        for (const int part : {E::cBroker, E::cTrader})
            EXPECT_EQ(engine->cellStyle(col(part), 1).colour, 0x0000FF) << part;
        const E::CellStyle counter = engine->cellStyle(col(E::cCounter), 1);
        EXPECT_EQ(counter.colour, 0xFF0000);
        EXPECT_TRUE(counter.bold);
        receive(deal(quotedBuy()));
        EXPECT_EQ(engine->cellStyle(col(E::cBuyRate), 1).colour, dealt[d]);
    }
    open(kOption);
    receive(inquiry("I0001"));
    engine->RepaintAll();
    for (const int c : {4, 5, 6, 7, 8, 9, 14})
        EXPECT_EQ(engine->cellStyle(c, 1).colour, 0x0000FF) << c;
}

// A rate the dealer typed and did not send stays through everything that
// paints its row again; sending, declining or withdrawing its side ends it.
TEST_F(InquiryAnswerFamilyTest, ATypedRateOutlivesEveryRepaintOfItsRow)
{
    struct Cause {
        const char *what;
        bool listFirst; // the window's start list taken before the inquiry
        bool quoted;    // the rate typed is a change of the buy quote
        std::function<void()> run;
    };
    const std::vector<Cause> causes = {
        {"a scroll or a resize", true, false, [this] { engine->RepaintAll(); }},
        {"the start's list, coming after the inquiry", false, false,
         [this] { receive(list({desk->body("00001", "0002", "I0001", desk->product)})); }},
        {"the inquiry received again", true, false, [this] { receive(inquiry("I0001")); }},
        {"another row's quote withdrawn", true, false,
         [this] {
             receive(inquiry("I0002", "00002"));
             const std::string other = quotedBuy("1.4", 2);
             engine->cmdCancelClick(hint(2));
             receive(withdrawAck(other));
         }},
        {"the quote's count ending", true, true,
         [this] {
             receive(countEnd(engine->inquiryAt(1)->BuySlot));
             engine->tick(E::tOverTime);
         }},
    };
    for (const Desk &d : kDesks)
        for (const Cause &c : causes) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.what);
            open(d, c.listFirst);
            receive(inquiry("I0001"));
            if (c.quoted)
                quotedBuy("1.25");
            engine->typeCell(col(E::cBuyRate), 1, "1.3");
            c.run();
            EXPECT_EQ(cell(E::cBuyRate), "1.3");
            EXPECT_EQ(engine->UnsentAnswers().size(), 1u);
            // Sent, it is the quote's: a repaint shows what went out.
            engine->cmdSendClick(hint());
            engine->RepaintAll();
            EXPECT_EQ(cell(E::cBuyRate), "1.3");
            EXPECT_TRUE(engine->UnsentAnswers().empty());
        }
    // Declined, the typed rates go.
    open(kDesks[0]);
    receive(inquiry("I0001"));
    engine->typeCell(col(E::cBuyRate), 1, "1.3");
    engine->cmdNoQuoteClick(hint());
    EXPECT_EQ(cell(E::cBuyRate), "-");
    EXPECT_TRUE(engine->UnsentAnswers().empty());
}

} // namespace inquiry_answer_family_test
