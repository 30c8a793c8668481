// The inquiry window family of every desk built so far, one expected column
// per desk: the new inquiry byte for byte with its contract (FRA) or tenor
// (IRS), the contracts and tenors each desk refuses, what each desk logs, the
// refused trade acknowledgement, the deal line, the quote validity that the
// windows of one desk share, the trade record of the confirmation and its
// results, and the mends that hold for every desk.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/engine/InquiryConfirmEngine.h"
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/irs/engine/IrsInquiryProfile.h"
#include "platform/Clock.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

// Named: the unity build puts several desks' case tables in one unit.
namespace inquiry_family_test
{

struct Desk {
    const char *name;
    const InquiryProfile &(*profile)();
    int tag;
    // The entry's contract part from the desk's two texts (FRA: start and
    // end month; IRS: years and months).
    void (*contract)(InquiryEntry &, const std::string &, const std::string &);
    std::string a, b; // a contract each desk takes
};

void fraContract(InquiryEntry &e, const std::string &a, const std::string &b)
{
    const FraContractForm f = FraContract(a, b);
    e.contractText = f.text;
    e.contractCode = f.code;
    e.contractValid = f.valid;
}

void irsTenor(InquiryEntry &e, const std::string &a, const std::string &b)
{
    const IrsTenor t = IrsInquiryTenor(a, b);
    e.contractText = t.text;
    e.contractCode = t.code;
    e.contractValid = t.valid;
    e.contractError = t.error;
}

const std::array<Desk, 2> kDesks = {{
    {"FRA", FraInquiryProfile, 103, fraContract, "1", "4"},
    {"IRS", IrsInquiryProfile, 203, irsTenor, "2", "6"},
}};

// One inquiry window of a desk: its frame and engine, and the dialogs it opened.
struct Window {
    Window(const Desk &d, const InquiryEntry &e) : desk(d), entry(e)
    {
        FrameSpec spec;
        spec.tag = d.tag;
        spec.sendForm = SendForm::Parts;
        spec.sendMark = LogMark::SentInquiry;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        registered = frame->Register();
        InquiryEngine::Hooks hooks;
        hooks.loggedIn = [] { return true; };
        hooks.entry = [this] { return entry; };
        hooks.openDialog = [this](const InquiryConfirmHandOver &h) -> WindowHandle {
            handOvers.push_back(h);
            dialogs.push_back(std::make_unique<MessageSink>());
            return dialogs.back()->Handle();
        };
        engine = std::make_unique<InquiryEngine>(d.profile(), *frame, hooks);
    }
    ~Window()
    {
        engine.reset();
        frame->Unregister();
    }
    std::string code(const char *lastThree) const
    {
        return std::string(desk.profile().replyCode.substr(0, 1)) + lastThree;
    }
    std::string formId() const { return frame->FormID(); }
    // The inquiry sent and accepted.
    void accept()
    {
        engine->InquiryAction();
        engine->ProcessTcpData(code("110") + formId() + "093000" + "0000" + "00011" +
                               engine->InquiryNo());
    }
    std::string quote(const std::string &ticket, char side, const std::string &validity = "060",
                      const std::string &rate = "001.6500") const
    {
        return code("107") + formId() + "093001" + "0000" + engine->InquiryNo() + "00001" + "0002" +
               fitBig5("Bob", 10) + ticket + std::string(1, side) + rate + validity + "12.5";
    }
    const InquiryAnswers::Row &row(int r) const { return engine->answers().cells()[size_t(r - 1)]; }

