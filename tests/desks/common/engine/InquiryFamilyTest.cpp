// The inquiry window family of every desk built so far, one expected column
// per desk: the new inquiry byte for byte with its contract (FRA), tenor
// (IRS) or bond and contract date (bond forward, no rate index), the
// contracts and tenors each desk refuses, the check order, the whole market
// expanded, what each desk logs, the
// refused trade acknowledgement, the deal line, the quote validity that the
// windows of one desk share, the trade record of the confirmation and its
// results, and the mends that hold for every desk.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/engine/ForInquiryProfile.h"
#include "desks/bondoption/engine/OptInquiryProfile.h"
#include "desks/common/engine/InquiryConfirmEngine.h"
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/irs/engine/IrsInquiryProfile.h"
#include "platform/Clock.h"

#include <array>
#include <cstring>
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

// The bond forward contract: a bond and the contract date that many days
// after the test's day (2024/05/06).
void forContract(InquiryEntry &e, const std::string &bond, const std::string &days)
{
    long long n = 0;
    parseIntText(days, n);
    const QDate today(2024, 5, 6);
    ForInquiryContract(e, bond, today.addDays(n), today, {"A140101", "A140102", "B07061 "});
}

// The bond option contract: a bond and a contract date as the bond
// forward's, strike 1.5, Call, volatilities.
void optContract(InquiryEntry &e, const std::string &bond, const std::string &days)
{
    long long n = 0;
    parseIntText(days, n);
    const QDate today(2024, 5, 6);
    OptInquiryTerms t;
    t.bond = bond;
    t.strike = "1.5";
    t.date = today.addDays(n);
    OptInquiryContract(e, t, today);
}

