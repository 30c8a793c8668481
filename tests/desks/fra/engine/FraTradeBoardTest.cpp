// The FRA trade board: the board from FraObj's book, 0513 in both
// views, the colour letters, the pick and its 1201, the replies routed to
// their dialogs, the columns and the close rule.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/common/engine/TradeBoardEngine.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// A side of a contract's book as 0513 carries it.
std::string book(const std::string &contract, char side, const std::string &index,
                 const std::vector<std::string> &entries, int count = -1)
{
    // The count written after the index is the number of entries unless a non-negative count is
    // passed. A test passes one to make the record disagree with its own entries: count 2 with one
    // 20-byte entry gives the log line with "[筆數2/長度20]" checked below.
    std::string rec = "0513000000000900000000" + std::string("1") + contract + side + index +
                      std::to_string(count < 0 ? int(entries.size()) : count);
    // Entries follow the count with no separator, so every entry must keep the fixed width that
    // entry() builds.
    for (const std::string &e : entries)
        rec += e;
    return rec;
}

// No padding is added here, so each caller gives fixed-width parts: "00081" + "0002" + "001.8500"
// + "005" makes the 20 bytes per entry that the engine expects.
std::string entry(const std::string &ticket, const std::string &dealer, const std::string &rate,
                  const std::string &qty)
{
    return ticket + dealer + rate + qty;
}

// Each test gets a registered frame and an engine whose hooks only record what they are asked:
// dialogs opened, height fits, and the login state the test sets.
class FraTradeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FrameSpec spec;
        spec.tag = 102;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        // Registration is asserted in SetUp so that a failure stops the test before an engine is
        // built on an unregistered frame.
        ASSERT_TRUE(frame->Register());
        TradeBoardEngine::Hooks hooks;
        hooks.indexName = [] { return std::string("Taibor"); };
        // The hook reads the fixture field on each call, so a test can change loggedIn between
        // calls, as the CloseQuery checks do.
        hooks.loggedIn = [this] { return loggedIn; };
        hooks.fitHeight = [this] { ++fits; };
        // Each opened dialog gets its own MessageSink, and its handle is returned to the engine. A
        // test can then read what the engine later posts to the dialog through
        // dialogs[i]->received.
        hooks.openDialog = [this](const TradeConfirmHandOver &h, bool buy) -> WindowHandle {
            handOvers.push_back(h);
            buys.push_back(buy);
            dialogs.push_back(std::make_unique<MessageSink>());
            return dialogs.back()->Handle();
        };
        // The engine is built on *frame, so the frame must exist first.
        engine = std::make_unique<TradeBoardEngine>(FraTradeProfile::instance(), *frame, hooks);
        // Every caption checked below starts with this prefix, followed by the shown contract in
        // brackets.
        engine->setCaptionPrefix(big5("遠期利率交易(Taibor)"));
    }
    void TearDown() override
    {
        // The engine goes before the frame it was built on is unregistered.
        engine.reset();
        frame->Unregister();
    }
    void apply(const std::string &rec)
    {
        // The shared quote book is updated before the engine sees the record, because the engine
        // reads the book when a 0513 arrives.
        env.fra.UpdateQuoteBook(rec);
        engine->ProcessTcpData(rec);
    }
    // Rows are 1-based here: row(1) is rows()[0].
    const TradeBoardEngine::Row &row(int r) const { return engine->rows()[size_t(r - 1)]; }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    // The clock is fixed at 09:30:00, which appears as "093000" in the prepared 1201 record and in
    // the replies built in the tests.
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<TradeBoardEngine> engine;
    // handOvers, buys and dialogs grow together, one element per opened dialog, so index i refers
    // to the same dialog in all three.
    std::vector<TradeConfirmHandOver> handOvers;
    std::vector<bool> buys;
    std::vector<std::unique_ptr<MessageSink>> dialogs;
    bool loggedIn = true;
    int fits = 0;
};

TEST_F(FraTradeTest, AnEmptyBookShowsOneEmptyRowAndAllContracts)
{
    // With nothing in the book, the all-contracts view still has one row, with every cell empty.
    engine->InitQuery();
    ASSERT_EQ(engine->rows().size(), 1u);
    for (const std::string &cell : row(1))
        EXPECT_TRUE(cell.empty());
    EXPECT_EQ(fromBig5(engine->caption()), QString::fromUtf8("遠期利率交易(Taibor) [全部契約]"));
}

