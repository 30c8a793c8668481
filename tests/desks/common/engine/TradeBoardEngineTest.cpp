// The trade board of every desk: each case runs against the FRA and the IRS
// profile with a column of expectations for each, so the twins' differences
// stay pinned: the book's lines and its change in both views, the order of
// the keys, the pick of each quote kind with its prepared request, the
// replies, the hidden key column, the group buttons, the close section and
// the print.
#include "desks/common/engine/TradeBoardEngine.h"
#include "DeskTestSupport.h"
#include "IrsDeskSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "desks/irs/engine/IrsTradeProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

// Named: in a batch of the unity build, the twins' names of other files stay apart.
namespace trade_board_test
{

enum BoardDesk { Fra, Irs };
const BoardDesk kBoardDesks[] = {Fra, Irs};

const TradeBoardProfile &boardProfile(BoardDesk d)
{
    if (d == Fra)
        return FraTradeProfile::instance();
    return IrsTradeProfile::instance();
}

const char *boardName(BoardDesk d)
{
    return d == Fra ? "FRA" : "IRS";
}

std::string boardEntry(const std::string &ticket, const std::string &dealer,
                       const std::string &rate, const std::string &qty)
{
    return ticket + dealer + rate + qty;
}

class TradeBoardTest : public ::testing::Test
{
  protected:
    void start(BoardDesk d)
    {
        stop();
        desk = d;
        FrameSpec spec;
        spec.tag = desk == Fra ? 102 : 202; // the trade windows' menu tags
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        TradeBoardEngine::Hooks hooks;
        hooks.indexName = [] { return std::string("Taibor"); };
        hooks.loggedIn = [] { return true; };
        hooks.openDialog = [this](const TradeConfirmHandOver &h, bool) -> WindowHandle {
            handOvers.push_back(h);
            dialogs.push_back(std::make_unique<MessageSink>());
            return dialogs.back()->Handle();
        };
        engine = std::make_unique<TradeBoardEngine>(profile(), *frame, hooks);
        env.fra.QuoteNodes.Clear();
        irs.irs.QuoteNodes.Clear();
        handOvers.clear();
        log.lines.clear();
    }
    void stop()
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        frame.reset();
        dialogs.clear();
    }
    void TearDown() override { stop(); }
    const TradeBoardProfile &profile() const { return boardProfile(desk); }
    // A key of the desk: FRA contracts, IRS tenors.
    std::string key(int i) const
    {
        static const char *fra[] = {"0103", "0306", "1224"};
        static const char *irsKeys[] = {"02", "05", "10"};
        return desk == Fra ? fra[i] : irsKeys[i];
    }
    // The quote-book change of a kind of a key.
    std::string change(const std::string &k, int kind, const std::vector<std::string> &entries,
                       int count = -1, const std::string &index = "01") const
    {
        std::string rec = profile().bookChangeCode + "000000000900000000" + "1" + k +
                          profile().kinds[size_t(kind)].changeCode + index +
                          std::to_string(count < 0 ? int(entries.size()) : count);
        for (const std::string &e : entries)
            rec += e;
        return rec;
    }
    void apply(const std::string &rec)
    {
        if (desk == Fra)
            env.fra.UpdateQuoteBook(rec);
        else
            irs.irs.UpdateQuoteBook(rec);
        engine->ProcessTcpData(rec);
    }
    void book(const std::string &rec)
    {
        if (desk == Fra)
            env.fra.UpdateQuoteBook(rec);
        else
            irs.irs.UpdateQuoteBook(rec);
    }
    const TradeBoardEngine::Row &row(int r) const { return engine->rows()[size_t(r - 1)]; }
    // The three cells of a kind in a row (dealer, quantity, rate).
    std::string cells(int r, int kind) const
    {
        const TradeBoardKind &k = profile().kinds[size_t(kind)];
        return row(r)[size_t(k.dealerColumn)] + "|" + row(r)[size_t(k.quantityColumn)] + "|" +
               row(r)[size_t(k.rateColumn)];
    }

    LoggedInDealer env;
    IrsDesk irs;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    BoardDesk desk = Fra;
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<TradeBoardEngine> engine;
    std::vector<TradeConfirmHandOver> handOvers;
    std::vector<std::unique_ptr<MessageSink>> dialogs;
};