const std::array<Desk, 4> kDesks = {{
    {"FRA", FraInquiryProfile, 103, fraContract, "1", "4"},
    {"IRS", IrsInquiryProfile, 203, irsTenor, "2", "6"},
    {"FOR", ForInquiryProfile, 303, forContract, "A140101", "14"},
    {"OPT", OptInquiryProfile, 403, optContract, "A140101", "14"},
}};
// The desks whose contract is a form or a tenor of two numbers.
constexpr size_t kNumberContracts = 2;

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
    // The desk's answer column at a place of the twelve columns of the desks
    // without a quote method.
    int col(int c) const
    {
        const int method = desk.profile().answerColumn(InquiryProfile::AnswerRole::Method);
        return method >= 0 && c >= method ? c + 1 : c;
    }
    // A deal notice written in the layout of the desks before the option's
    // (its quantity right after the dealer), moved into the desk's own.
    std::string inLayout(std::string rec) const
    {
        const int gap = desk.profile().fields.dealQuantity.pos - 42;
        if (gap > 0 && rec.size() > 41)
            rec.insert(41, std::string(size_t(gap), ' '));
        return rec;
    }
    // A row's cells in those twelve columns.
    InquiryAnswers::Row row(int r) const
    {
        const InquiryAnswers::Row &all = engine->answers().cells()[size_t(r - 1)];
        InquiryAnswers::Row twelve;
        for (int c = 0; c < 12; ++c)
            twelve.push_back(all[size_t(col(c))]);
        return twelve;
    }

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
        for (TTradeObj *p : products()) {
            p->InquiryGroups = {
                {"****", big5("三家"), "0002, 0003,0004"}, {"0001", big5("台灣第一銀行"), "0001"},
                {"0002", big5("大華證券"), "0002"},        {"****", big5("全市場"), "A"},
                {"****", big5("含自家"), "0003,0001"},
            };
            p->Brokers = {"0001=" + big5("台灣第一銀行"), "0002=" + big5("大華證券"),
                          "0003=" + big5("永昌票券"), "0004=" + big5("南山銀行")};
        }
    }
    std::vector<TTradeObj *> products() { return {&env.fra, &env.irs, &env.bf, &env.opt}; }
    // A fresh window of the desk, its entry for one dealer, 7.5 億 and a
    // contract the desk takes.
    Window &open(const Desk &d)
    {
        windows.clear();
        env.user.SeqNo = 10;
        env.fra.IOINumber = env.irs.IOINumber = env.bf.IOINumber = env.opt.IOINumber = 0;
        env.fra.TradeNumber = env.irs.TradeNumber = env.bf.TradeNumber = env.opt.TradeNumber = 4;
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
        std::array<std::array<const char *, 2>, 4> contract; // per desk
        // Per desk: from position 34 on, the contract, the option's strike,
        // method and call/put, amount, index, count, codes.
        std::array<std::string, 4> tail;
        std::array<const char *, 4> shown; // the inquiry grid's contract cell
    };
    const std::string three = "003" + std::string("000200030004");
    const std::vector<Case> cases = {
        {"one dealer",
         2,
         5,
         {{{"1", "4"}, {"2", "6"}, {"A140101", "14"}, {"A140101", "14"}}},
         {"0104" + std::string("05.0") + "01" + "001" + "0002",
          "0206" + std::string("05.0") + "01" + "001" + "0002",
          "A140101" + std::string("20240520") + "05.0" + "001" + "0002",
          "A140101" + std::string("20240520") + "001.50VC" + "05.0" + "001" + "0002"},
         {"1X4", "2年6月", "2024/05/20/", "A140101"}},
        {"a group",
         0,
         12.5,
         {{{"3", "6"}, {"10", "0"}, {"B07061 ", "1"}, {"B07061 ", "1"}}},
         {"0306" + std::string("12.5") + "01" + three, "1000" + std::string("12.5") + "01" + three,
          "B07061 " + std::string("20240507") + "12.5" + three,
          "B07061 " + std::string("20240507") + "001.50VC" + "12.5" + three},
         {"3X6", "10年0月", "2024/05/07/", "B07061"}},
        {"the whole market: every dealer but the own firm",
         3,
         0.1,
         {{{"1", "4"}, {"2", "6"}, {"A140102", "30"}, {"A140102", "30"}}},
         {"0104" + std::string("00.1") + "01" + three, "0206" + std::string("00.1") + "01" + three,
          "A140102" + std::string("20240605") + "00.1" + three,
          "A140102" + std::string("20240605") + "001.50VC" + "00.1" + three},
         {"1X4", "2年6月", "2024/06/05/", "A140102"}},
        {"a group holding the own firm sends it too",
         4,
         99.9,
         {{{"1", "4"}, {"2", "6"}, {"A140101", "14"}, {"A140101", "14"}}},
         {"0104" + std::string("99.9") + "01" + "002" + "00030001",
          "0206" + std::string("99.9") + "01" + "002" + "00030001",
          "A140101" + std::string("20240520") + "99.9" + "002" + "00030001",
          "A140101" + std::string("20240520") + "001.50VC" + "99.9" + "002" + "00030001"},
         {"1X4", "2年6月", "2024/05/20/", "A140101"}},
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
                w.code("101") + w.formId() + "093000" + "0000N00011I0001" + c.tail[d];
            EXPECT_EQ(main.records(), std::vector<std::string>{rec});
            EXPECT_EQ(w.engine->contract(), big5(c.shown[d]));
            EXPECT_EQ(boxes.count(), 0);
        }
    // The bond forward grid shows the bond beside the date.
    Window &w = open(kDesks[2]);
    w.engine->InquiryAction();
    EXPECT_EQ(w.engine->inquiryCells(),
              (std::vector<std::string>{big5("大華證券"), "2024/05/20/", "A140101"}));
}

// The checks in their order, for every desk: the own firm first, then an
// open dialog, a pending request, the target, the amount, the contract and
// the size of the target's list.
TEST_F(InquiryFamilyTest, TheChecksInTheirOrder)
{
    const char *own = "不可對自己所在交易商詢價！";
    const char *target = "未選取報價播送對象,請選取播送對象！";
    const char *amount = "交易金額需大於0，小於100億！";
    const char *tooMany = "詢價對象超過 51 家交易商，請選取較小的詢價群組！";
    struct Case {
        const char *what;
        int item;
        double amount;
        bool contractOk;
        int dealers; // the whole market's size (0: the fixture's four)
        const char *box;
    };
    const std::vector<Case> cases = {
        {"own firm before an empty amount", 1, 0, false, 0, own},
        {"no target before the amount", -1, 0, false, 0, target},
        {"0 億", 2, 0, false, 0, amount},
        {"100 億", 2, 100, true, 0, amount},
        {"the contract after the amount", 2, 5, false, 0, nullptr},
        {"52 dealers of the whole market beside the own firm", 3, 5, true, 53, tooMany},
        {"51 dealers of the whole market beside the own firm", 3, 5, true, 52, ""},
    };
    const std::array<const char *, 4> refusal = {"契約形式錯誤，需大於0且後大於前！",
                                                 "契約年限不可為0年0月！", "契約期限需大於今日",
                                                 "契約期限需大於今日"};
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.what);
            Window &w = open(kDesks[d]);
            if (c.dealers)
                for (TTradeObj *p : products()) {
                    p->Brokers.clear();
                    for (int i = 0; i < c.dealers; ++i)
                        p->Brokers.push_back((i ? std::to_string(1001 + i) : "0001") + "=X");
                }
            pick(w, c.item);
            w.entry.amount = c.amount;
            if (!c.contractOk)
                kDesks[d].contract(w.entry, "0", "0");
            w.engine->InquiryAction();
            const char *box = c.box ? c.box : refusal[d];
            if (*box) {
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8(box));
                EXPECT_TRUE(main.records().empty());
            } else {
                ASSERT_EQ(main.records().size(), 1u);
                EXPECT_EQ(boxes.count(), 0);
            }
            SetUp();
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
    for (size_t d = 0; d < kNumberContracts; ++d)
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

