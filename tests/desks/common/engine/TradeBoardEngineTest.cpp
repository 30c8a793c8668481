// The trade board of every desk: each case runs against the FRA and the IRS
// profile with a column of expectations for each, so the twins' differences
// stay pinned: the book's lines and its change in both views, the order of
// the keys, the pick of each quote kind with its prepared request, the
// replies, the hidden key column, the group buttons, the close section and
// the print. The bond forward board, without rate index, has its own column
// where its rules differ: bonds as keys, four decimals, its empty rates, the
// one-bond view read again for its own bond only, its print. The bond option
// board has its own column too: the bond, strike and term combos, the strike
// beside the bond, a book change merged in place, its four kinds.
#include "desks/common/engine/TradeBoardEngine.h"
#include "DeskTestSupport.h"
#include "IrsDeskSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/engine/ForTradeProfile.h"
#include "desks/bondoption/engine/OptTradeProfile.h"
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

enum BoardDesk { Fra, Irs, For, Opt };
const BoardDesk kBoardDesks[] = {Fra, Irs};

const TradeBoardProfile &boardProfile(BoardDesk d)
{
    if (d == Fra)
        return FraTradeProfile::instance();
    if (d == For)
        return ForTradeProfile::instance();
    if (d == Opt)
        return OptTradeProfile::instance();
    return IrsTradeProfile::instance();
}