    const Desk &desk;
    InquiryEntry entry;
    MessageSink self;
    std::unique_ptr<DeskFrame> frame;
    bool registered = false;
    std::unique_ptr<InquiryEngine> engine;
    std::vector<InquiryConfirmHandOver> handOvers;
    std::vector<std::unique_ptr<MessageSink>> dialogs;
};

class InquiryFamilyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("永昌票券"),
                              "0004=" + big5("南山銀行")};
        env.ap->ErrMsgList = {"0002=" + big5("資料格式錯誤")};
        for (TTradeObj *p :
             {static_cast<TTradeObj *>(&env.fra), static_cast<TTradeObj *>(&env.irs)})
            p->InquiryGroups = {
                {"****", big5("三家"), "0002, 0003,0004"},
                {"0001", big5("台灣第一銀行"), "0001"},
                {"0002", big5("大華證券"), "0002"},
            };
    }
    // A fresh window of the desk, its entry for one dealer, 7.5 億 and a
    // contract the desk takes.
    Window &open(const Desk &d)
    {
        windows.clear();
        env.user.SeqNo = 10;
        env.fra.IOINumber = env.irs.IOINumber = 0;
        env.fra.TradeNumber = env.irs.TradeNumber = 4;
        Window &w = another(d);
        main.clear();
        boxes.clear();
        log.lines.clear();
        return w;
    }
    // Another window beside the open ones.
    Window &another(const Desk &d)
    {
        InquiryEntry e;
        e.amountText = "7.5";
        e.amount = 7.5;
        e.indexName = "Taibor";
        d.contract(e, d.a, d.b);
        windows.push_back(std::make_unique<Window>(d, e));
        Window &w = *windows.back();
        pick(w, 2);
        return w;
    }
    void pick(Window &w, int item)
    {
        const auto &g = env.fra.InquiryGroups;
        w.entry.targetIndex = item;
        w.entry.targetText =
            item < 0 ? std::string() : g[size_t(item)].Code + "   " + g[size_t(item)].Name;
        w.entry.targetValue = item < 0 ? std::string() : g[size_t(item)].Value;
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::vector<std::unique_ptr<Window>> windows;
};

TEST_F(InquiryFamilyTest, TheNewInquiryByteForByte)
{
    struct Case {
        const char *what;
        int item;
        double amount;
        std::array<std::array<const char *, 2>, 2> contract; // per desk
        std::array<const char *, 2> code;                    // positions 34-37
        std::string tail;                                    // amount, index, count, codes
        std::array<const char *, 2> shown;                   // the inquiry grid's text
    };
    const std::vector<Case> cases = {
        {"one dealer",
         2,
         5,
         {{{"1", "4"}, {"2", "6"}}},
         {"0104", "0206"},
         "05.0" + std::string("01") + "001" + "0002",
         {"1X4", "2年6月"}},
        {"a group",
         0,
         12.5,
         {{{"3", "6"}, {"10", "0"}}},
         {"0306", "1000"},
         "12.5" + std::string("01") + "003" + "000200030004",
         {"3X6", "10年0月"}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.what);
            Window &w = open(kDesks[d]);
            pick(w, c.item);
            w.entry.amount = c.amount;
            kDesks[d].contract(w.entry, c.contract[d][0], c.contract[d][1]);
            w.engine->InquiryAction();
            const std::string rec =
                w.code("101") + w.formId() + "093000" + "0000N00011I0001" + c.code[d] + c.tail;
            EXPECT_EQ(main.records(), std::vector<std::string>{rec});
            EXPECT_EQ(w.engine->contract(), big5(c.shown[d]));
            EXPECT_EQ(boxes.count(), 0);
        }
}

// FRA refuses a contract by its months; IRS (a mend) a tenor whose years or
// months are no whole number from 0 to 99 (no "00" sent, no field shifted),
// and 0 years with 0 months, naming the field. The amount is checked first.
TEST_F(InquiryFamilyTest, TheContractsEachDeskRefuses)
{
    const char *fraBox = "契約形式錯誤，需大於0且後大於前！";
    const char *years = "契約年限的「年」需為0到99的整數！";
    const char *months = "契約年限的「月」需為0到99的整數！";
    struct Case {
        const char *a, *b;
        std::array<const char *, 2> result; // the box, or the code sent at 34-37
        bool sent[2];
    };
    const std::vector<Case> cases = {
        {"abc", "6", {fraBox, years}, {false, false}},
        {"100", "0", {fraBox, years}, {false, false}},
        {"-1", "0", {fraBox, years}, {false, false}},
        {"2.5", "0", {fraBox, years}, {false, false}},
        {"0", "0", {fraBox, "契約年限不可為0年0月！"}, {false, false}},
        {"2", "x", {fraBox, months}, {false, false}},
        {"2", "100", {fraBox, months}, {false, false}},
        {"0", "6", {fraBox, "0006"}, {false, true}},
        {"99", "99", {fraBox, "9999"}, {false, true}},
        {"2", "6", {"0206", "0206"}, {true, true}},
        {" 3", "9 ", {"0309", "0309"}, {true, true}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " [" + c.a + "][" + c.b + "]");
            Window &w = open(kDesks[d]);
            kDesks[d].contract(w.entry, c.a, c.b);
            w.engine->InquiryAction();
            if (c.sent[d]) {
                ASSERT_EQ(main.records().size(), 1u);
                EXPECT_EQ(main.lastRecord().substr(33, 4), c.result[d]);
                EXPECT_EQ(boxes.count(), 0);
            } else {
                EXPECT_TRUE(main.records().empty());
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.result[d]));
                EXPECT_EQ(w.engine->requestState(), InquiryEngine::RequestState::Idle);
            }
        }
    // The amount is checked before the contract in both.
    for (const Desk &d : kDesks) {
        Window &w = open(d);
        d.contract(w.entry, "0", "0");
        w.entry.amount = 0;
        w.engine->InquiryAction();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易金額需大於0，小於100億！")) << d.name;
    }
}