// The bond forward contract: a date after today and a bond of the desk's
// list (a typed code that is none would shift the fields behind it).
TEST_F(InquiryFamilyTest, TheBondForwardContractsRefused)
{
    const char *date = "契約期限需大於今日";
    const char *bond = "請輸入可電腦議價的債券代號!!";
    struct Case {
        const char *bond, *days;
        const char *box; // nullptr: sent, with these bytes at 34-48
        const char *sent;
    };
    const std::vector<Case> cases = {
        {"A140101", "0", date, nullptr},
        {"A140101", "-3", date, nullptr},
        {"A140101", "1", nullptr, "A14010120240507"},
        {"B07061", "7", nullptr, "B07061 20240513"},
        {"A1401", "7", bond, nullptr},
        {"A1401011", "7", bond, nullptr},
        {"", "7", bond, nullptr},
        {"X999999", "0", date, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bond) + " +" + c.days);
        Window &w = open(kDesks[2]);
        forContract(w.entry, c.bond, c.days);
        w.engine->InquiryAction();
        if (c.box) {
            EXPECT_TRUE(main.records().empty());
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        } else {
            ASSERT_EQ(main.records().size(), 1u);
            EXPECT_EQ(main.lastRecord().substr(33, 15), c.sent);
        }
    }
}

TEST_F(InquiryFamilyTest, WhatEachDeskLogs)
{
    struct Case {
        const char *what;
        // Runs the event; the line it should log (level 0 unless said).
        std::function<std::string(Window &)> run;
        int level;
        std::array<bool, 4> logged;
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
         {true, false, true, true}},
        {"the dialog's close report by cmInquiryReply",
         [](Window &w) {
             w.frame->ReceiveDispatchData(cmInquiryReply, "00001Q0001");
             return std::string(LogMark::ReceivedInquiry) + "00001Q0001";
         },
         0,
         {true, false, true, true}},
        {"the dialog's close report by cmDialogReply",
         [](Window &w) {
             w.frame->ReceiveDispatchData(cmDialogReply, "00001Q0001");
             return std::string(LogMark::ReceivedInquiry) + "00001Q0001";
         },
         0,
         {true, true, true, true}},
        {"an unknown numeric code",
         [](Window &w) {
             w.engine->ProcessTcpData(w.code("199") + w.formId() + "093000" + "0000");
             return big5("詢價：收到不明FunCode=") + w.code("199");
         },
         1,
         {false, true, true, true}},
        {"a code that is no number",
         [](Window &w) {
             w.engine->ProcessTcpData("12AB" + w.formId() + "093000" + "0000");
             return big5("詢價：收到不明FunCode=12AB");
         },
         1,
         {true, true, true, true}},
        {"a quote's diagnostic line",
         [](Window &w) {
             w.accept();
             w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
             return std::string("pTicket.UesrName") + "Bob";
         },
         0,
         {true, false, false, false}},
        {"the dealer and trader as the dialog opens",
         [](Window &w) {
             w.accept();
             w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
             w.engine->answers().TryTradeOnQuote(w.col(2), 1);
             return std::string("BrokerName=0002Bob");
         },
         0,
         {true, false, false, false}},
    };
    for (size_t d = 0; d < kDesks.size(); ++d)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kDesks[d].name) + " " + c.what);
            Window &w = open(kDesks[d]);
            const std::string line = c.run(w);
            EXPECT_EQ(log.has(line, c.level), c.logged[d]);
        }
    // An unknown rate index names the desk's record; a desk without an
    // index sends all the same.
    const std::array<const char *, 4> tails = {" FI01不送出", " II01不送出", nullptr, nullptr};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        Window &w = open(kDesks[d]);
        w.entry.indexName = "Nowhere";
        w.engine->InquiryAction();
        if (!tails[d]) {
            EXPECT_EQ(main.records().size(), 1u) << kDesks[d].name;
            continue;
        }
        EXPECT_TRUE(log.has(big5("找不到利率指標對應編號，指標名稱: Nowhere") + big5(tails[d]), 1))
            << kDesks[d].name;
        EXPECT_TRUE(main.records().empty());
    }
}