// In the all-keys view a change of a key not yet shown appends a row whose
// one kind holds the first entry; the other kinds stay empty.
TEST_F(TradeBoardTest, AChangeOfAnUnlistedKeyAppendsARowWithOnlyItsKind)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
    struct Case {
        BoardDesk desk;
        const char *keyName; // column 0 of the new row
    };
    for (const Case &c : {Case{Fra, "12x24"}, Case{Irs, "10 年"}}) {
        start(c.desk);
        book(change(key(1), 0, {boardEntry("00081", "0002", "001.8500", "005")}));
        engine->InitQuery();
        ASSERT_EQ(engine->rows().size(), 1u) << boardName(c.desk);
        const int last = int(profile().kinds.size()) - 1; // FRA "S", IRS "05S"
        apply(change(key(2), last, {boardEntry("00082", "0003", "002.1000", "003")}));
        ASSERT_EQ(engine->rows().size(), 2u) << boardName(c.desk);
        EXPECT_EQ(fromBig5(row(2)[0]), QString::fromUtf8(c.keyName)) << boardName(c.desk);
        for (int k = 0; k <= last; ++k)
            EXPECT_EQ(fromBig5(cells(2, k)),
                      k == last ? QString::fromUtf8("群益證券|3|2.100") : QString("||"))
                << boardName(c.desk) << " kind " << k;
        // The listed key keeps its quote.
        EXPECT_EQ(fromBig5(cells(1, 0)), QString::fromUtf8("大華證券|5|1.850"))
            << boardName(c.desk);
    }
}

// Three price levels show six rows in the one-key view: the levels coloured,
// rows 4-6 white with the key's name alone.
TEST_F(TradeBoardTest, ThreeLevelsShowSixRowsAndTheLastThreeAreWhite)
{
    struct Case {
        BoardDesk desk;
        const char *keyName, *caption;
    };
    for (const Case &c : {Case{Fra, " 3x6 ", "[0306]"}, Case{Irs, "5 年", "[05 - 5 年]"}}) {
        start(c.desk);
        apply(change(key(1), 0,
                     {boardEntry("00081", "0002", "001.8500", "005"),
                      boardEntry("00082", "0003", "001.8500", "001"),
                      boardEntry("00083", "0004", "001.8450", "002")}));
        ASSERT_TRUE(engine->CboBondChange(2)) << boardName(c.desk);
        ASSERT_TRUE(engine->oneKey());
        ASSERT_EQ(engine->rows().size(), 6u) << boardName(c.desk);
        EXPECT_TRUE(fromBig5(engine->caption()).endsWith(QString::fromUtf8(c.caption)))
            << boardName(c.desk);
        const TradeBoardKind &k = profile().kinds[0];
        const char *letters[] = {"B", "B", "R", "N", "N", "N"};
        for (int r = 1; r <= 6; ++r) {
            EXPECT_EQ(fromBig5(row(r)[0]), QString::fromUtf8(c.keyName)) << boardName(c.desk) << r;
            EXPECT_EQ(engine->colours()[size_t(r - 1)][size_t(k.rateColumn)], letters[r - 1])
                << boardName(c.desk) << r;
            EXPECT_EQ(engine->colours()[size_t(r - 1)][size_t(k.quantityColumn)], letters[r - 1])
                << boardName(c.desk) << r;
            if (r < 4)
                continue;
            for (size_t col = 1; col < row(r).size(); ++col)
                EXPECT_TRUE(row(r)[col].empty()) << boardName(c.desk) << r << "," << col;
        }
        // Every other kind's cells are white too.
        for (size_t kind = 1; kind < profile().kinds.size(); ++kind)
            EXPECT_EQ(engine->colours()[0][size_t(profile().kinds[kind].rateColumn)], "N")
                << boardName(c.desk);
    }
}

// FRA sorts its contracts; IRS shows its tenors in IrsObj's order (its book
// keeps them by tenor). A key that a change adds goes to the bottom in both.
TEST_F(TradeBoardTest, TheOrderOfTheKeys)
{
    struct Case {
        BoardDesk desk;
        const char *rows; // column 0, joined by "/"
    };
    for (const Case &c : {Case{Fra, " 1x3 / 3x6 /12x24"}, Case{Irs, "2 年/5 年/10 年"}}) {
        start(c.desk);
        book(change(key(1), 0, {boardEntry("00081", "0002", "001.8500", "005")}));
        book(change(key(0), 1, {boardEntry("00082", "0002", "001.9000", "005")}));
        engine->InitQuery();
        apply(change(key(2), 0, {boardEntry("00083", "0002", "001.7000", "001")}));
        std::string shown;
        for (const auto &r : engine->rows())
            shown += (shown.empty() ? "" : "/") + r[0];
        EXPECT_EQ(fromBig5(shown), QString::fromUtf8(c.rows)) << boardName(c.desk);
    }
}