TEST_F(InquiryFamilyTest, WhatEachDeskLogs)
{
    struct Case {
        const char *what;
        // Runs the event; the line it should log (level 0 unless said).
        std::function<std::string(Window &)> run;
        int level;
        std::array<bool, 2> logged;
    };
    const std::vector<Case> cases = {
        {"a record on entry",
         [](Window &w) {
             const std::string rec =
                 w.code("110") + w.formId() + "093000" + "0000" + "00011" + "I0009";
             w.frame->ReceiveDispatchData(cmTCPData, rec);
             return std::string(LogMark::ReceivedInquiry) + rec;
         },
         0,
         {true, false}},
        {"the dialog's close report by cmInquiryReply",
         [](Window &w) {
             w.frame->ReceiveDispatchData(cmInquiryReply, "00001Q0001");
             return std::string(LogMark::ReceivedInquiry) + "00001Q0001";
         },
         0,
         {true, false}},
        {"the dialog's close report by cmDialogReply",
         [](Window &w) {
             w.frame->ReceiveDispatchData(cmDialogReply, "00001Q0001");
             return std::string(LogMark::ReceivedInquiry) + "00001Q0001";
         },
         0,
         {true, true}},
        {"an unknown numeric code",
         [](Window &w) {
             w.engine->ProcessTcpData(w.code("199") + w.formId() + "093000" + "0000");
             return big5("詢價：收到不明FunCode=") + w.code("199");
         },
         1,
         {false, true}},
        {"a code that is no number",
         [](Window &w) {
             w.engine->ProcessTcpData("12AB" + w.formId() + "093000" + "0000");
             return big5("詢價：收到不明FunCode=12AB");
         },
         1,
         {true, true}},
        {"a quote's diagnostic line",
         [](Window &w) {
             w.accept();
             w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
             return std::string("pTicket.UesrName") + "Bob";
         },
         0,
         {true, false}},
        {"the dealer and trader as the dialog opens",
         [](Window &w) {
             w.accept();
             w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
             w.engine->answers().TryTradeOnQuote(2, 1);
             return std::string("BrokerName=0002Bob");
         },
         0,
         {true, false}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.what);
            Window &w = open(kDesks[d]);
            const std::string line = c.run(w);
            EXPECT_EQ(log.has(line, c.level), c.logged[d]);
        }
    // An unknown rate index names the desk's record.
    const std::array<const char *, 2> tails = {" FI01不送出", " II01不送出"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        Window &w = open(kDesks[d]);
        w.entry.indexName = "Nowhere";
        w.engine->InquiryAction();
        EXPECT_TRUE(log.has(big5("找不到利率指標對應編號，指標名稱: Nowhere") + big5(tails[d]), 1))
            << kDesks[d].name;
        EXPECT_TRUE(main.records().empty());
    }
}