TEST_F(InquiryFamilyTest, ARefusedAcknowledgementAndTheDeal)
{
    const std::array<const char *, 4> status = {
        "收到交易單回應錯誤[T0009][資料格式錯誤]", "收到交易單回應錯誤[資料格式錯誤]",
        "收到交易單回應錯誤[T0009][資料格式錯誤]", "收到交易單回應錯誤[T0009][資料格式錯誤]"};
    const std::array<const char *, 4> line = {"10：15：30 Fra 賣出 1X4 1.6500 大華證券",
                                              "10：15：30 Irs 賣出 2年6月 1.6500 大華證券",
                                              "10：15：30 For 賣出 2024/05/20/ 1.6500 大華證券",
                                              "10：15：30 Opt 賣出 A140101 1.6500 大華證券"};
    const std::array<std::string, 4> failureText = {"", "", std::string(10, ' '),
                                                    std::string(10, ' ')};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        Window &w = open(kDesks[d]);
        w.accept();
        w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
        ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(w.col(2), 1));
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093010" +
                                             "0000N00020T0009" + "00001" + "Q0001" + "001.6500");
        w.engine->ProcessTcpData(w.code("117") + w.formId() + "093011" + "0002" + "00020" +
                                 "T0009");
        EXPECT_EQ(w.engine->info(), big5(status[d]));
        // The dialog gets it in the deal notice's own layout, under its code
        // (the bond forward one with its blank failure text).
        EXPECT_EQ(w.dialogs[0]->texts(WM_DISPATCHDATA, cmDialogReply),
                  std::vector<std::string>{w.inLayout(
                      w.code("220") + "00000000" + "093011" + "0002" + "T0009" + "00001" + "Q0001" +
                      "0002" + "001" + "001.6500" + "093011" + failureText[d])});
        // Traded again, and dealt: the deal line names the desk and the contract.
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093012" +
                                             "0000N00021T0010" + "00001" + "Q0001" + "001.6500");
        w.engine->ProcessTcpData(w.inLayout(w.code("220") + w.formId() + "093013" + "0000" +
                                            "T0010" + "00001" + "Q0001" + "0002" + "001" +
                                            "001.6500" + "101530"));
        EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice),
                  std::vector<std::string>{big5(line[d])});
        EXPECT_EQ(w.row(1)[4], big5("成交"));
    }
}

// A failed deal gives the quote the dealer its record names, as a deal does:
// after "0009" the quote is tradable again, on that dealer.
TEST_F(InquiryFamilyTest, AFailedDealTakesTheRecordsDealer)
{
    for (const Desk &d : kDesks) {
        SCOPED_TRACE(d.name);
        Window &w = open(d);
        w.accept();
        w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
        ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(w.col(2), 1));
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093010" +
                                             "0000N00020T0009" + "00001" + "Q0001" + "001.6500");
        w.engine->ProcessTcpData(w.inLayout(w.code("220") + w.formId() + "093011" + "0009" +
                                            "T0009" + "00001" + "Q0001" + "0003" + "001" +
                                            "001.6500" + "093011"));
        const TInquiryQuote *q = w.engine->answers().FindQuote("00001", "Q0001");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->BrokerID, "0003");
        EXPECT_EQ(q->state, TInquiryQuote::Quoted);
        ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(w.col(2), 1));
        EXPECT_EQ(w.handOvers.back().traderText, "0003Bob");
    }
}