// A pick of each quote kind: the dialog's side tag, label and amount, and the
// request the window prepares, byte for byte.
TEST_F(TradeBoardTest, APickOfEachKindPreparesItsRequest)
{
    struct Case {
        BoardDesk desk;
        int kind;
        const char *side, *label, *amount;
        const char *record; // after the FormID
    };
    const Case cases[] = {
        {Fra, 0, "FB", "己方賣出", "", "0930000000N00000T000000081001.8525001"},
        {Fra, 1, "FS", "己方買進", "", "0930000000N00000T000000082001.9000001"},
        {Irs, 0, "RB", "己方賣出", "3 億", "0930000000N00000T000000081001.8525001"},
        {Irs, 1, "RS", "己方買進", "3 億", "0930000000N00000T000000082001.9000001"},
        {Irs, 2, "FB", "己方賣出", "5 億", "0930000000N00000T000000083001.7000001"},
        {Irs, 3, "FS", "己方買進", "5 億", "0930000000N00000T000000084002.0000001"},
    };
    for (const Case &c : cases) {
        start(c.desk);
        const char *rates[] = {"001.8525", "001.9000", "001.7000", "002.0000"};
        const char *tickets[] = {"00081", "00082", "00083", "00084"};
        for (size_t k = 0; k < profile().kinds.size(); ++k)
            book(change(key(1), int(k), {boardEntry(tickets[k], "0002", rates[k], "005")}));
        engine->InitQuery();
        const TradeBoardKind &k = profile().kinds[size_t(c.kind)];
        // Its dealer cell and the key column pick nothing; quantity and rate do.
        EXPECT_FALSE(engine->Pick(k.dealerColumn, 1)) << boardName(c.desk) << c.kind;
        EXPECT_FALSE(engine->Pick(0, 1)) << boardName(c.desk) << c.kind;
        ASSERT_TRUE(engine->Pick(k.rateColumn, 1)) << boardName(c.desk) << c.kind;
        ASSERT_EQ(handOvers.size(), 1u);
        const TradeConfirmHandOver &h = handOvers[0];
        EXPECT_EQ(h.side, c.side) << boardName(c.desk) << c.kind;
        EXPECT_EQ(fromBig5(h.sideLabel), QString::fromUtf8(c.label)) << boardName(c.desk) << c.kind;
        EXPECT_EQ(fromBig5(h.amount), QString::fromUtf8(c.amount)) << boardName(c.desk) << c.kind;
        EXPECT_EQ(h.tradeRecord, profile().confirm->tradeCode + frame->FormID() + c.record)
            << boardName(c.desk) << c.kind;
        EXPECT_EQ(engine->openTrades().items()[0].side, c.side);
        // The quantity cell of the same quote brings the same dialog forward.
        EXPECT_TRUE(engine->Pick(k.quantityColumn, 1));
        EXPECT_EQ(handOvers.size(), 1u) << boardName(c.desk) << c.kind;
    }
}