TEST_F(InquiryFamilyTest, ARefusedAcknowledgementAndTheDeal)
{
    const std::array<const char *, 2> status = {"收到交易單回應錯誤[T0009][資料格式錯誤]",
                                                "收到交易單回應錯誤[資料格式錯誤]"};
    const std::array<const char *, 2> line = {"10：15：30 Fra 賣出 1X4 1.6500 大華證券",
                                              "10：15：30 Irs 賣出 2年6月 1.6500 大華證券"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        Window &w = open(kDesks[d]);
        w.accept();
        w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
        ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(2, 1));
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093010" +
                                             "0000N00020T0009" + "00001" + "Q0001" + "001.6500");
        w.engine->ProcessTcpData(w.code("117") + w.formId() + "093011" + "0002" + "00020" +
                                 "T0009");
        EXPECT_EQ(w.engine->info(), big5(status[d]));
        // The dialog gets it in the deal notice's own layout, under its code.
        EXPECT_EQ(w.dialogs[0]->texts(WM_DISPATCHDATA, cmDialogReply),
                  std::vector<std::string>{w.code("220") + "00000000" + "093011" + "0002" +
                                           "T0009" + "00001" + "Q0001" + "0002" + "001" +
                                           "001.6500" + "093011"});
        // Traded again, and dealt: the deal line names the desk and the contract.
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093012" +
                                             "0000N00021T0010" + "00001" + "Q0001" + "001.6500");
        w.engine->ProcessTcpData(w.code("220") + w.formId() + "093013" + "0000" + "T0010" +
                                 "00001" + "Q0001" + "0002" + "001" + "001.6500" + "101530");
        EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice),
                  std::vector<std::string>{big5(line[d])});
        EXPECT_EQ(w.row(1)[4], big5("成交"));
    }
}

// The listing titles the desk's contract column; IRS prints no settlement
// date line (it has no date to show), so the dealer's line stays the sixth.
TEST_F(InquiryFamilyTest, TheListing)
{
    env.user.BrokerName = big5("台灣第一銀行");
    env.user.UserName = big5("王大明");
    const std::array<const char *, 2> title = {"契約形式", "契約年限"};
    const std::array<const char *, 2> contract = {"     1X4", "  2年6月"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        Window &w = open(kDesks[d]);
        w.accept();
        w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
        const auto lines = w.engine->PrintLines();
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[4], std::string(105, '='));
        EXPECT_EQ(lines[5].substr(0, 11), big5("交易商   : "));
        EXPECT_EQ(lines[7].substr(13, 8), big5(title[d]));
        EXPECT_EQ(lines[9].substr(13, 8), big5(contract[d]));
    }
}

// One quote validity and one framed row per desk: every window of the desk
// shares them, no window of another desk.
TEST_F(InquiryFamilyTest, TheQuoteValidityIsOneForTheWindowsOfADesk)
{
    Window &fra = open(kDesks[0]);
    Window &irsA = another(kDesks[1]);
    Window &irsB = another(kDesks[1]);
    for (Window *w : {&fra, &irsA, &irsB}) {
        ASSERT_TRUE(w->registered);
        w->accept();
    }
    fra.engine->ProcessTcpData(fra.quote("Q0001", 'B', "045"));
    irsA.engine->ProcessTcpData(irsA.quote("Q0001", 'B', "030"));
    EXPECT_EQ(irsB.engine->answers().validity(), 30);
    EXPECT_EQ(fra.engine->answers().validity(), 45);
    // The other IRS window's quote counts to the validity the first one got.
    irsB.engine->ProcessTcpData(irsB.quote("Q0002", 'S', "030"));
    irsA.engine->ProcessTcpData(irsA.quote("Q0003", 'S', "010"));
    for (int i = 0; i < 11; ++i)
        irsB.engine->answers().countdown().tick();
    EXPECT_EQ(irsB.row(1)[9], big5("報價逾時"));
    EXPECT_EQ(fra.engine->answers().validity(), 45);
    EXPECT_NE(FraInquiryProfile().framedRow, nullptr);
    EXPECT_NE(FraInquiryProfile().framedRow, IrsInquiryProfile().framedRow);
}

// FRA desk III's mends, through the shared engine, for every desk.
TEST_F(InquiryFamilyTest, TheMendsHoldForEveryDesk)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        // A time-out leaves the window usable.
        Window &w = open(d);
        w.engine->InquiryAction();
        for (int i = 0; i < 31; ++i)
            w.engine->inquiryWait().tick();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("新增詢價單超出時間！"));
        EXPECT_EQ(w.engine->requestState(), InquiryEngine::RequestState::Idle);
        EXPECT_TRUE(w.engine->inputsEnabled());
        // More counterparty codes than the record holds are refused whole.
        Window &big = open(d);
        std::string codes;
        for (int i = 0; i < 52; ++i)
            codes += (i ? "," : "") + std::to_string(1000 + i);
        big.entry.targetValue = codes;
        big.engine->InquiryAction();
        EXPECT_TRUE(main.records().empty());
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("詢價對象超過 51 家交易商，請選取較小的詢價群組！"));
        // A new ticket on a side ends the quote it showed there.
        Window &q = open(d);
        q.accept();
        q.engine->ProcessTcpData(q.quote("Q0001", 'B'));
        q.engine->ProcessTcpData(q.quote("Q0002", 'B', "060", "001.6400"));
        const TInquiryQuote *old = q.engine->answers().FindQuote("00001", "Q0001");
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->state, TInquiryQuote::Withdrawn);
        ASSERT_TRUE(q.engine->answers().TryTradeOnQuote(2, 1));
        EXPECT_EQ(q.handOvers.back().quoteTicket, "Q0002");
    }
}