// The listing titles the desk's contract column (the bond forward desk's
// bond) and names the dealer's firm in the desk's words; IRS prints no
// settlement date line (it has no date to show), so the dealer's line stays
// the sixth. FRA and IRS pad a cell on the left, as their grids centre or
// right-align it; the bond desks' left-aligned grids pad it on the right.
TEST_F(InquiryFamilyTest, TheListing)
{
    env.user.BrokerName = big5("台灣第一銀行");
    env.user.UserName = big5("王大明");
    const std::array<const char *, 4> title = {"契約形式", "契約年限", "債券代號", "債券代號"};
    const std::array<const char *, 4> contract = {"    大華證券      1X4", "    大華證券   2年6月",
                                                  "大華證券     A140101 ", "大華證券     A140101 "};
    const std::array<const char *, 4> firm = {
        "交易商   : ", "交易商   : ", "證券商   : ", "交易商   : "};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        Window &w = open(kDesks[d]);
        w.accept();
        w.engine->ProcessTcpData(w.quote("Q0001", 'B'));
        const auto lines = w.engine->PrintLines();
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[4], std::string(105, '='));
        EXPECT_EQ(lines[5].substr(0, 11), big5(firm[d]));
        EXPECT_EQ(lines[7].substr(13, 8), big5(title[d]));
        EXPECT_EQ(lines[9].substr(0, 21), big5(contract[d]));
        // The buy quote: its ticket, state, amount and rate.
        const std::array<const char *, 4> quote = {
            "Q0001   已報價     12.5    1.650", "Q0001   已報價     12.5    1.650",
            "Q0001 已報價   12.5     1.6500  ", "Q0001 已報價   12.5     1.65    "};
        const size_t at = lines[9].find("Q0001");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(lines[9].substr(at, 32), big5(quote[d]));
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
    EXPECT_NE(ForInquiryProfile().framedRow, IrsInquiryProfile().framedRow);
    EXPECT_NE(ForInquiryProfile().quoteValidity, FraInquiryProfile().quoteValidity);
    EXPECT_NE(OptInquiryProfile().quoteValidity, ForInquiryProfile().quoteValidity);
    EXPECT_NE(OptInquiryProfile().framedRow, ForInquiryProfile().framedRow);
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
        ASSERT_TRUE(q.engine->answers().TryTradeOnQuote(q.col(2), 1));
        EXPECT_EQ(q.handOvers.back().quoteTicket, "Q0002");
        // A decline of a counterparty that quoted goes into its own row, and
        // its live quotes can no longer be traded.
        Window &n = open(d);
        n.accept();
        n.engine->ProcessTcpData(n.quote("Q0001", 'S'));
        n.engine->ProcessTcpData(n.code("104") + n.formId() + "093002" + "0000" + "0" + "I0001" +
                                 "00001" + "0002" + fitBig5("Bob", 10));
        ASSERT_EQ(n.engine->answers().cells().size(), 1u);
        EXPECT_EQ(n.row(1)[4] + "|" + n.row(1)[9], big5("不報價") + "|" + big5("不報價"));
        EXPECT_EQ(n.engine->answers().FindQuote("00001", "Q0001")->state, TInquiryQuote::Withdrawn);
        EXPECT_FALSE(n.engine->answers().TryTradeOnQuote(n.col(9), 1));
        // A new inquiry over a standing one: Yes deletes it first, and the
        // new one goes out only after the deletion's reply.
        Window &r = open(d);
        r.accept();
        main.clear();
        boxes.answer(mrYes);
        r.engine->InquiryAction();
        ASSERT_EQ(main.records().size(), 1u);
        EXPECT_EQ(main.lastRecord().substr(0, 4), r.code("111"));
        r.engine->ProcessTcpData(r.code("110") + r.formId() + "093003" + "0000" + "00012" +
                                 "I0001");
        ASSERT_EQ(main.records().size(), 2u);
        EXPECT_EQ(main.lastRecord().substr(0, 4) + main.lastRecord().substr(28, 5),
                  r.code("101") + "I0002");
    }
}

