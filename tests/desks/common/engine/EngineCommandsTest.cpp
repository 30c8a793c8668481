// The commands each window family's engine answers on its frame by itself,
// with the FRA profiles and no view: each goes through the frame's dispatch
// and shows in the engine (a row, a state, a record or a box); the codes
// leave the frame with the engine.
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/common/engine/AutoTradeEngine.h"
#include "desks/common/engine/DealQueryEngine.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/engine/InquiryConfirmEngine.h"
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/engine/MarketBoardEngine.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/engine/TradeBoardEngine.h"
#include "desks/common/engine/TradeConfirmEngine.h"
#include "desks/fra/engine/FraAutoTradeProfile.h"
#include "desks/fra/engine/FraDealQueryProfile.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/fra/engine/FraMarketProfile.h"
#include "desks/fra/engine/FraQuoteProfile.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "platform/Clock.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// Each test row gets a fresh frame from this fixture, with a clock pinned to one moment so that
// anything an engine stamps with the current time repeats between runs. The engines only borrow
// the frame by reference, so an engine must be gone before newFrame replaces the frame.
class EngineCommands : public ::testing::Test
{
  public:
    // A registered frame of the window kind, as its view would hold it.
    DeskFrame &newFrame(int tag)
    {
        // Only one frame is registered at a time: the previous row's frame is unregistered here,
        // and the make_unique below destroys it when it replaces it.
        if (frame)
            frame->Unregister();
        // These recorders are cleared so that lastCode, boxTexts and the download count in each
        // drive function see only their own row's traffic.
        main.clear();
        boxes.clear();
        files.downloads.clear();
        FrameSpec spec;
        spec.tag = tag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        EXPECT_TRUE(frame->Register());
        return *frame;
    }
    void send(int code, const std::string &text = std::string())
    {
        frame->ReceiveDispatchData(code, text);
    }
    // Builds the header of a host reply addressed to this frame: code, FormID, the time "093001"
    // and a four-character error code. For example, head("1202") gives "1202" + FormID + "093001"
    // + "0000".
    std::string head(const char *code, const char *error = "0000") const
    {
        return code + frame->FormID() + "093001" + error;
    }
    // The code of the last record sent to the main window is its first four characters.
    std::string lastCode() const { return main.lastRecord().substr(0, 4); }
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> t;
        for (const auto &s : boxes.shown())
            t.push_back(s.request.text);
        return t;
    }
    // This is the file that the layout commands name as "file,section" in the deal query and trade
    // window rows.
    std::string iniFile() const { return env.dir.path().toStdString() + "/layout.ini"; }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self, owner;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
};

using CommandsDrive = std::function<std::vector<int>(EngineCommands &)>;

// Each row pairs one engine with its window tag, the command codes the engine registers and the
// function that exercises them.
struct CommandsRow {
    const char *engine;
    int tag;
    // The codes the engine answers; its view adds only those that need widgets.
    std::vector<int> codes;
    // Builds the engine on the frame and sends it its commands through the
    // frame; gives the frame's codes while the engine lived.
    CommandsDrive drive;
};

// The codes are read right after the engine is built, before anything is sent, so they are exactly
// what its constructor registered on the frame.
std::vector<int> quoteWindow(EngineCommands &t)
{
    FraQuoteProfile profile;
    QuoteWindowEngine e(profile, *t.frame, QuoteWindowHooks{});
    const std::vector<int> codes = t.frame->commandCodes();
    // Every FRA quote withdrawn: the input comes back.
    e.SetInputEnabled(false);
    // The record leaves eight spaces where a FormID would go. Input disabled beforehand must come
    // back on after it.
    t.send(cmTCPData, "0590" + std::string(8, ' ') + "093001" + "0000" + "1");
    EXPECT_TRUE(e.inputEnabled());
    EXPECT_TRUE(e.partyBrokers().empty());
    // cmReload fills partyBrokers with one entry per quote group in the environment, starting from
    // none.
    t.send(cmReload);
    EXPECT_EQ(e.partyBrokers().size(), t.env.fra.QuoteGroups.size());
    return codes;
}