TEST_F(FraTradeTest, QuoteBookChanges)
{
    // Only index "01" quotes reach this board, so 0609, quoted on index "02", gets no row.
    env.fra.UpdateQuoteBook(book("0306", 'B', "01", {entry("00081", "0002", "001.8500", "005")}));
    env.fra.UpdateQuoteBook(book("0306", 'S', "01", {entry("00082", "0003", "001.9000", "002")}));
    env.fra.UpdateQuoteBook(book("0103", 'S', "01", {entry("00083", "0002", "001.7000", "001")}));
    env.fra.UpdateQuoteBook(book("0609", 'B', "02", {entry("00084", "0002", "001.6000", "001")}));
    engine->InitQuery();
    // Sorted by contract; the other index's quote is not on this board.
    ASSERT_EQ(engine->rows().size(), 2u);
    // Contract codes are shown as tenors five characters wide: "0103" becomes " 1x3 " and "1224"
    // becomes "12x24". Rows are sorted by contract.
    EXPECT_EQ(row(1)[0], " 1x3 ");
    EXPECT_EQ(row(2)[0], " 3x6 ");
    EXPECT_EQ(row(2)[2], "5");
    // The stored rate "001.8500" is shown without leading zeros and with three decimals: "1.850".
    EXPECT_EQ(row(2)[3], "1.850");
    EXPECT_EQ(row(2)[4], "1.900");
    EXPECT_EQ(row(2)[5], "2");
    // Columns 7 and 8 hold the index of the buy side and the sell side; index "01" shows as "1".
    EXPECT_EQ(row(2)[7], "1");
    EXPECT_EQ(row(2)[8], "1");
    EXPECT_EQ(row(1)[3], ""); // no buy quote: no rate, quantity or index
    EXPECT_EQ(row(1)[7], "");

    struct Case {
        const char *what;
        std::string rec;
        size_t rows;
        int row, col;
        const char *cell;
    };
    // The cases run in order on one board, so each one sees what the earlier ones left. The buy
    // side stays at 1.850 until the nine-entry record shows its best rate, 1.950. The two
    // malformed records are logged and change nothing.
    const std::vector<Case> cases = {
        {"another index", book("0306", 'B', "02", {entry("00090", "0004", "001.9900", "001")}), 2,
         2, 3, "1.850"},
        {"too short for its count",
         book("0306", 'B', "01", {entry("00091", "0004", "001.9900", "001")}, 2), 2, 2, 3, "1.850"},
        {"shorter than its header", "0513000000000900000000" + std::string("10306B"), 2, 2, 3,
         "1.850"},
        {"count 0 empties the side", book("0306", 'S', "01", {}), 2, 2, 4, ""},
        {"more entries than the view shows",
         book("0306", 'B', "01",
              {entry("00092", "0004", "001.9500", "009"), entry("00093", "0004", "001.9400", "001"),
               entry("00094", "0004", "001.9300", "001"), entry("00095", "0004", "001.9200", "001"),
               entry("00096", "0004", "001.9100", "001"), entry("00097", "0004", "001.9000", "001"),
               entry("00098", "0004", "001.8900", "001"), entry("00099", "0004", "001.8800", "001"),
               entry("00100", "0004", "001.8700", "001")}),
         2, 2, 3, "1.950"},
        {"a contract not listed",
         book("1224", 'S', "01", {entry("00101", "0004", "002.1000", "003")}), 3, 3, 4, "2.100"},
    };
    for (const Case &c : cases) {
        apply(c.rec);
        // c.what labels any failure with the case that caused it.
        ASSERT_EQ(engine->rows().size(), c.rows) << c.what;
        EXPECT_EQ(row(c.row)[size_t(c.col)], c.cell) << c.what;
    }
    // The new contract stands at the bottom with only its name on the other side.
    EXPECT_EQ(row(3)[0], "12x24");
    EXPECT_EQ(row(3)[3], "");
    EXPECT_EQ(row(3)[1], "");
    // The sell side of 3x6 was emptied by the count-0 case.
    EXPECT_EQ(row(2)[5], "");
    EXPECT_TRUE(log.has(big5("報價異動筆數與長度不符[筆數2/長度20]每筆長度應為20 bytes"), 1));
    EXPECT_TRUE(log.contains(big5("報價異動長度不足[")));
}