// The acknowledgement and the deal reach their dialogs; a reply of no open
// trade is logged.
TEST_F(TradeBoardTest, RepliesReachTheirDialogs)
{
    for (BoardDesk d : kBoardDesks) {
        start(d);
        book(change(key(1), 0, {boardEntry("00081", "0002", "001.8500", "005")}));
        book(change(key(1), 1, {boardEntry("00082", "0003", "001.9000", "001")}));
        engine->InitQuery();
        const TradeBoardKind &buy = profile().kinds[0], &sell = profile().kinds[1];
        ASSERT_TRUE(engine->Pick(buy.rateColumn, 1));
        ASSERT_TRUE(engine->Pick(sell.rateColumn, 1));
        engine->ConfirmSend("00081T000700042");
        engine->ConfirmSend("00082T000800043");
        const std::string id = frame->FormID();
        const TradeConfirmProfile &c = *profile().confirm;
        const std::string ack1 = c.ackCode + id + "0930000000" + "00042T0007";
        const std::string deal2 = c.dealCode + id + "0930000000" + "T0008";
        engine->ProcessTcpData(deal2);
        engine->ProcessTcpData(ack1);
        EXPECT_EQ(dialogs[0]->texts(WM_DISPATCHDATA, cmTCPData), std::vector<std::string>{ack1})
            << boardName(d);
        EXPECT_EQ(dialogs[1]->texts(WM_DISPATCHDATA, cmTCPData), std::vector<std::string>{deal2})
            << boardName(d);
        engine->ProcessTcpData(c.ackCode + id + "0930000000" + "00099");
        EXPECT_TRUE(log.has(big5("收到不存在的交易單號[00099]回覆"), 1)) << boardName(d);
        // Another desk's acknowledgement is no reply of this board.
        const std::string other = (d == Fra ? "2202" : "1202") + id + "0930000000" + "00042";
        engine->ProcessTcpData(other);
        EXPECT_EQ(dialogs[0]->texts(WM_DISPATCHDATA, cmTCPData).size(), 1u) << boardName(d);
        EXPECT_TRUE(log.has(big5("交易視窗收到不明資料[") + other.substr(0, 4) + "]", 1));
    }
}

// What differs in the rules of the twins.
TEST_F(TradeBoardTest, TheTwinsRules)
{
    struct Case {
        BoardDesk desk;
        int hiddenKeyWidth;
        bool logsUnknownDialog;
        const char *unknownIndexLine;
        const char *layoutCaption;
    };
    const Case cases[] = {
        {Fra, -1, true, "找不到這個視窗的指標對應編號: 77 指標名稱: Taibor",
         "遠期利率交易(Taibor) [全部契約]"},
        {Irs, 1, false, "找不到這個視窗的指標對應編號: 77 指標: Taibor",
         "利率交換交易(Taibor) [** - 全部]"},
    };
    for (const Case &c : cases) {
        start(c.desk);
        engine->InitQuery();
        engine->ToggleColumn(0);
        EXPECT_EQ(engine->columnWidth(0), c.hiddenKeyWidth) << boardName(c.desk);
        engine->DialogReply(std::string(7, ' ') + "00077" + profile().kinds[0].tag);
        EXPECT_EQ(log.has(big5("交易確認視窗找不到"), 0), c.logsUnknownDialog) << boardName(c.desk);
        engine->ProcessTcpData(change(key(1), 0, {}, 0, "77"));
        EXPECT_TRUE(log.has(big5(c.unknownIndexLine), 1)) << boardName(c.desk);
        const std::string ini = env.dir.path().toStdString() + "/layout.ini";
        WriteIniValue("W1", "RateOptoinNum", ini, "Taibor");
        engine->LoadTradeSettings(ini, "W1");
        EXPECT_EQ(fromBig5(engine->caption()), QString::fromUtf8(c.layoutCaption))
            << boardName(c.desk);
    }
}

// A group button hides its columns and shows them again (IRS's quote sets);
// FRA has none.
TEST_F(TradeBoardTest, GroupButtonsHideTheirColumns)
{
    start(Fra);
    EXPECT_TRUE(profile().groups.empty());
    start(Irs);
    ASSERT_EQ(profile().groups.size(), 2u);
    struct Case {
        int group;
        const char *colStr;
        bool hidden;
    };
    const Case cases[] = {
        {0, "TFFFFFFTTTTTT", true},
        {1, "TFFFFFFFFFFFF", true},
        {0, "TTTTTTTFFFFFF", false},
        {1, "TTTTTTTTTTTTT", false},
    };
    for (const Case &c : cases) {
        engine->ToggleGroup(c.group);
        EXPECT_EQ(engine->ColStr(), c.colStr) << c.group;
        EXPECT_EQ(engine->groupHidden(c.group), c.hidden) << c.group;
    }
    // A column item still shows one column of a hidden group.
    engine->ToggleGroup(0);
    engine->ToggleColumn(3);
    EXPECT_EQ(engine->ColStr(), "TFFTFFFTTTTTT");
}