std::vector<int> tradeConfirmation(EngineCommands &t)
{
    // The password matches the one passed to BtnOKClick below, so the OK click goes through and
    // sends its "1201" record.
    t.env.user.Password = "pass1111";
    int closes = 0;
    TradeConfirmEngine::Hooks hooks;
    hooks.loggedIn = [] { return true; };
    hooks.close = [&] { ++closes; };
    TradeConfirmEngine e(FraTradeProfile::confirmProfile(), *t.frame, hooks);
    const std::vector<int> codes = t.frame->commandCodes();
    TradeConfirmHandOver h;
    h.owner = std::to_string(t.owner.Handle());
    h.side = "FB";
    h.quoteTicket = "00081";
    h.maxQuantity = 5;
    h.tradeRecord = "1201" + t.frame->FormID() + "090000" + "0000" + "N" + "00000" + "T0000" +
                    "00081" + "001.8500" + "001";
    // HandOver alone is not checked; the quantity limit of 5 is expected only after the dialog
    // reply that follows.
    e.HandOver(h);
    t.send(cmDialogReply);
    EXPECT_EQ(e.quantityMax(), 5);
    e.BtnOKClick("pass1111", 2, false);
    EXPECT_EQ(t.lastCode(), "1201");
    // The host's "1202" answer carries the ticket the engine itself generated, so the status line
    // at index 1 changes only when it matches.
    t.send(cmTCPData, t.head("1202") + "00042" + e.tradeTicket() + "00517" + "Q0317");
    EXPECT_EQ(e.status()[1], big5("狀態:交易單已送達"));
    t.send(cmFormClose);
    EXPECT_EQ(closes, 1);
    return codes;
}

std::vector<int> inquiryWindow(EngineCommands &t)
{
    // A single inquiry group means that targetIndex 0 and targetValue "0002" in the entry below
    // point to it.
    t.env.fra.InquiryGroups = {{"0002", big5("大華證券"), "0002"}};
    InquiryEntry entry;
    entry.targetIndex = 0;
    entry.targetText = "0002   " + big5("大華證券");
    entry.targetValue = "0002";
    entry.amountText = "7.5";
    entry.amount = 7.5;
    const FraContractForm form = FraContract("1", "4");
    entry.contractText = form.text;
    entry.contractCode = form.code;
    entry.indexName = "Taibor";
    std::vector<std::unique_ptr<MessageSink>> dialogs;
    InquiryEngine::Hooks hooks;
    hooks.loggedIn = [] { return true; };
    hooks.entry = [&] { return entry; };
    // Each opened dialog gets its own MessageSink, kept in dialogs so its handle stays valid for
    // as long as the engine may post to it.
    hooks.openDialog = [&](const InquiryConfirmHandOver &) {
        dialogs.push_back(std::make_unique<MessageSink>());
        return dialogs.back()->Handle();
    };
    InquiryEngine e(FraInquiryProfile(), *t.frame, hooks);
    const std::vector<int> codes = t.frame->commandCodes();
    e.InquiryAction();
    EXPECT_EQ(t.lastCode(), "1101");
    // The accept reply must echo the engine's own inquiry number; it is also logged at level 0
    // with the "S->C(I)" prefix.
    const std::string accept = t.head("1110") + "00011" + e.InquiryNo();
    t.send(cmTCPData, accept);
    EXPECT_TRUE(e.inquiryAccepted());
    EXPECT_TRUE(t.log.has("S->C(I)" + accept, 0));
    // A "1107" quote from counterparty Bob on serial "00001" with ticket "Q0001" is what lets
    // TryTradeOnQuote(3, 1) pick a row.
    t.send(cmTCPData, t.head("1107") + e.InquiryNo() + "00001" + "0002" + "Bob       " + "Q0001" +
                          "B" + "001.6500" + "060" + "12.5");
    EXPECT_TRUE(e.answers().TryTradeOnQuote(3, 1));
    // The trade ticket attached to the quote ("-" without the quote).
    const auto ticket = [&] {
        const TInquiryQuote *q = e.answers().FindQuote("00001", "Q0001");
        return q ? q->TradeTicket : std::string("-");
    };
    // The "1116" record under cmConfirmSend attaches trade ticket T0009 to quote Q0001 of serial
    // 00001.
    t.send(cmConfirmSend, "1116" + t.frame->FormID() + "093010" + "0000N00020T0009" + "00001" +
                              "Q0001" + "001.6500");
    EXPECT_EQ(ticket(), "T0009");
    // The dialog's close report, under either code.
    for (int code : {cmDialogReply, cmInquiryReply}) {
        EXPECT_TRUE(e.answers().IsTradeConfirming());
        t.send(code, "00001Q0001");
        EXPECT_FALSE(e.answers().IsTradeConfirming());
        EXPECT_EQ(ticket(), "");
        EXPECT_TRUE(e.answers().TryTradeOnQuote(3, 1));
    }
    // This closes the confirmation that the loop's last TryTradeOnQuote opened, before the delete
    // command is sent.
    t.send(cmDialogReply, "00001Q0001");
    t.send(cmInquiryDelete);
    EXPECT_EQ(t.lastCode(), "1111");
    // cmInquiryDelete sends a "1111" record and moves the request state to DeleteSent.
    EXPECT_EQ(e.requestState(), InquiryEngine::RequestState::DeleteSent);
    return codes;
}