TEST_F(FraTradeTest, PriceLevelColours)
{
    apply(
        book("0306", 'B', "01",
             {entry("00081", "0002", "001.8500", "005"), entry("00082", "0003", "001.8500", "001"),
              entry("00083", "0004", "001.8450", "002")}));
    apply(book("0306", 'S', "01", {entry("00084", "0002", "001.9000", "005")}));
    // Item 2 in the contract list is 3x6. Picking one contract switches to the one-contract view,
    // which shows six levels of depth.
    ASSERT_TRUE(engine->CboBondChange(2)); // 3x6
    EXPECT_TRUE(engine->oneKey());
    ASSERT_EQ(engine->rows().size(), 6u);
    EXPECT_EQ(fromBig5(engine->caption()), QString::fromUtf8("遠期利率交易(Taibor) [0306]"));
    // Both rows at the best buy rate 1.8500 are "B", the next rate 1.8450 is "R", and the levels
    // with no entry are "N". The sell side has one entry, so only its first row is "B".
    const char *buy[] = {"B", "B", "R", "N", "N", "N"};
    const char *sell[] = {"B", "N", "N", "N", "N", "N"};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(row(r)[0], " 3x6 ") << r;
        EXPECT_EQ(engine->colours()[size_t(r - 1)][2], buy[r - 1]) << r;
        EXPECT_EQ(engine->colours()[size_t(r - 1)][3], buy[r - 1]) << r;
        EXPECT_EQ(engine->colours()[size_t(r - 1)][4], sell[r - 1]) << r;
        EXPECT_EQ(engine->colours()[size_t(r - 1)][5], sell[r - 1]) << r;
    }
    EXPECT_EQ(TradeBoardEngine::LetterColour("B"), 0xC1FFFFu);
    EXPECT_EQ(TradeBoardEngine::LetterColour("R"), 0xFCD0ADu);
    // Any 0513 reads the book again in this view, whatever its index.
    env.fra.UpdateQuoteBook(book("0306", 'B', "01", {}));
    engine->ProcessTcpData(book("0609", 'S', "02", {}));
    EXPECT_EQ(row(1)[3], "");
    EXPECT_EQ(engine->colours()[0][3], "N");
}