// The answers, for every desk: a two-sided answer in one row, a one-sided
// sell, the countdown of "060" to the 61st tick, another inquiry number
// ignored, no dialog on an expired quote or one of the own firm, "0009"
// back to a live quote with its counter kept; amounts and yields in the
// desk's form.
TEST_F(InquiryFamilyTest, TheAnswersOfEveryDesk)
{
    const std::array<const char *, 4> shown = {"5|1.650", "5|1.650", "5.0|1.6500", "5.0|1.65"};
    for (size_t d = 0; d < kDesks.size(); ++d) {
        SCOPED_TRACE(kDesks[d].name);
        Window &w = open(kDesks[d]);
        w.accept();
        auto amount = [](std::string rec, const char *a) { return rec.replace(63, 4, a); };
        w.engine->ProcessTcpData(amount(w.quote("Q0001", 'B'), "05.0"));
        w.engine->ProcessTcpData(w.quote("Q0002", 'S', "060", "001.7000"));
        ASSERT_EQ(w.engine->answers().cells().size(), 1u) << "two sides, one row";
        EXPECT_EQ(w.row(1)[4] + "|" + w.row(1)[9], big5("已報價") + "|" + big5("已報價"));
        EXPECT_EQ(w.row(1)[5] + "|" + w.row(1)[6], shown[d]);
        // A one-sided sell of another counterparty.
        std::string sell = w.quote("Q0007", 'S');
        sell.replace(32, 14, "0003" + fitBig5("Carl", 10));
        w.engine->ProcessTcpData(sell);
        ASSERT_EQ(w.engine->answers().cells().size(), 2u);
        EXPECT_EQ(w.row(2)[4] + "|" + w.row(2)[9], big5("尚未報價") + "|" + big5("已報價"));
        // A quote of another inquiry number changes nothing.
        const auto before = w.engine->answers().cells();
        std::string other = w.quote("Q0009", 'B');
        other.replace(22, 5, "I0099");
        w.engine->ProcessTcpData(other);
        EXPECT_EQ(w.engine->answers().cells(), before);
        // A quote of the own firm opens no dialog.
        std::string own = w.quote("Q0011", 'B');
        own.replace(32, 14, "0001" + fitBig5("Me", 10));
        w.engine->ProcessTcpData(own);
        EXPECT_FALSE(w.engine->answers().TryTradeOnQuote(w.col(2), 3));
        // Traded, refused with "0009": live again, its counter kept.
        for (int i = 0; i < 20; ++i)
            w.engine->answers().countdown().tick();
        ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(w.col(9), 1));
        w.engine->answers().ResetTradeTicket(w.code("116") + w.formId() + "093010" +
                                             "0000N00020T0005" + "00001" + "Q0002" + "001.7000");
        w.engine->ProcessTcpData(w.inLayout(w.code("220") + w.formId() + "093013" + "0009" +
                                            "T0005" + "00001" + "Q0002" + "0002" + "001" +
                                            "001.7000" + "093013"));
        EXPECT_EQ(w.row(1)[9] + "|" + w.row(1)[11], big5("已報價") + "|20");
        w.engine->answers().ReleaseQuoteDialog("00001Q0002");
        // 60 seconds counted, the 61st expires: no dialog then.
        for (int i = 20; i < 60; ++i)
            w.engine->answers().countdown().tick();
        EXPECT_EQ(w.row(1)[2] + "|" + w.row(1)[4], "60|" + big5("已報價"));
        w.engine->answers().countdown().tick();
        EXPECT_EQ(w.row(1)[2] + "|" + w.row(1)[4], "60|" + big5("報價逾時"));
        EXPECT_FALSE(w.engine->answers().TryTradeOnQuote(w.col(2), 1));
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
        env.bf.TradeNumber = 70;
        env.opt.TradeNumber = 90;
        // The texts of the desk's deal notice.
        env.ap->ErrMsgList = {"12200006=" + big5("FRA 查無此筆交易"),
                              "22200006=" + big5("IRS 查無此筆交易"),
                              "32200006=" + big5("FOR 查無此筆交易"),
                              "42200006=" + big5("OPT 查無此筆交易"), "0003=" + big5("錯誤的說明")};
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
    const std::array<const char *, 4> ticket = {"T0009", "T0042", "T0071", "T0091"};
    const std::array<const char *, 4> noSuch = {"FRA 查無此筆交易", "IRS 查無此筆交易",
                                                "FOR 查無此筆交易", "OPT 查無此筆交易"};
    // The option's failure box names the dealer without trailing blanks.
    const std::array<const char *, 4> dealer = {"0002   ", "0002   ", "0002   ", "0002"};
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
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("契約形式：") + QString::fromStdString(desk.a + "/" + desk.b) +
                      QString::fromUtf8("\r\n殖利率：1.6500\r\n買賣別：確定賣出\r\n交易券商：") +
                      dealer[d] + QString::fromUtf8("\r\n報價單號：Q0001\r\n交易單號：") +
                      ticket[d] + "\r\n" + QString::fromUtf8(noSuch[d]));
        EXPECT_TRUE(closed);
    }
}