std::vector<int> inquiryConfirmation(EngineCommands &t)
{
    int closes = 0;
    InquiryConfirmEngine::Hooks hooks;
    hooks.loggedIn = [] { return true; };
    hooks.close = [&] { ++closes; };
    InquiryConfirmEngine e(FraInquiryProfile(), *t.frame, hooks);
    const std::vector<int> codes = t.frame->commandCodes();
    InquiryConfirmHandOver h;
    h.serial = "00001";
    h.quoteTicket = "Q0001";
    h.owner = std::to_string(t.owner.Handle());
    h.rate = "1.6500";
    e.HandOver(h);
    const std::string withdrawn = t.head("1109") + "00001Q0001";
    // A "1109" withdrawal record that comes through the dialog-reply command is logged with
    // "S->C(CI)" and raises the first expected box.
    t.send(cmDialogReply, withdrawn);
    EXPECT_TRUE(t.log.has("S->C(CI)" + withdrawn, 0));
    // The counterparty name is padded to ten characters here, while the box shows it trimmed after
    // the ticket.
    t.send(cmInquiryConfirm, "TimeOut" + std::string("Bob       ") + "Q0001");
    t.send(cmFormClose);
    EXPECT_EQ(t.boxTexts(),
              (std::vector<QString>{QString::fromUtf8("此筆報價單已被刪除！"),
                                    QString::fromUtf8("報價單號:Q0001\n\r交易對手:Bob\n\r"
                                                      "狀態:報價單逾時！")}));
    // Three closes are expected, one for each of the three commands sent to this dialog.
    EXPECT_EQ(closes, 3);
    return codes;
}

std::vector<int> dealQuery(EngineCommands &t)
{
    TUserTable users;
    TUserQuota quota;
    // These globals point at locals of this function; they are reset to nullptr at the end, after
    // the engine's block, so nothing is left pointing at freed objects.
    UserTable = &users;
    UserQuota = &quota;
    t.env.user.UserNumber = "10001";
    // Builds one fixed-width trader record padded to 111 characters, with user number 10001
    // matching the logged-in dealer.
    std::string user = "0001" + std::string(16, ' ') + "10001" + "dealer1" + std::string(9, ' ') +
                       big5("王大明") + std::string(4, ' ');
    user.resize(111, ' ');
    DeskDownloads::write("UXX", user + "\r\n");
    int sorts = 0;
    std::vector<std::string> printed;
    DealQueryHooks hooks;
    hooks.askSort = [&](std::string &) {
        ++sorts;
        return false;
    };
    hooks.print = [&](const std::vector<std::string> &lines) { printed = lines; };
    std::vector<int> codes;
    {
        DealQueryEngine e(*t.frame, FraDealQueryProfile(), hooks,
                          DealQueryUser{"0001", "dealer1", big5("王大明"), "10001"});
        codes = t.frame->commandCodes();
        e.FormCreate();
        // The "0594" reply names file UXX, and exactly one download starts for it.
        t.send(cmTCPData, t.head("0594") + "UXX");
        EXPECT_EQ(t.files.downloads.size(), 1u);
        // The trader list, then the query of his deals and their file.
        t.send(cmFileDone, "0000UXX");
        EXPECT_EQ(e.traders().Count(), 1);
        EXPECT_EQ(t.lastCode(), "0520");
        t.send(cmTCPData, t.head("0521") + "DQ1");
        // The deal file is written empty before its cmFileDone, because only the finish reads it;
        // an empty file is still enough to enable the query.
        DeskDownloads::write("DQ1", "");
        t.send(cmFileDone, "0000DQ1");
        EXPECT_TRUE(e.queryEnabled());
        t.send(cmSort);
        EXPECT_EQ(sorts, 1);
        t.send(cmPrint);
        EXPECT_EQ(printed, e.PrintLines());
        const std::string layout = t.iniFile() + ",Q1";
        t.send(cmSaveLayout, layout);
        EXPECT_EQ(ReadIniValue("Q1", "PAR0", t.iniFile()), e.sortSpec());
        // The reversed sort spec is written under the same key, so the load that follows is seen
        // to read from the file and not from the engine's memory.
        const std::string other = std::string(e.sortSpec().rbegin(), e.sortSpec().rend());
        WriteIniValue("Q1", "PAR0", t.iniFile(), other);
        t.send(cmLoadLayout, layout);
        EXPECT_EQ(e.sortSpec(), other);
    }
    UserTable = nullptr;
    UserQuota = nullptr;
    return codes;
}