TEST_F(FraTradeTest, ADoubleClickOpensOneDialogPerQuoteWithThePreparedRequest)
{
    apply(book("0306", 'B', "01", {entry("00081", "0002", "001.8525", "005")}));
    apply(book("0306", 'S', "01", {entry("00082", "0003", "001.9000", "001")}));
    engine->InitQuery();
    // Not a quote: the contract and dealer columns, the index columns, the
    // title row, an empty cell.
    for (auto [c, r] : {std::pair{0, 1}, {1, 1}, {6, 1}, {7, 1}, {8, 1}, {3, 0}, {3, 2}})
        EXPECT_FALSE(engine->Pick(c, r)) << c << "," << r;
    EXPECT_TRUE(handOvers.empty());

    ASSERT_TRUE(engine->Pick(3, 1));
    ASSERT_EQ(handOvers.size(), 1u);
    const TradeConfirmHandOver &h = handOvers[0];
    EXPECT_TRUE(buys[0]);
    // The time field comes from the fixed clock. The ticket 00081 and the raw book rate 001.8525
    // appear at the end of the record.
    EXPECT_EQ(h.tradeRecord,
              "1201" + frame->FormID() + "093000" + "0000N00000T000000081001.8525001");
    EXPECT_EQ(h.tradeRecord.size(), 49u);
    // Picking a buy quote makes the dealer the seller, so the side is "FB" and the label reads
    // 己方賣出.
    EXPECT_EQ(h.side, "FB");
    EXPECT_EQ(h.sideLabel, big5("己方賣出"));
    // The hand-over rate drops leading zeros but keeps all four decimals of the book rate.
    EXPECT_EQ(h.rate, "1.8525");
    EXPECT_EQ(h.contract, " 3x6 ");
    // The most the dealer may trade is the quote's quantity, "005".
    EXPECT_EQ(h.maxQuantity, 5);
    // The owner is the handle of the sink that the frame was built with, written as decimal text.
    EXPECT_EQ(h.owner, std::to_string(self.Handle()));
    EXPECT_FALSE(engine->selectionEnabled());
    ASSERT_EQ(engine->openTrades().items().size(), 1u);

    // The same quote again (its quantity cell): the open dialog comes forward.
    EXPECT_TRUE(engine->Pick(2, 1));
    EXPECT_EQ(handOvers.size(), 1u);
    QCoreApplication::processEvents();
    const auto &got = dialogs[0]->received;
    EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                            [](const WindowMessage &m) { return m.msg == WM_BRINGTOFRONT; }));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const WindowMessage &m) {
        return m.msg == WM_DISPATCHDATA && m.wParam == cmDialogReply;
    }));

    // The sell quote: the dealer buys.
    ASSERT_TRUE(engine->Pick(4, 1));
    EXPECT_FALSE(buys[1]);
    EXPECT_EQ(handOvers[1].side, "FS");
    EXPECT_EQ(handOvers[1].sideLabel, big5("己方買進"));

    // The window stays open while a dialog is, as long as a user is logged in.
    EXPECT_FALSE(engine->CloseQuery());
    EXPECT_TRUE(log.contains(big5("尚有交易確認視窗未關閉")));
    loggedIn = false;
    EXPECT_TRUE(engine->CloseQuery());
    loggedIn = true;
    // A reply names the contract padded to seven characters, then the ticket and the side. Each
    // one removes its open trade, and once both are gone, closing and selection return.
    engine->DialogReply(" 3x6   00081FB");
    engine->DialogReply(" 3x6   00082FS");
    EXPECT_TRUE(engine->CloseQuery());
    EXPECT_TRUE(engine->selectionEnabled());
}

TEST_F(FraTradeTest, TwoDialogsEachGetTheirOwnReplies)
{
    apply(book("0306", 'B', "01", {entry("00081", "0002", "001.8500", "005")}));
    apply(book("0306", 'S', "01", {entry("00082", "0003", "001.9000", "001")}));
    engine->InitQuery();
    ASSERT_TRUE(engine->Pick(3, 1));
    ASSERT_TRUE(engine->Pick(4, 1));
    // A hand-over gives the ticket first, then the trade number (T0007) and the sequence number
    // (00042). The replies are matched by these numbers.
    engine->ConfirmSend("00081T000700042");
    engine->ConfirmSend("00082t000800043");
    const std::string id = frame->FormID();
    const std::string ack1 = "1202" + id + "0930000000" + "00042T0007";
    const std::string ack2 = "1202" + id + "0930000000" + "00043T0008";
    const std::string deal1 = "1220" + id + "0930000000" + "T0007";
    const std::string deal2 = "1220" + id + "0930000000" + "T0008";
    // 1202 replies are routed by their sequence and trade numbers and 1220 replies by their trade
    // number. The mixed arrival order is kept for each dialog, so dialog 0 gets deal1 before ack1.
    for (const std::string &r : {ack2, deal1, ack1, deal2})
        engine->ProcessTcpData(r);
    EXPECT_EQ(dialogs[0]->texts(WM_DISPATCHDATA, cmTCPData),
              (std::vector<std::string>{deal1, ack1}));
    EXPECT_EQ(dialogs[1]->texts(WM_DISPATCHDATA, cmTCPData),
              (std::vector<std::string>{ack2, deal2}));
    // A reply of no open trade, and bad hand-overs, change nothing.
    engine->ProcessTcpData("1202" + id + "0930000000" + "00099");
    EXPECT_TRUE(log.contains(big5("收到不存在的交易單號[00099]回覆")));
    // A hand-over too short to hold both numbers, and one whose ticket has no open trade, both
    // leave the first trade's sequence number at 00042.
    engine->ConfirmSend("00081T00");
    engine->ConfirmSend("00077T000900044");
    EXPECT_EQ(engine->openTrades().items()[0].seqNo, "00042");
    EXPECT_EQ(log.count(1), 3);
}