const char *boardName(BoardDesk d)
{
    return d == Fra ? "FRA" : d == Irs ? "IRS" : d == For ? "FOR" : "OPT";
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
        // The trade windows' menu tags.
        spec.tag = desk == Fra ? 102 : desk == Irs ? 202 : desk == For ? 302 : 402;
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
        env.bf.QuoteNodes.Clear();
        env.opt.QuoteNodes.Clear();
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
        static const char *bonds[] = {"A140101", "A140102", "B07061 "};
        return desk == Fra ? fra[i] : desk == Irs ? irsKeys[i] : bonds[i];
    }
    // The quote-book change of a kind of a key.
    std::string change(const std::string &k, int kind, const std::vector<std::string> &entries,
                       int count = -1, const std::string &index = "01") const
    {
        std::string rec = profile().bookChangeCode + "000000000900000000" + "1" + k +
                          profile().kinds[size_t(kind)].changeCode +
                          (profile().rateIndex() ? index : std::string()) +
                          std::to_string(count < 0 ? int(entries.size()) : count);
        for (const std::string &e : entries)
            rec += e;
        return rec;
    }
    void apply(const std::string &rec)
    {
        book(rec);
        engine->ProcessTcpData(rec);
    }
    void book(const std::string &rec)
    {
        if (desk == Fra)
            env.fra.UpdateQuoteBook(rec);
        else if (desk == Irs)
            irs.irs.UpdateQuoteBook(rec);
        else if (desk == For)
            env.bf.UpdateQuoteBook(rec);
        else
            env.opt.UpdateQuoteBook(rec);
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

// A layout's PAR0 read back without the item's trailing blanks (the ini
// keeps none) finds the bond forward's item, compared trimmed; the option's
// is compared exactly and falls back to the all item. Only the bond forward
// board logs the item chosen and a typed one's index.
TEST_F(TradeBoardTest, TheLayoutsItemAndTheLogOfAChoice)
{
    env.bf.ProductNames[2] = "B07061   ";
    struct Case {
        BoardDesk desk;
        int loaded;
        const char *chosen, *typed; // the log lines; nullptr: none
    };
    const Case cases[] = {
        {For, 3, "CurrentBondID=B07061  - B07061   ", "Index= 2"},
        {Opt, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(boardName(c.desk));
        start(c.desk);
        engine->InitQuery();
        engine->CboBondChange(3);
        const std::string ini = env.dir.path().toStdString() + "/layout.ini";
        engine->SaveTradeSettings(ini, "W1");
        start(c.desk);
        engine->LoadTradeSettings(ini, "W1");
        EXPECT_EQ(engine->selectedItem(), c.loaded);
        log.lines.clear();
        engine->ComboTyped("a140102");
        EXPECT_TRUE(engine->ComboEnter());
        EXPECT_EQ(log.has("Index= 2", 0), c.typed != nullptr);
        EXPECT_EQ(log.has("CurrentBondID=A140102 - A140102", 0), c.typed != nullptr);
        log.lines.clear();
        engine->CboBondChange(3, TradeBoardEngine::ChangeFrom::Window);
        EXPECT_EQ(c.chosen ? log.has(c.chosen, 0) : log.contains("CurrentBondID="),
                  c.chosen != nullptr);
        // A recent entry's choice is the combo's click: not logged.
        log.lines.clear();
        engine->SelectRecent(1);
        EXPECT_FALSE(log.has("CurrentBondID=A140102 - A140102", 0));
    }
}

// The window group layout (1282): the recent entries from its file and
// section; FRA shows every column and says so in a foreign file, the others
// take ColStr from the user's Group.ini when that is the file (all shown
// unless it has the board's length), and the group buttons follow. Its save
// (1283) keeps the names; only the bond forward board writes its closing
// section then.
TEST_F(TradeBoardTest, TheWindowGroupLayoutMessages)
{
    struct Case {
        BoardDesk desk;
        const char *file; // "own": the user's Group.ini
        const char *stored;
        const char *colStr, *written; // written: the file's ColStr after it
        std::vector<bool> hidden;     // the groups
    };
    const Case cases[] = {
        {Fra, "other", "TFFTTTT", "TTTTTTT", "TTTTTTT", {}},
        {Fra, "own", "TFFTTTT", "TTTTTTT", "TFFTTTT", {}},
        {Irs, "own", "TFFFFFFTTTTTT", "TFFFFFFTTTTTT", "TFFFFFFTTTTTT", {true, false}},
        {Irs, "own", "TFFFFFF", "TTTTTTTTTTTTT", "TFFFFFF", {false, false}},
        {Irs, "other", "TFFFFFFTTTTTT", "TTTTTTTTTTTTT", "TFFFFFFTTTTTT", {false, false}},
        {For,
         "own",
         "TTTTTTTFFFFFFTTTTTTTTTTTT",
         "TTTTTTTFFFFFFTTTTTTTTTTTT",
         "TTTTTTTFFFFFFTTTTTTTTTTTT",
         {false, true, false, false}},
        {Opt, "own", "TTFFFFFFTTTTTT", "TTFFFFFFTTTTTT", "TTFFFFFFTTTTTT", {true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(boardName(c.desk)) + " " + c.file + " " + c.stored);
        start(c.desk);
        engine->InitQuery();
        const std::string file = std::string(c.file) == "own"
                                     ? env.groupIni()
                                     : env.dir.path().toStdString() + "/group1.ini";
        QFile::remove(QString::fromStdString(file));
        WriteIniValue("W2", "ColStr", file, c.stored);
        WriteIniValue("W2", "BondIDs", file, engine->items()[1]);
        engine->LoadGroupLayout(file, "W2");
        EXPECT_EQ(engine->ColStr(), c.colStr);
        EXPECT_EQ(ReadIniValue("W2", "ColStr", file), c.written);
        ASSERT_FALSE(engine->recent().empty());
        EXPECT_EQ(trimText(engine->recent().front()), trimText(engine->items()[1]));
        for (size_t g = 0; g < c.hidden.size(); ++g)
            EXPECT_EQ(engine->groupHidden(int(g)), c.hidden[g]) << g;
        EXPECT_EQ(engine->groupFile(), file);
        EXPECT_EQ(engine->groupSection(), "W2");
    }
    for (BoardDesk d : {Fra, Irs, For, Opt}) {
        SCOPED_TRACE(boardName(d));
        start(d);
        engine->InitQuery();
        QFile::remove(QString::fromStdString(env.groupIni()));
        const std::string file = env.dir.path().toStdString() + "/group2.ini";
        engine->SaveGroupLayout(file, "W3");
        EXPECT_EQ(engine->groupFile(), file);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        EXPECT_EQ(QFile::exists(QString::fromStdString(env.groupIni())), d == For);
    }
}

// The quote-book change's dealer code: FRA trims it, IRS and the bond
// forward board keep it as received.
TEST_F(TradeBoardTest, TheChangesDealerCode)
{
    for (BoardDesk d : {Fra, Irs, For}) {
        SCOPED_TRACE(boardName(d));
        start(d);
        engine->InitQuery();
        apply(change(key(0), 0, {boardEntry("00081", "02  ", "001.2000", "005")}));
        apply(change(key(0), 0, {boardEntry("00082", "03  ", "001.2500", "005")}));
        ASSERT_FALSE(engine->kindRows(0).empty());
        EXPECT_EQ(engine->kindRows(0).front().dealer, d == Fra ? "03" : "03  ");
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

// A desk's profile that counts the dealer names the board asks it for.
template <class Profile> class NameCounting : public Profile
{
  public:
    std::string dealerName(const std::string &code) const override
    {
        ++names;
        return Profile::dealerName(code);
    }
    mutable int names = 0;
};

// A busy market sends thousands of changes a second: in the all-keys view a
// change fills its own row's kind and leaves the rest of the board as it was
// (reading every row and kind again for each change cost the event loop more
// the more keys and kinds a desk shows).
TEST_F(TradeBoardTest, AChangeFillsOnlyItsOwnRowAndKind)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
    const NameCounting<FraTradeProfile> fra;
    const NameCounting<IrsTradeProfile> irsProfile;
    for (BoardDesk d : kBoardDesks) {
        start(d);
        const int kinds = int(profile().kinds.size());
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < kinds; ++k)
                book(change(key(i), k,
                            {boardEntry("0008" + std::to_string(i), "0002", "001.8500", "005")}));
        const TradeBoardProfile &counted =
            d == Fra ? static_cast<const TradeBoardProfile &>(fra) : irsProfile;
        const int &names = d == Fra ? fra.names : irsProfile.names;
        TradeBoardEngine::Hooks hooks;
        hooks.indexName = [] { return std::string("Taibor"); };
        TradeBoardEngine board(counted, *frame, hooks);
        board.InitQuery();
        ASSERT_EQ(board.rows().size(), 3u) << boardName(d);
        const std::vector<TradeBoardEngine::Row> before = board.rows();
        const int asked = names;
        const std::string rec =
            change(key(1), kinds - 1, {boardEntry("00091", "0003", "001.9000", "004")});
        book(rec);
        board.ProcessTcpData(rec);
        EXPECT_EQ(names - asked, 1) << boardName(d);
        const TradeBoardKind &k = profile().kinds.back();
        EXPECT_EQ(fromBig5(board.rows()[1][size_t(k.dealerColumn)] + "|" +
                           board.rows()[1][size_t(k.quantityColumn)] + "|" +
                           board.rows()[1][size_t(k.rateColumn)]),
                  QString::fromUtf8("群益證券|4|1.900"))
            << boardName(d);
        std::vector<TradeBoardEngine::Row> expected = before;
        for (size_t c : {size_t(k.dealerColumn), size_t(k.quantityColumn), size_t(k.rateColumn)})
            expected[1][c] = board.rows()[1][c];
        EXPECT_EQ(board.rows(), expected) << boardName(d);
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

// The bond forward board in the all-bonds view: no rate index (every change
// of the desk counts), its caption, yields with four decimals; a change of no
// entries empties its kind and keeps the row; an unlisted bond appends a row.
TEST_F(TradeBoardTest, BondForwardAllBondsView)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券"),
                          "0004=" + big5("元大證券")};
    start(For);
    book(change(key(0), 0, {boardEntry("00081", "0002", "001.2000", "005")}));
    book(change(key(0), 3, {boardEntry("00082", "0003", "001.3500", "002")}));
    engine->InitQuery();
    EXPECT_EQ(fromBig5(engine->caption()), QString::fromUtf8("債券遠期交易 [全部債券]"));
    ASSERT_EQ(engine->rows().size(), 1u);
    EXPECT_EQ(row(1)[0], "A140101");
    EXPECT_EQ(fromBig5(cells(1, 0)), QString::fromUtf8("大華證券|5|1.2000"));
    EXPECT_EQ(fromBig5(cells(1, 3)), QString::fromUtf8("群益證券|2|1.3500"));
    struct Case {
        std::string rec;
        int rows;
        int row, kind;
        const char *cells;
    };
    const Case cases[] = {
        // n = 0: the kind's cells empty, the row stays.
        {change(key(0), 0, {}, 0), 1, 1, 0, "||"},
        {change(key(0), 0, {}, 0), 1, 1, 3, "群益證券|2|1.3500"},
        // A bond not shown: a row at the bottom with its kind alone.
        {change(key(1), 7, {boardEntry("00083", "0004", "001.1000", "001")}), 2, 2, 7,
         "元大證券|1|1.1000"},
        {change(key(1), 7, {boardEntry("00083", "0004", "001.1000", "001")}), 2, 2, 0, "||"},
    };
    for (const Case &c : cases) {
        apply(c.rec);
        ASSERT_EQ(int(engine->rows().size()), c.rows) << c.rec;
        EXPECT_EQ(fromBig5(cells(c.row, c.kind)), QString::fromUtf8(c.cells)) << c.rec;
    }
    EXPECT_EQ(row(2)[0], "A140102");
}

// A side without a quote holds the desk's own empty rate ("1000" for a buy,
// "-1" for a sell): such an entry shows no quantity and no rate.
TEST_F(TradeBoardTest, BondForwardEmptyRatesShowNoQuote)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
    start(For);
    engine->InitQuery();
    std::string line = "A140101" + boardEntry("00081", "0002", "    1000", "005") +
                       boardEntry("00082", "0003", "      -1", "002") +
                       boardEntry("00083", "0002", "      -1", "003") +
                       boardEntry("00084", "0003", "    1000", "004");
    line.resize(size_t(profile().lineLength()), ' ');
    engine->ProcessQueryReply({line});
    ASSERT_EQ(engine->rows().size(), 1u);
    struct Case {
        int kind;
        const char *cells;
    };
    // A sell's "1000" and a buy's "-1" are quotes like any other.
    const Case cases[] = {{0, "大華證券||"},
                          {1, "群益證券||"},
                          {2, "大華證券|3|-1.0000"},
                          {3, "群益證券|4|1000.0000"}};
    for (const Case &c : cases)
        EXPECT_EQ(fromBig5(cells(1, c.kind)), QString::fromUtf8(c.cells)) << c.kind;
    EXPECT_FALSE(engine->Pick(profile().kinds[0].rateColumn, 1));
}

// The one-bond view reads ForObj again only for a change of its own bond;
// its six levels take their colours.
TEST_F(TradeBoardTest, BondForwardOneBondViewFollowsItsOwnBondOnly)
{
    start(For);
    book(change(key(0), 0, {boardEntry("00081", "0002", "001.2000", "005")}));
    book(change(key(1), 1,
                {boardEntry("00091", "0002", "001.3000", "005"),
                 boardEntry("00092", "0003", "001.3000", "001"),
                 boardEntry("00093", "0004", "001.3500", "002")}));
    ASSERT_TRUE(engine->CboBondChange(2));
    ASSERT_TRUE(engine->oneKey());
    EXPECT_EQ(fromBig5(engine->caption()), QString::fromUtf8("債券遠期交易 [A140102 - A140102]"));
    ASSERT_EQ(engine->rows().size(), 6u);
    const TradeBoardKind &k = profile().kinds[1];
    const char *letters[] = {"B", "B", "R", "N", "N", "N"};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(row(r)[0], "A140102") << r;
        EXPECT_EQ(engine->colours()[size_t(r - 1)][size_t(k.rateColumn)], letters[r - 1]) << r;
    }
    const auto before = engine->rows();
    // Another bond's change: ForObj takes it, the view stays as it was.
    apply(change(key(0), 0, {boardEntry("00082", "0003", "001.1500", "003")}));
    EXPECT_EQ(engine->rows(), before);
    EXPECT_FALSE(log.contains("SingleBond Mode"));
    // Its own: read again, logged.
    apply(change(key(1), 1, {boardEntry("00094", "0004", "001.2900", "004")}));
    EXPECT_EQ(row(1)[size_t(k.rateColumn)], "1.2900");
    EXPECT_TRUE(row(2)[size_t(k.rateColumn)].empty());
    EXPECT_TRUE(log.has("SingleBond Mode", 0));
}

// A change whose length is not its count's is logged and changes nothing;
// more entries than six use the first.
TEST_F(TradeBoardTest, BondForwardBadChanges)
{
    start(For);
    book(change(key(0), 0, {boardEntry("00081", "0002", "001.2000", "005")}));
    engine->InitQuery();
    const std::string before = cells(1, 0);
    apply(change(key(0), 0, {boardEntry("00091", "0004", "001.9900", "001")}, 2));
    EXPECT_EQ(cells(1, 0), before);
    EXPECT_TRUE(log.has(big5("報價異動筆數與長度不符[筆數2/長度20]每筆長度應為20 bytes"), 1));
    std::vector<std::string> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(boardEntry("0009" + std::to_string(i), "0004",
                                   "001.95" + std::to_string(i) + "0", "001"));
    apply(change(key(0), 0, eight));
    EXPECT_EQ(row(1)[size_t(profile().kinds[0].rateColumn)], "1.9500");
}

// The tenor buttons hide their six columns each; all four hidden leave the
// bond column, which hidden keeps 1 pixel. The shown columns' widths.
TEST_F(TradeBoardTest, BondForwardTenorButtonsAndWidths)
{
    start(For);
    ASSERT_EQ(profile().groups.size(), 4u);
    const int widths[] = {55, 42, 30, 60, 60, 30, 42};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(engine->columnWidth(c), widths[c]) << c;
    const char *colStrs[] = {"TFFFFFFTTTTTTTTTTTTTTTTTT", "TFFFFFFFFFFFFTTTTTTTTTTTT",
                             "TFFFFFFFFFFFFFFFFFFTTTTTT", "TFFFFFFFFFFFFFFFFFFFFFFFF"};
    for (int g = 0; g < 4; ++g) {
        engine->ToggleGroup(g);
        EXPECT_EQ(engine->ColStr(), colStrs[g]) << g;
    }
    EXPECT_EQ(engine->columnWidth(0), 55);
    for (int c = 1; c < 25; ++c)
        EXPECT_EQ(engine->columnWidth(c), -1) << c;
    engine->ToggleColumn(0);
    EXPECT_EQ(engine->columnWidth(0), 1);
}

// The double click: a quantity or rate cell picks its kind, a dealer or bond
// cell nothing; each kind's request 3201 byte for byte, its side and tenor.
TEST_F(TradeBoardTest, BondForwardPickOfEachKind)
{
    start(For);
    for (int k = 0; k < 8; ++k)
        book(change(key(0), k,
                    {boardEntry("0008" + std::to_string(k + 1), "0002",
                                "001.2" + std::to_string(k) + "00", "005")}));
    engine->InitQuery();
    struct Case {
        int quantityColumn, rateColumn, dealerColumn;
        const char *side, *label, *amount;
        const char *record; // after the FormID
        const char *rate;   // the dialog's
    };
    const Case cases[] = {
        {2, 3, 1, "W1B", "己方賣出", "1週", "0930000000N00000T000000081001.2000001", "1.2000"},
        {5, 4, 6, "W1S", "己方買進", "1週", "0930000000N00000T000000082001.2100001", "1.2100"},
        {8, 9, 7, "W2B", "己方賣出", "2週", "0930000000N00000T000000083001.2200001", "1.2200"},
        {11, 10, 12, "W2S", "己方買進", "2週", "0930000000N00000T000000084001.2300001", "1.2300"},
        {14, 15, 13, "W3B", "己方賣出", "3週", "0930000000N00000T000000085001.2400001", "1.2400"},
        {17, 16, 18, "W3S", "己方買進", "3週", "0930000000N00000T000000086001.2500001", "1.2500"},
        {20, 21, 19, "W4B", "己方賣出", "4週", "0930000000N00000T000000087001.2600001", "1.2600"},
        {23, 22, 24, "W4S", "己方買進", "4週", "0930000000N00000T000000088001.2700001", "1.2700"},
    };
    EXPECT_FALSE(engine->Pick(0, 1));
    for (const Case &c : cases) {
        const size_t before = handOvers.size();
        EXPECT_FALSE(engine->Pick(c.dealerColumn, 1)) << c.side;
        ASSERT_TRUE(engine->Pick(c.rateColumn, 1)) << c.side;
        ASSERT_EQ(handOvers.size(), before + 1) << c.side;
        const TradeConfirmHandOver &h = handOvers.back();
        EXPECT_EQ(h.side, c.side);
        EXPECT_EQ(h.contract, "A140101") << c.side;
        EXPECT_EQ(fromBig5(h.sideLabel), QString::fromUtf8(c.label)) << c.side;
        EXPECT_EQ(fromBig5(h.amount), QString::fromUtf8(c.amount)) << c.side;
        EXPECT_EQ(h.tradeRecord, "3201" + frame->FormID() + c.record) << c.side;
        EXPECT_EQ(h.tradeRecord.size(), 49u) << c.side;
        EXPECT_EQ(h.rate, c.rate) << c.side;
        // Its quantity cell brings the same dialog forward.
        EXPECT_TRUE(engine->Pick(c.quantityColumn, 1)) << c.side;
        EXPECT_EQ(handOvers.size(), before + 1) << c.side;
    }
}

// The print's date line (today in both places) and its column header, byte
// for byte; one line per row.
TEST_F(TradeBoardTest, BondForwardPrint)
{
    start(For);
    book(change(key(0), 0, {boardEntry("00081", "0002", "001.2000", "005")}));
    engine->InitQuery();
    const std::vector<std::string> lines = engine->PrintLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(fromBig5(lines[5]),
              QString::fromUtf8("成交日期:民國113年5月6日     給付結算日:民國113年5月6日"));
    EXPECT_EQ(
        fromBig5(lines[8]),
        QString::fromUtf8("債券代號 證 券 商      量  參考買進  參考賣出  量  證 券 商      "
                          "債券代號  證 券 商      量  確定買進  確定賣出  量  證 券 商      "));
    EXPECT_EQ(lines[10].substr(0, 8), "A140101 ");
}

// ---- the bond option board

// A side of an option as 0573 carries it: bond, term, the strike's place in
// the bond's list, "C"/"P" and "B"/"S", the entries.
std::string optChange(const std::string &bond, const std::string &term, const std::string &strike,
                      const std::string &kind, const std::vector<std::string> &entries)
{
    std::string rec = "0573000000000900000000" + std::string("1") + bond + term + strike + kind +
                      std::to_string(entries.size());
    for (const std::string &e : entries)
        rec += e;
    return rec;
}

class OptBoardTest : public TradeBoardTest
{
  protected:
    void SetUp() override
    {
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
        start(Opt);
        // A140101's strikes are 1.40, 1.50 and 1.60; A140102's 2.00 and 2.25.
        book(optChange("A140101", "01", "01", "CB",
                       {boardEntry("00081", "0002", "012.5000", "005")}));
        book(optChange("A140101", "01", "01", "CS",
                       {boardEntry("00082", "0003", "013.0000", "002")}));
        book(optChange("A140101", "01", "02", "PS",
                       {boardEntry("00083", "0002", "014.2500", "001"),
                        boardEntry("00084", "0003", "014.5000", "003")}));
        book(optChange("A140102", "01", "01", "CB",
                       {boardEntry("00085", "0003", "011.0000", "004")}));
        book(optChange("A140101", "02", "01", "PB",
                       {boardEntry("00086", "0002", "010.0000", "006")}));
    }
    // Column 0, column 1 and a kind's three cells.
    std::string keys(int r) const { return row(r)[0] + "|" + row(r)[1]; }
};

// The view follows the three combos: every option of the term ("最佳一筆"),
// a bond's strikes, one option's six levels ("最佳六筆") with the strike
// combo's text; a term change keeps the strike.
TEST_F(OptBoardTest, TheViewFollowsBondStrikeAndTerm)
{
    engine->InitQuery();
    struct Case {
        const char *step; // "bond N", "strike N", "term N"
        int n;
        const char *remind, *caption;
        std::vector<const char *> keys; // column 0 | column 1 of each row
        int kind, r;                    // a kind's cells in a row
        const char *cells;
    };
    const Case cases[] = {
        {"init",
         0,
         "最佳一筆",
         "[全部債券]",
         {"A140101|1.40", "A140101|1.50", "A140102|2.00"},
         0,
         1,
         "大華證券|5|12.50"},
        {"init",
         0,
         "最佳一筆",
         "[全部債券]",
         {"A140101|1.40", "A140101|1.50", "A140102|2.00"},
         3,
         2,
         "大華證券|1|14.25"},
        {"bond",
         1,
         "最佳一筆",
         "[A140101]",
         {"A140101|1.40", "A140101|1.50"},
         1,
         1,
         "群益證券|2|13.00"},
        {"strike",
         2,
         "最佳六筆",
         "[A140101]",
         {"A140101|1.50", "A140101|1.50", "A140101|1.50", "A140101|1.50", "A140101|1.50",
          "A140101|1.50"},
         3,
         2,
         "群益證券|3|14.50"},
        // The term's depth of the same strike: no quotes, the strike kept.
        {"term",
         1,
         "最佳六筆",
         "[A140101]",
         {"A140101|1.50", "A140101|1.50", "A140101|1.50", "A140101|1.50", "A140101|1.50",
          "A140101|1.50"},
         3,
         1,
         "||"},
        {"strike", 0, "最佳一筆", "[A140101]", {"A140101|1.40"}, 2, 1, "大華證券|6|10.00"},
        {"bond", 0, "最佳一筆", "[全部債券]", {"A140101|1.40"}, 2, 1, "大華證券|6|10.00"},
    };
    for (const Case &c : cases) {
        const std::string step = c.step;
        if (step == "bond")
            ASSERT_TRUE(engine->CboBondChange(c.n));
        else if (step == "strike")
            engine->StrikeChange(c.n);
        else if (step == "term")
            engine->TermChange(c.n);
        const std::string what = step + " " + std::to_string(c.n);
        EXPECT_EQ(fromBig5(engine->remind()), QString::fromUtf8(c.remind)) << what;
        EXPECT_EQ(fromBig5(engine->caption()),
                  QString::fromUtf8("債券選擇權交易 ") + QString::fromUtf8(c.caption))
            << what;
        ASSERT_EQ(engine->rows().size(), c.keys.size()) << what;
        for (size_t r = 0; r < c.keys.size(); ++r)
            EXPECT_EQ(keys(int(r) + 1), c.keys[r]) << what << " row " << r + 1;
        EXPECT_EQ(fromBig5(cells(c.r, c.kind)), QString::fromUtf8(c.cells)) << what;
    }
    // A bond's strikes in the strike combo, and its all item alone for all
    // bonds. Another bond (with fewer strikes than the one chosen before)
    // starts at its all item, listing its strikes.
    engine->TermChange(0);
    ASSERT_TRUE(engine->CboBondChange(1));
    engine->StrikeChange(3);
    ASSERT_EQ(engine->selectedStrike(), 3);
    ASSERT_TRUE(engine->CboBondChange(2));
    EXPECT_EQ(engine->strikeItems(), (std::vector<std::string>{big5("全部利率"), "2.00", "2.25"}));
    EXPECT_EQ(engine->selectedStrike(), 0);
    ASSERT_EQ(engine->rows().size(), 1u);
    EXPECT_EQ(keys(1), "A140102|2.00");
    EXPECT_EQ(fromBig5(engine->remind()), QString::fromUtf8("最佳一筆"));
    ASSERT_TRUE(engine->CboBondChange(0));
    EXPECT_EQ(engine->strikeItems(), std::vector<std::string>{big5("全部利率")});
}

// Only the depth view has level letters: its quantity and volatility cells.
TEST_F(OptBoardTest, TheDepthViewsLevelLetters)
{
    engine->InitQuery();
    for (const auto &r : engine->colours())
        for (const std::string &letter : r)
            EXPECT_TRUE(letter.empty());
    ASSERT_TRUE(engine->CboBondChange(1));
    engine->StrikeChange(2);
    const char *letters[] = {"B", "R", "N"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(engine->colours()[size_t(r)][11], letters[r]) << r;
        EXPECT_EQ(engine->colours()[size_t(r)][12], letters[r]) << r;
    }
}

// A book change in the all-options view: the rows keep their places, the
// last quote of an option gone leaves its row empty, a new option comes at
// the bottom; a reading of the view drops the empty row and sorts again. A
// change in the depth view reads it again; a short change does no harm.
TEST_F(OptBoardTest, ABookChangeMergesInPlace)
{
    engine->InitQuery();
    apply(optChange("A140101", "01", "01", "CB", {}));
    apply(optChange("A140101", "01", "01", "CS", {}));
    apply(optChange("A140102", "01", "02", "PB", {boardEntry("00087", "0002", "009.7500", "002")}));
    apply(optChange("A140101", "01", "03", "CS", {boardEntry("00088", "0003", "015.0000", "001")}));
    const char *shown[] = {"A140101|1.40", "A140101|1.50", "A140102|2.00", "A140102|2.25",
                           "A140101|1.60"};
    ASSERT_EQ(engine->rows().size(), 5u);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(keys(r), shown[r - 1]) << r;
    EXPECT_EQ(fromBig5(cells(1, 0)), QString::fromUtf8("||"));
    EXPECT_EQ(fromBig5(cells(1, 1)), QString::fromUtf8("||"));
    EXPECT_EQ(fromBig5(cells(4, 2)), QString::fromUtf8("大華證券|2|9.75"));
    EXPECT_EQ(fromBig5(cells(5, 1)), QString::fromUtf8("群益證券|1|15.00"));
    // Nothing of a short record is read: the view stays.
    const auto before = engine->rows();
    engine->ProcessTcpData("0573000000000900000000");
    EXPECT_EQ(engine->rows(), before);
    engine->InitQuery();
    const char *read[] = {"A140101|1.50", "A140101|1.60", "A140102|2.00", "A140102|2.25"};
    ASSERT_EQ(engine->rows().size(), 4u);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(keys(r), read[r - 1]) << r;
    // The depth view of 1.50 takes the change of its option.
    ASSERT_TRUE(engine->CboBondChange(1));
    engine->StrikeChange(2);
    apply(optChange("A140101", "01", "02", "PS", {boardEntry("00089", "0002", "013.9000", "002")}));
    EXPECT_EQ(fromBig5(cells(1, 3)), QString::fromUtf8("大華證券|2|13.90"));
    EXPECT_EQ(fromBig5(cells(2, 3)), QString::fromUtf8("||"));
}

// 0585 fills the bond combo again and keeps the bond shown while it is
// listed; unknown records are logged.
TEST_F(OptBoardTest, TheBondListRefreshKeepsTheBond)
{
    engine->InitQuery();
    ASSERT_TRUE(engine->CboBondChange(2));
    env.opt.TradeBonds["A140100"] = {"A140100", true, {"001.00"}};
    engine->ProcessTcpData("0585000000000900000000" + std::string("A140100Y01001.00"));
    ASSERT_EQ(engine->items().size(), 5u);
    EXPECT_EQ(engine->items()[1], "A140100");
    EXPECT_EQ(engine->selectedItem(), 3);
    EXPECT_EQ(engine->items()[3], "A140102");
    env.opt.TradeBonds.erase("A140102");
    engine->ProcessTcpData("0585000000000900000000");
    EXPECT_EQ(engine->selectedItem(), 0);
    engine->ProcessTcpData("4299000000000900000000");
    EXPECT_TRUE(log.has(big5("交易視窗收到不明資料[4299]"), 1));
}

// The double click: the quantity and volatility cells of each kind open its
// dialog with the term, the option's kind and the volatility (the book's,
// "##0.00##"), its request 4201 with "000.0000"; the bond, strike and dealer
// columns nothing. A closed dialog releases its quote.
TEST_F(OptBoardTest, APickOfEachKind)
{
    env.opt.QuoteNodes.Clear();
    book(optChange("A140101", "01", "01", "CB", {boardEntry("00081", "0002", "012.5000", "005")}));
    book(optChange("A140101", "01", "01", "CS", {boardEntry("00082", "0003", "013.0000", "002")}));
    book(optChange("A140101", "01", "01", "PB", {boardEntry("00083", "0002", "011.2500", "001")}));
    book(optChange("A140101", "01", "01", "PS", {boardEntry("00084", "0003", "014.1234", "003")}));
    engine->InitQuery();
    struct Case {
        int columns[2];
        const char *side, *label, *kindText;
        const char *record; // after the FormID
        const char *rate;   // the dialog's
    };
    const Case cases[] = {
        {{3, 4},
         "CallBuy",
         "己方賣出",
         "買權Call",
         "0930000000N00000T000000081012.5000001",
         "12.50"},
        {{6, 5},
         "CallSell",
         "己方買進",
         "買權Call",
         "0930000000N00000T000000082013.0000001",
         "13.00"},
        {{9, 10},
         "PutBuy",
         "己方賣出",
         "賣權Put",
         "0930000000N00000T000000083011.2500001",
         "11.25"},
        {{12, 11},
         "PutSell",
         "己方買進",
         "賣權Put",
         "0930000000N00000T000000084014.1234001",
         "14.1234"},
    };
    EXPECT_EQ(row(1)[11], "14.12");
    for (int col : {0, 1, 2, 7, 8, 13})
        EXPECT_FALSE(engine->Pick(col, 1)) << col;
    EXPECT_TRUE(handOvers.empty());
    for (const Case &c : cases) {
        const size_t before = handOvers.size();
        ASSERT_TRUE(engine->Pick(c.columns[0], 1)) << c.side;
        ASSERT_EQ(handOvers.size(), before + 1) << c.side;
        const TradeConfirmHandOver &h = handOvers.back();
        EXPECT_EQ(h.side, c.side);
        EXPECT_EQ(h.contract, "A140101") << c.side;
        EXPECT_EQ(fromBig5(h.sideLabel), QString::fromUtf8(c.label)) << c.side;
        EXPECT_EQ(fromBig5(h.kindText), QString::fromUtf8(c.kindText)) << c.side;
        EXPECT_EQ(fromBig5(h.amount), QString::fromUtf8("1週")) << c.side;
        EXPECT_EQ(h.tradeRecord, "4201" + frame->FormID() + c.record) << c.side;
        EXPECT_EQ(h.rate, c.rate) << c.side;
        EXPECT_TRUE(engine->Pick(c.columns[1], 1)) << c.side;
        EXPECT_EQ(handOvers.size(), before + 1) << c.side;
    }
    // The dialog of CallSell closes: its quote opens a new one.
    engine->DialogReply("A14010100082CallSell");
    ASSERT_TRUE(engine->Pick(5, 1));
    EXPECT_EQ(handOvers.size(), 5u);
    EXPECT_EQ(handOvers.back().side, "CallSell");
}

// A volatility cell that is no number opens nothing.
TEST_F(OptBoardTest, AVolatilityThatIsNoNumberOpensNothing)
{
    engine->InitQuery();
    std::string line = "A14010101001.40" + boardEntry("00081", "0002", "  abc   ", "005");
    line.resize(size_t(profile().lineLength()), ' ');
    engine->ProcessQueryReply({line});
    ASSERT_EQ(row(1)[4], "abc");
    EXPECT_FALSE(engine->Pick(4, 1));
    EXPECT_TRUE(handOvers.empty());
}

// The widths of the shown columns, the call and put buttons, a short ColStr.
TEST_F(OptBoardTest, ColumnsAndButtons)
{
    const int widths[] = {55, 55, 64, 20, 46, 46, 20, 64, 64, 20, 46, 46, 20, 64};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(engine->columnWidth(c), widths[c]) << c;
    struct Case {
        int group;
        const char *colStr;
    };
    const Case cases[] = {{0, "TTFFFFFFTTTTTT"}, {1, "TTFFFFFFFFFFFF"}, {0, "TTTTTTTTFFFFFF"}};
    for (const Case &c : cases) {
        engine->ToggleGroup(c.group);
        EXPECT_EQ(engine->ColStr(), c.colStr) << c.group;
    }
    engine->setColStr("TF");
    EXPECT_EQ(engine->ColStr(), "TFTTTTTTTTTTTT");
    EXPECT_EQ(engine->columnWidth(1), 1);
    EXPECT_EQ(engine->columnWidth(2), 64);
}

} // namespace trade_board_test