// The confirmation of each desk: its trade record under the inquiry window's
// key, its ticket from the desk's product, its results.
class InquiryConfirmFamilyTest : public ::testing::Test
{
  protected:
    void open(const Desk &d)
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        env.user.Password = "pass1111";
        env.user.SeqNo = 19;
        env.fra.TradeNumber = 8;
        env.irs.TradeNumber = 41;
        // The texts of the desk's deal notice.
        env.ap->ErrMsgList = {"12200006=" + big5("FRA 查無此筆交易"),
                              "22200006=" + big5("IRS 查無此筆交易"), "0003=" + big5("錯誤的說明")};
        FrameSpec spec;
        spec.tag = d.profile().confirm.tag;
        spec.sendForm = SendForm::Parts;
        spec.sendMark = LogMark::SentInquiryConfirm;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        InquiryConfirmEngine::Hooks hooks;
        hooks.loggedIn = [] { return true; };
        hooks.close = [this] {
            if (engine->CloseQuery()) {
                engine->FormClose();
                closed = true;
            }
        };
        engine = std::make_unique<InquiryConfirmEngine>(d.profile(), *frame, hooks);
        InquiryConfirmHandOver h;
        h.serial = "00001";
        h.quoteTicket = "Q0001";
        h.ownerKey = "0007";
        h.owner = std::to_string(owner.Handle());
        h.contract = d.a + "/" + d.b;
        h.rate = "1.6500";
        h.amount = "5";
        h.buyQuote = true;
        h.traderText = "0002Bob";
        engine->HandOver(h);
        main.clear();
        owner.received.clear();
        boxes.clear();
        closed = false;
    }
    void TearDown() override
    {
        engine.reset();
        if (frame)
            frame->Unregister();
    }
    static std::string digit(const Desk &d) { return d.profile().tradeCode.substr(0, 1); }
    std::string result(const Desk &d, const std::string &code, const std::string &ticket) const
    {
        return digit(d) + "220" + "00000007" + "093012" + code + ticket + "00001" + "Q0001" +
               "0002" + "003" + "001.6500" + "093059";
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self, owner;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 10))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<InquiryConfirmEngine> engine;
    bool closed = false;
};

TEST_F(InquiryConfirmFamilyTest, TheTradeRecordAndItsResults)
{
    const std::array<const char *, 2> ticket = {"T0009", "T0042"};
    const std::array<const char *, 2> noSuch = {"FRA 查無此筆交易", "IRS 查無此筆交易"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        const Desk &desk = kDesks[d];
        SCOPED_TRACE(desk.name);
        open(desk);
        engine->BtnOKClick("pass1111", false);
        const std::string rec = digit(desk) + "116" + "00000007" + "093010" + "0000" + "N" +
                                "00020" + ticket[d] + "00001" + "Q0001" + "001.6500";
        EXPECT_EQ(rec.size(), 51u);
        EXPECT_EQ(main.records(), std::vector<std::string>{rec});
        EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend), std::vector<std::string>{rec});
        // Another ticket's result leaves the wait running.
        engine->ProcessTcpData(result(desk, "0000", "T0999"));
        EXPECT_TRUE(engine->trading());
        EXPECT_EQ(boxes.count(), 0);
        // "0003" is told with the text of the desk's "0006"; the box keeps
        // the label of the contract form.
        engine->ProcessTcpData(result(desk, "0003", ticket[d]));
        EXPECT_EQ(
            boxes.lastText(),
            QString::fromUtf8("契約形式：") + QString::fromStdString(desk.a + "/" + desk.b) +
                QString::fromUtf8("\r\n殖利率：1.6500\r\n買賣別：確定賣出\r\n交易券商：0002   "
                                  "\r\n報價單號：Q0001\r\n交易單號：") +
                ticket[d] + "\r\n" + QString::fromUtf8(noSuch[d]));
        EXPECT_TRUE(closed);
    }
}

} // namespace inquiry_family_test