std::vector<int> marketBoard(EngineCommands &t)
{
    MarketBoardEngine e(*t.frame, FraMarketProfile(), MarketBoardEngine::Hooks{});
    const std::vector<int> codes = t.frame->commandCodes();
    e.FormCreate();
    // This one-line market file, named by the "0515" reply and read on cmFileDone, makes row 2,
    // column 2 show " 1x 4".
    DeskDownloads::write("515", std::string("010104") + "001.6500" + "001.7000" + "001.6000" +
                                    "001.6000" + "000001250" + "\r\n");
    t.send(cmTCPData, t.head("0515") + "515");
    EXPECT_EQ(t.files.downloads.size(), 1u);
    t.send(cmFileDone, "0000515");
    EXPECT_EQ(e.rows()[2][2], " 1x 4");
    return codes;
}

std::vector<int> automaticTrade(EngineCommands &t)
{
    AutoTradeEngine e(*t.frame, FraAutoTradeProfile(), AutoTradeEngine::Hooks{});
    const std::vector<int> codes = t.frame->commandCodes();
    t.send(cmTCPData, t.head("0512") + "512");
    EXPECT_EQ(t.files.downloads.size(), 1u);
    // The file is written after the download starts and before cmFileDone, and it gives the book
    // one entry.
    DeskDownloads::write("512", "010306" + std::string("00009") + "0002" + "001.6500" + "005" +
                                    std::string(20, ' ') + "\r\n");
    t.send(cmFileDone, "0000512");
    EXPECT_EQ(e.book().Count(), 1);
    return codes;
}

std::vector<int> inquiryAnswers(EngineCommands &t)
{
    InquiryAnswerEngine e(FraInquiryAnswerProfile(), *t.frame, InquiryAnswerEngine::Hooks{});
    const std::vector<int> codes = t.frame->commandCodes();
    // Start asks for the list with a "1114" record. The "1115" reply below carries a count "01"
    // and one body, and a "1102" record through the dialog reply adds a second inquiry.
    e.Start();
    EXPECT_EQ(t.lastCode(), "1114");
    const std::string body =
        "00001" + std::string("0002") + "trader2   " + "I0001" + "0306" + "02.5" + "103015" + "01";
    t.send(cmTCPData, t.head("1115") + "01" + body);
    t.send(cmDialogReply, "1102" + std::string(8, '0') + "093002" + "0000" + "00002" + "0002" +
                              "trader2   " + "I0002" + "0306" + "02.5" + "103016" + "01");
    EXPECT_EQ(e.inquiries().size(), 2u);
    return codes;
}