TEST_F(FraTradeTest, ShownColumns)
{
    struct Case {
        std::string stored;
        const char *colStr;
    };
    // The stored string is padded with "T" to seven columns or cut to seven, so "" shows every
    // column and "FFTTTTTTTT" keeps its first seven letters.
    for (const Case &c : {Case{"TF", "TFTTTTT"}, Case{"", "TTTTTTT"}, Case{"FFTTTTTTTT", "FFTTTTT"},
                          Case{"TTTTTTF", "TTTTTTF"}}) {
        engine->setColStr(c.stored);
        EXPECT_EQ(engine->ColStr(), c.colStr) << c.stored;
    }
    // The last case left "TTTTTTF". Toggling index 6 and then index 1 gives "TFTTTTT", so toggle
    // indexes count from 0 in ColStr.
    engine->ToggleColumn(6);
    engine->ToggleColumn(1);
    EXPECT_EQ(engine->ColStr(), "TFTTTTT");
    EXPECT_FALSE(engine->columnShown(1));
    // Only the first seven columns are switchable and sized. The two index columns report -1.
    EXPECT_EQ(engine->columnWidth(6), 110);
    EXPECT_EQ(engine->columnWidth(7), -1); // the index columns are not sized
}

TEST_F(FraTradeTest, LayoutKeysAndRecentContracts)
{
    engine->InitQuery();
    engine->CboBondChange(2);
    engine->CboBondChange(1);
    // The recent list puts the latest pick first: 1x3, then 3x6, then the all-contracts entry from
    // InitQuery.
    EXPECT_EQ(engine->recent(), (std::vector<std::string>{" 1x3   ", " 3x6   ", big5("全部契約")}));
    engine->ToggleColumn(2);
    const std::string ini = env.dir.path().toStdString() + "/layout.ini";
    engine->SaveTradeSettings(ini, "W1");
    EXPECT_EQ(ReadIniValue("W1", "ColStr", ini), "TTFTTTT");
    // The selected contract is saved trimmed, "1x3", while the list shows it padded.
    EXPECT_EQ(ReadIniValue("W1", "PAR0", ini), "1x3");
    // The index name that the second engine's hook reports is written under RateOptoinNum before
    // loading.
    WriteIniValue("W1", "RateOptoinNum", ini, "Taibor");

    FrameSpec spec;
    spec.tag = 102;
    MessageSink other;
    DeskFrame frame2(spec, other.Handle());
    ASSERT_TRUE(frame2.Register());
    TradeBoardEngine::Hooks hooks;
    hooks.indexName = [] { return std::string("Taibor"); };
    // A second engine on its own frame and sink gets back the columns, the selected item and the
    // recent list from the file alone.
    TradeBoardEngine again(FraTradeProfile::instance(), frame2, hooks);
    again.LoadTradeSettings(ini, "W1");
    EXPECT_EQ(again.ColStr(), "TTFTTTT");
    EXPECT_EQ(again.selectedItem(), 1);
    EXPECT_EQ(again.recent(), engine->recent());
    frame2.Unregister();
}

} // namespace