// The dialog of every desk: ten wrong passwords each refused and nothing
// sent, the yield 1.5 sent as 001.5000, the 32nd second of the wait gives up.
TEST_F(InquiryConfirmFamilyTest, PasswordsYieldAndTheWait)
{
    for (const Desk &desk : kDesks) {
        SCOPED_TRACE(desk.name);
        open(desk);
        for (int i = 0; i < 10; ++i)
            engine->BtnOKClick("wrong" + std::to_string(i), false);
        EXPECT_EQ(boxes.count(), 10);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入正確密碼!!"));
        EXPECT_TRUE(main.records().empty());
        EXPECT_FALSE(engine->trading());
        InquiryConfirmHandOver h = engine->quote();
        h.rate = "1.5";
        engine->HandOver(h);
        engine->BtnOKClick(" pass1111 ", false);
        ASSERT_EQ(main.records().size(), 1u);
        EXPECT_EQ(main.lastRecord().substr(43, 8), "001.5000");
        for (int i = 0; i < InquiryConfirmEngine::kLastCount; ++i)
            engine->timer1().tick();
        EXPECT_EQ(engine->counter(), 31);
        EXPECT_FALSE(closed);
        engine->timer1().tick();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("等待成交超出時間！"));
        EXPECT_TRUE(closed);
    }
}

// The option's own terms: strike, method and call/put in the record; the
// strike, then the bond, refused before the request state and the amount;
// the type a quote is drawn by and handed to the dialog is the one its
// inquiry was sent with, whatever the window is set to later.
TEST_F(InquiryFamilyTest, TheOptionTerms)
{
    const Desk &opt = kDesks[3];
    auto terms = [](Window &w, const char *bond, const char *strike, bool put, bool premium) {
        OptInquiryTerms t;
        t.bond = bond;
        t.strike = strike;
        t.put = put;
        t.premium = premium;
        t.date = QDate(2024, 5, 20);
        OptInquiryContract(w.entry, t, QDate(2024, 5, 6));
    };
    struct Case {
        const char *bond, *strike;
        bool put, premium;
        double amount;
        const char *sent; // positions 34-60; nullptr: refused with box
        const char *box;
    };
    const std::vector<Case> cases = {
        {"A140101", "2.5", true, true, 5, "A14010120240520002.50FP05.0", nullptr},
        {"A140101", "1.5", false, false, 12.5, "A14010120240520001.50VC12.5", nullptr},
        {"B07061", "123.45", false, true, 0.1, "B07061 20240520123.45FC00.1", nullptr},
        // The strike first, before the amount's check.
        {"A140101", "0", false, false, 0, nullptr, "履約利率必需大於0！"},
        {"A140101", "", false, false, 5, nullptr, "履約利率必需大於0！"},
        {"", "0", false, false, 5, nullptr, "履約利率必需大於0！"},
        {"   ", "1.5", false, false, 0, nullptr, "請選取債券代號！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bond) + " " + c.strike);
        Window &w = open(opt);
        terms(w, c.bond, c.strike, c.put, c.premium);
        w.entry.amount = c.amount;
        w.engine->InquiryAction();
        if (c.sent) {
            ASSERT_EQ(main.records().size(), 1u);
            EXPECT_EQ(main.lastRecord().substr(33, 27), c.sent);
            EXPECT_EQ(main.lastRecord().size(), 67u);
        } else {
            EXPECT_TRUE(main.records().empty());
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        }
    }
    // Refused before the request state: a window waiting on its inquiry
    // still tells the dealer.
    Window &busy = open(opt);
    busy.engine->InquiryAction();
    ASSERT_EQ(busy.engine->requestState(), InquiryEngine::RequestState::NewSent);
    terms(busy, "A140101", "0", false, false);
    busy.engine->InquiryAction();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("履約利率必需大於0！"));
    // The grid keeps the amount, "Put" and the date behind the strike.
    Window &w = open(opt);
    terms(w, "A140101", "2.5", true, true);
    w.engine->InquiryAction();
    EXPECT_EQ(w.engine->inquiryCells(),
              (std::vector<std::string>{big5("大華證券"), "A140101", "2.50"}));
    EXPECT_EQ(w.engine->storedCells(), (std::vector<std::string>{"Put", "2024/05/20"}));
}