std::vector<int> fraTradeWindow(EngineCommands &t)
{
    std::vector<std::unique_ptr<MessageSink>> dialogs;
    TradeBoardEngine::Hooks hooks;
    hooks.indexName = [] { return std::string("Taibor"); };
    hooks.loggedIn = [] { return true; };
    hooks.openDialog = [&](const TradeConfirmHandOver &, bool) {
        dialogs.push_back(std::make_unique<MessageSink>());
        return dialogs.back()->Handle();
    };
    TradeBoardEngine e(FraTradeProfile::instance(), *t.frame, hooks);
    const std::vector<int> codes = t.frame->commandCodes();
    e.InitQuery();
    // The same "0513" record updates the environment's quote book and is then dispatched to the
    // engine, whose row 0, column 3 shows the rate 001.8500 as "1.850".
    const std::string book = "0513000000000900000000" + std::string("1") + "0306" + "B" + "01" +
                             "1" + "00081" + "0002" + "001.8500" + "005";
    t.env.fra.UpdateQuoteBook(book);
    t.send(cmTCPData, book);
    EXPECT_EQ(e.rows()[0][3], "1.850");
    EXPECT_TRUE(e.Pick(3, 1));
    // The confirm-send text holds quote ticket 00081, trade ticket T0007 and sequence 00042, which
    // becomes the first open trade.
    t.send(cmConfirmSend, "00081T000700042");
    EXPECT_EQ(e.openTrades().items().at(0).seqNo, "00042");
    const std::string ack = t.head("1202") + "00042T0007";
    t.send(cmTCPData, ack);
    // The "1202" acknowledgement is forwarded unchanged to the dialog opened by Pick, as
    // WM_DISPATCHDATA with cmTCPData.
    EXPECT_EQ(dialogs.at(0)->texts(WM_DISPATCHDATA, cmTCPData), std::vector<std::string>{ack});
    // The dialog's reply for quote 00081 removes the open trade.
    t.send(cmDialogReply, " 3x6   00081FB");
    EXPECT_TRUE(e.openTrades().items().empty());
    const std::string layout = t.iniFile() + ",W1";
    t.send(cmSaveLayout, layout);
    // Saving writes one "T" per column, seven in all. Loading then reads back the altered string,
    // with the third column set to F.
    EXPECT_EQ(ReadIniValue("W1", "ColStr", t.iniFile()), "TTTTTTT");
    WriteIniValue("W1", "ColStr", t.iniFile(), "TTFTTTT");
    t.send(cmLoadLayout, layout);
    EXPECT_EQ(e.ColStr(), "TTFTTTT");
    return codes;
}

} // namespace

// Each row's drive must return exactly its listed codes, in order. The engine is local to the
// drive function, so it is already destroyed when the checks after the call run.
TEST_F(EngineCommands, EachEngineAnswersItsRecordCommandsWithoutItsView)
{
    const CommandsRow rows[] = {
        {"quote", 101, {cmTCPData, cmReload}, quoteWindow},
        {"trade confirmation", 103, {cmTCPData, cmFormClose, cmDialogReply}, tradeConfirmation},
        {"inquiry",
         103,
         {cmTCPData, cmDialogReply, cmInquiryReply, cmInquiryDelete, cmConfirmSend},
         inquiryWindow},
        {"inquiry confirmation",
         108,
         {cmFormClose, cmDialogReply, cmInquiryConfirm},
         inquiryConfirmation},
        {"deal query",
         105,
         {cmTCPData, cmFileDone, cmSort, cmPrint, cmLoadLayout, cmSaveLayout},
         dealQuery},
        {"market board", 106, {cmTCPData, cmFileDone}, marketBoard},
        {"automatic trade", 505, {cmTCPData, cmFileDone}, automaticTrade},
        {"inquiry answers", 104, {cmTCPData, cmDialogReply}, inquiryAnswers},
        {"FRA trade window",
         102,
         {cmTCPData, cmDialogReply, cmLoadLayout, cmSaveLayout, cmConfirmSend},
         fraTradeWindow},
    };
    for (const CommandsRow &r : rows) {
        SCOPED_TRACE(r.engine);
        newFrame(r.tag);
        EXPECT_EQ(r.drive(*this), r.codes);
        // Gone with the engine: the frame runs nothing of it any more.
        EXPECT_TRUE(frame->commandCodes().empty());
        // No code was set twice.
        EXPECT_EQ(log.count(2), 0);
    }
    // The last row's frame is unregistered here. The fixture's unique_ptr frees it afterwards.
    frame->Unregister();
}