TEST_F(FraTradeTest, TheTypedContractIsLookedUpOnEnter)
{
    engine->InitQuery();
    struct Case {
        const char *typed;
        int item;            // -1: none, the box
        const char *caption; // the contract the window then shows
    };
    // Case and surrounding spaces do not matter: " 1X3 " finds item 1. An unknown tenor or an
    // incomplete one leaves the caption on the contract chosen by the case before.
    const Case cases[] = {
        {"3x6", 2, "0306"}, {" 1X3 ", 1, "0103"},        {"9x99", -1, "0103"},
        {"3x", -1, "0103"}, {"全部契約", 0, "全部契約"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        log.lines.clear();
        engine->ShowCombo();
        engine->ComboTyped(big5(c.typed));
        // A pick in the list while the dealer types is not taken.
        EXPECT_FALSE(engine->CboBondChange(3, TradeBoardEngine::ChangeFrom::Combo)) << c.typed;
        EXPECT_EQ(engine->ComboEnter(), c.item >= 0) << c.typed;
        EXPECT_FALSE(engine->searching()) << c.typed;
        EXPECT_TRUE(fromBig5(engine->caption()).endsWith("[" + QString::fromUtf8(c.caption) + "]"))
            << c.typed;
        if (c.item >= 0) {
            EXPECT_EQ(engine->selectedItem(), c.item) << c.typed;
            EXPECT_EQ(boxes.count(), 0) << c.typed;
            // A contract found by typing is logged with the text of its item.
            EXPECT_TRUE(log.has(big5("由按鍵啟動 ") + engine->items()[size_t(c.item)], 0))
                << c.typed;
            EXPECT_FALSE(engine->comboShown()) << c.typed;
        } else {
            ASSERT_EQ(boxes.count(), 1) << c.typed;
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入可電腦議價的債券代號!!"));
            EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
            EXPECT_TRUE(engine->comboShown()) << c.typed;
            // After a refusal the combo stays open, so it is left here before the next case shows
            // it again.
            engine->ComboExit();
        }
        // No item is ever added by typing.
        EXPECT_EQ(engine->items().size(), 5u) << c.typed;
    }
}

TEST_F(FraTradeTest, WhoseContractChangesAreTaken)
{
    struct Case {
        const char *what;
        TradeBoardEngine::ChangeFrom from;
        bool selectedBefore, comboShown, typing;
        bool taken;
    };
    using F = TradeBoardEngine::ChangeFrom;
    const Case cases[] = {
        {"combo shown", F::Combo, true, true, false, true},
        {"combo hidden", F::Combo, true, false, false, false},
        {"combo hidden, nothing selected yet", F::Combo, false, false, false, true},
        {"combo while typing", F::Combo, true, true, true, false},
        {"menu while typing", F::Menu, true, false, true, true},
        {"window while typing", F::Window, true, false, true, true},
    };
    for (const Case &c : cases) {
        // Each case starts from a new frame and engine, so no selection, combo or typing state
        // carries over.
        TearDown();
        SetUp();
        if (c.selectedBefore)
            engine->InitQuery();
        if (c.comboShown)
            engine->ShowCombo();
        if (c.typing)
            engine->ComboTyped("3");
        // From the combo, a change is taken only while the combo is shown and not being typed
        // into, or when nothing has been selected yet. Menu and window changes are taken even
        // while typing. A taken change always leads to the one-contract view.
        EXPECT_EQ(engine->CboBondChange(2, c.from), c.taken) << c.what;
        EXPECT_EQ(engine->oneKey(), c.taken) << c.what;
    }
    // The combo left without Enter: the search is over.
    engine->ShowCombo();
    engine->ComboTyped("3");
    engine->ComboExit();
    EXPECT_FALSE(engine->comboShown());
    EXPECT_FALSE(engine->searching());
}

TEST_F(FraTradeTest, TheHeightIsFittedAfterEachReadingAndNewContractRow)
{
    apply(book("0306", 'B', "01", {entry("00081", "0002", "001.8500", "005")}));
    const std::string ini = env.dir.path().toStdString() + "/layout.ini";
    // PAR0 names 3x6, so the layout case selects that contract.
    WriteIniValue("W1", "PAR0", ini, "3x6");
    struct Case {
        const char *what;
        std::function<void()> act;
        int fits;
    };
    const std::vector<Case> cases = {
        {"cmInitQuery", [&] { engine->InitQuery(); }, 1},
        {"message 900", [&] { engine->Reread(); }, 1},
        {"a layout", [&] { engine->LoadTradeSettings(ini, "W1"); }, 1},
        {"a 0513 of a new contract",
         [&] { apply(book("1224", 'S', "01", {entry("00082", "0003", "002.1000", "003")})); }, 1},
        {"a 0513 of a listed contract",
         [&] { apply(book("0306", 'B', "01", {entry("00083", "0004", "001.8600", "001")})); }, 0},
        {"a 0513 of the wrong length", [&] { apply(book("0609", 'B', "01", {}, 1)); }, 0},
    };
    for (const Case &c : cases) {
        // A case that left the one-contract view is brought back to all contracts, so a new
        // contract can add its row.
        if (engine->oneKey())
            engine->InitQuery();
        // The count is reset after that InitQuery so that only the case's own action is counted.
        fits = 0;
        c.act();
        EXPECT_EQ(fits, c.fits) << c.what;
    }
}