TEST_F(InquiryFamilyTest, TheOptionQuoteKeepsItsInquirysMethod)
{
    Window &w = open(kDesks[3]);
    OptInquiryTerms t;
    t.bond = "A140101";
    t.strike = "1.5";
    t.premium = true;
    t.date = QDate(2024, 5, 20);
    OptInquiryContract(w.entry, t, QDate(2024, 5, 6));
    w.accept();
    // The window is switched to volatilities after sending: nothing changes
    // until the next inquiry.
    t.premium = false;
    OptInquiryContract(w.entry, t, QDate(2024, 5, 6));
    w.engine->ProcessTcpData(w.quote("Q0001", 'B', "060", "00000875"));
    w.engine->ProcessTcpData(w.quote("Q0002", 'S', "060", "00000910"));
    const InquiryAnswers::Row &row = w.engine->answers().cells()[0];
    ASSERT_EQ(row.size(), 13u);
    EXPECT_EQ(row[2], big5("權利金"));
    EXPECT_EQ(row[7] + "|" + row[8], "875|910");
    ASSERT_TRUE(w.engine->answers().TryTradeOnQuote(3, 1));
    EXPECT_EQ(w.handOvers.back().method, "F");
    EXPECT_EQ(w.handOvers.back().rate, "875");
    EXPECT_EQ(w.handOvers.back().strike + "|" + w.handOvers.back().callPut, "1.50|Call");
    EXPECT_EQ(w.handOvers.back().dueDate, "2024/05/20");
    // The method column and nothing opens a dialog at 0-2.
    for (int c : {0, 1, 2})
        EXPECT_FALSE(w.engine->answers().TryTradeOnQuote(c, 1)) << c;
    // A volatility inquiry next: its quotes are volatilities; a row made by
    // a sell quote leaves the method column empty.
    Window &v = open(kDesks[3]);
    t.premium = false;
    OptInquiryContract(v.entry, t, QDate(2024, 5, 6));
    v.accept();
    v.engine->ProcessTcpData(v.quote("Q0003", 'S', "060", "018.5000"));
    v.engine->ProcessTcpData(v.quote("Q0004", 'B', "060", "018.1250"));
    std::string other = v.quote("Q0005", 'S', "060", "020.0000");
    other.replace(32, 14, "0003" + fitBig5("Carl", 10));
    v.engine->ProcessTcpData(other);
    const auto &cells = v.engine->answers().cells();
    EXPECT_EQ(cells[0][2] + "|" + cells[0][7] + "|" + cells[0][8],
              big5("波動度") + "|18.125|18.50");
    EXPECT_EQ(cells[1][2] + "|" + cells[1][8], "|20.00");
    ASSERT_TRUE(v.engine->answers().TryTradeOnQuote(7, 1));
    EXPECT_EQ(v.handOvers.back().rate, "18.1250");
}

// Typed into the strike box, character by character: at most three digits
// before the point (a fourth becomes it), one point, two decimals, six
// characters; Backspace always.
TEST(OptStrikeKeyTest, TheStrikeRule)
{
    struct Case {
        const char *text;
        char key, result;
    };
    const std::vector<Case> cases = {
        {"", '1', '1'},         {"12", '3', '3'},   {"123", '4', '.'}, {"123.", '4', '4'},
        {"12.34", '5', 0},      {"1.5", '.', 0},    {"15", '.', '.'},  {"1.2", '3', '3'},
        {"123.45", '\b', '\b'}, {"123.45", 'x', 0}, {"12", 'x', 'x'},  {"", '.', '.'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OptStrikeKey(c.text, std::strlen(c.text), c.key), c.result)
            << c.text << " + " << c.key;
}

// The option dialog's trade record by the method its quote came in, its
// deal box naming the counterparty, the quantity of 48-50.
TEST_F(InquiryConfirmFamilyTest, TheOptionRateByMethodAndItsDealBox)
{
    const Desk &opt = kDesks[3];
    env.ap->BrokerList = {"0002=" + big5("大華證券   ")};
    struct Case {
        const char *method, *rate, *sent;
    };
    const std::vector<Case> cases = {
        {"V", "12.5", "012.5000"},     {"V", "12.5000", "012.5000"},   {"F", "875", "00000875"},
        {"F", "99999999", "99999999"}, {"F", "123456789", "???.????"}, {"F", "8.5", "???.????"},
        {"F", "abc", "???.????"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.rate);
        open(opt);
        InquiryConfirmHandOver h = engine->quote();
        h.method = c.method;
        h.rate = c.rate;
        engine->HandOver(h);
        engine->BtnOKClick("pass1111", false);
        ASSERT_EQ(main.records().size(), 1u);
        EXPECT_EQ(main.lastRecord().substr(43, 8), c.sent);
        EXPECT_EQ(log.has(big5("詢確：成交利率轉換錯誤[") + c.rate + "]", 1),
                  std::string(c.sent) == "???.????");
    }
    open(opt);
    engine->BtnOKClick("pass1111", false);
    std::string deal = result(opt, "0000", "T0091");
    deal.replace(47, 3, "002");
    engine->ProcessTcpData(deal);
    EXPECT_EQ(
        boxes.lastText(),
        QString::fromUtf8("報價單號: Q0001\n\r交易對手: 大華證券\n\r交易數量: 002\n\r狀態:成交"));
    EXPECT_TRUE(closed);
}

} // namespace inquiry_family_test