// At closing IRS writes its recent tenors and shown columns into the user's
// Group.ini and marks the profile changed; FRA writes nothing.
TEST_F(TradeBoardTest, TheClosingSection)
{
    for (BoardDesk d : kBoardDesks) {
        start(d);
        QFile::remove(QString::fromStdString(env.groupIni()));
        ProfileChanged = false;
        engine->InitQuery();
        engine->CboBondChange(2);
        engine->ToggleColumn(1);
        engine->SaveAtClose();
        const std::string ids = ReadIniValue("IrsTrade", "BondIDs", env.groupIni());
        const std::string colStr = ReadIniValue("IrsTrade", "ColStr", env.groupIni());
        if (d == Fra) {
            EXPECT_TRUE(ids.empty());
            EXPECT_FALSE(ProfileChanged);
            continue;
        }
        EXPECT_EQ(fromBig5(ids), QString::fromUtf8("** - 全部,05 - 5 年"));
        EXPECT_EQ(colStr, "TFTTTTTTTTTTT");
        EXPECT_TRUE(ProfileChanged);
        // A folder that cannot be written: the log line, nothing marked.
        ProfileChanged = false;
        env.ap->UserDir = env.dir.path().toStdString() + "/no/such/";
        QFile(QString::fromStdString(env.dir.path().toStdString() + "/no"))
            .open(QIODevice::WriteOnly);
        engine->SaveAtClose();
        EXPECT_TRUE(log.has(big5("Irs交易：結束時無法寫入 gsUserProFile [Trade]"), 1));
        EXPECT_FALSE(ProfileChanged);
    }
}

// The window's mends hold for every desk: a change too short for its count
// or shorter than its header changes nothing; more entries than six are read
// no further; a stored ColStr too short shows what it lacks.
TEST_F(TradeBoardTest, BadChangesAndShortColumnTextsChangeNothing)
{
    for (BoardDesk d : kBoardDesks) {
        start(d);
        apply(change(key(1), 0, {boardEntry("00081", "0002", "001.8500", "005")}));
        engine->InitQuery();
        const std::string before = cells(1, 0);
        std::vector<std::string> nine;
        for (int i = 0; i < 9; ++i)
            nine.push_back(boardEntry("0009" + std::to_string(i), "0004", "001.9500", "001"));
        const std::string shortOne =
            change(key(1), 0, {boardEntry("00091", "0004", "001.9900", "001")}, 2);
        apply(shortOne);
        apply(shortOne.substr(0, 27));
        EXPECT_EQ(cells(1, 0), before) << boardName(d);
        EXPECT_TRUE(log.has(big5("報價異動筆數與長度不符[筆數2/長度20]每筆長度應為20 bytes"), 1))
            << boardName(d);
        EXPECT_TRUE(log.contains(big5("報價異動長度不足["))) << boardName(d);
        apply(change(key(1), 0, nine));
        EXPECT_EQ(row(1)[size_t(profile().kinds[0].rateColumn)], "1.950") << boardName(d);
        engine->setColStr("TF");
        EXPECT_EQ(engine->ColStr(), "TF" + std::string(size_t(profile().shownColumns() - 2), 'T'))
            << boardName(d);
    }
}

// The print: one line per data row, each cell padded, a blank cell as "-".
TEST_F(TradeBoardTest, ThePrintHasOneLinePerRow)
{
    struct Case {
        BoardDesk desk;
        const char *row; // the printed data row
    };
    const Case cases[] = {
        {Fra, "3x6        0002                 5           1.850          - -      -"},
        {Irs, "5 年     0002           5     1.850       - -   -              -       "
              "       -         -       - -   -"},
    };
    for (const Case &c : cases) {
        start(c.desk);
        book(change(key(1), 0, {boardEntry("00081", "0002", "001.8500", "005")}));
        engine->InitQuery();
        const std::vector<std::string> lines = engine->PrintLines();
        ASSERT_EQ(lines.size(), 12u) << boardName(c.desk);
        EXPECT_TRUE(fromBig5(lines[8]).startsWith(QString::fromUtf8(profile().columns[0].title)))
            << boardName(c.desk);
        std::string printed = lines[10];
        while (!printed.empty() && printed.back() == ' ')
            printed.pop_back();
        EXPECT_EQ(fromBig5(printed), QString::fromUtf8(c.row)) << boardName(c.desk);
        EXPECT_EQ(lines[11], std::string(130, '='));
    }
}

} // namespace trade_board_test
