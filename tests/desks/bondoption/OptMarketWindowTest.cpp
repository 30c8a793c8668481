// The bond option market board, deal query and automatic trade windows on the
// offscreen platform: a bond typed into the search box and Enter makes its
// row current, another text is named in the board's own box, the call and
// put details and their captions, a checked previous close that stays
// hidden, the deal query's Delta sum and its right-click items that do
// nothing, and the automatic window that asks before "Shot".
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/ColorButton.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondoption/TfrmOptAutoTrade.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/bondoption/TfrmOptTransactionQuery.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class OptMarketWindowTest : public ::testing::Test
{
  protected:
    // The MDI area is shown and registered before any form is made, and the unit value and the one
    // bond's three strikes are set before a board loads.
    void SetUp() override
    {
        area.resize(1400, 700);
        area.show();
        Form::setMdiArea(&area);
        env.opt.UnitValue = 10000;
        env.opt.TradeBonds["A140101"] = TOptBond{"A140101", true, {"1.50", "1.75", "2.00"}};
    }
    void TearDown() override
    {
        // A QPointer is null for a window never made or already deleted, so only live windows are
        // closed.
        for (QPointer<Form> f :
             {QPointer<Form>(board), QPointer<Form>(autoTrade), QPointer<Form>(query)})
            if (f)
                f->Close();
        // Deferred deletes run before the area is unregistered, so the closed forms are gone
        // before the member area is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
    }
    void deliver(Form *f, int code, const std::string &text)
    {
        // Both server records and file-done notices reach a form this way, with the code as the
        // message parameter.
        SendMessage(f->Handle(), WM_DISPATCHDATA, code, text);
    }
    // Three series in the file's order.
    std::string loadBoard()
    {
        // Three series are loaded: the board is shown, then download 575 is written and announced
        // by a data record naming it and a done notice for it.
        board = new TfrmOptMarket();
        EXPECT_TRUE(board->registered());
        board->Show();
        // The form's id is the 8 characters after the 4-character code of the record the board
        // sent on showing.
        const std::string formID = main.lastRecord().substr(4, 8);
        DeskDownloads::write("575", "C3003030101C012.5000013.0000012.0000012.2500000001250\r\n"
                                    "A1401010102C012.5000013.0000012.0000012.2500000001250\r\n"
                                    "A1401010102P000.0000013.0000012.0000012.2500000000500\r\n");
        deliver(board, cmTCPData, "0575" + formID + "093001" + "0000" + "575");
        deliver(board, cmFileDone, "0000575");
        return formID;
    }
    void search(const QString &text)
    {
        // Cleared first so each search types into an empty box; Enter starts the search.
        board->edtSearch->clear();
        QTest::keyClicks(board->edtSearch, text);
        QTest::keyClick(board->edtSearch, Qt::Key_Return);
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmOptMarket> board;
    QPointer<TfrmOptAutoTrade> autoTrade;
    QPointer<TfrmOptTransactionQuery> query;
};

TEST_F(OptMarketWindowTest, ABondTypedIntoTheSearchBoxBecomesTheCurrentRow)
{
    const std::string formID = loadBoard();
    EXPECT_EQ(board->Tag(), 406);
    // On showing, the board asks for 0574 with a query of question marks.
    EXPECT_EQ(main.records().front(), "0574" + formID + "093000" + "0000" + "????????????????");
    ASSERT_EQ(board->AllGrid->RowCount(), 4);
    EXPECT_EQ(board->AllGrid->Cells(3, 3), "1.75");

    const struct {
        const char *text;
        int row; // the current row after it; the box when not found
        const char *box;
    } cases[] = {
        {"A14", 3, ""},
        {"C300303", 2, ""},
        {"X9", 2, " 找不到您所要查詢的資料:X9"},
    };
    // Cases run in order: "X9" expects row 2 because a failed search leaves the row the "C300303"
    // case made current and only names the text in a box.
    for (const auto &c : cases) {
        boxes.clear();
        search(QString::fromUtf8(c.text));
        EXPECT_EQ(board->AllGrid->Row(), c.row) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.text;
    }

    // The call detail of the current series: the index on the button's
    // caption, the strike rate on the file's.
    search(QStringLiteral("A14"));
    board->btnCall->click();
    // The call request carries the bond, "01", the strike index "02" and "C", as the button's
    // caption shows them.
    EXPECT_EQ(main.lastRecord(), "0577" + formID + "093000" + "0000" + "A1401010102C");
    EXPECT_EQ(board->panBond->text(), QString::fromUtf8("A140101∥01∥02∥Call"));
    DeskDownloads::write("578", "A1401010102C013.0000012.0000        012.2500012.5000"
                                "000002500000000100000000300001"
                                "0915012.5000000000100\r\n");
    deliver(board, cmTCPData, "0578" + formID + "093002" + "0000" + "578");
    deliver(board, cmFileDone, "0000578");
    ASSERT_TRUE(board->pnlDetail->isVisibleTo(board));
    // After file 578, the strike index 02 is shown as 1.75, the bond's second strike in SetUp.
    EXPECT_EQ(board->panBond->text(), QString::fromUtf8("A140101∥01∥1.75∥CALL"));
    EXPECT_EQ(board->DetailGrid->Cells(3, 0), big5("變動(%)"));
    EXPECT_EQ(board->DetailGrid->Cells(3, 1), "0.25");
    // While the detail is shown the search box is disabled.
    EXPECT_FALSE(board->edtSearch->isEnabled());
    EXPECT_EQ(board->btnPut->text(), QString::fromUtf8("Put明細"));
}

TEST_F(OptMarketWindowTest, TheCallAndPutGroupsAndTheirPreviousCloses)
{
    loadBoard();
    EXPECT_EQ(board->Caption(), QString::fromUtf8("債券選擇權-成交行情 【顯示全部】"));
    ASSERT_EQ(board->AllGrid->ColCount(), 16);
    // The previous closes stay hidden, also when their items are checked.
    for (int col : {9, 15}) {
        // A width of -1 marks a hidden column. The items are indexed from column 4, so columns 9
        // and 15 are items 5 and 11.
        EXPECT_EQ(board->AllGrid->ColWidths(col), -1) << col;
        QAction *item = board->visibilityItems[size_t(col - 4)];
        item->trigger();
        // Two triggers return the item to its first state, so it starts checked, yet the column
        // stays hidden.
        item->trigger();
        EXPECT_TRUE(item->isChecked()) << col;
        EXPECT_EQ(board->AllGrid->ColWidths(col), -1) << col;
    }
    EXPECT_EQ(board->AllGrid->ColWidths(4), 45);
    // The put's latest 0: "-" in its change, the call's change its own.
    EXPECT_EQ(board->AllGrid->Cells(11, 3), "-");
    EXPECT_EQ(board->AllGrid->Cells(5, 3), "0.25");
    EXPECT_EQ(board->wdgC->Hint(), QString::fromUtf8("隱藏CALL"));
    EXPECT_EQ(board->wdgP->Hint(), QString::fromUtf8("隱藏PUT"));
}

TEST_F(OptMarketWindowTest, TheDealQuerysDeltaSumAndItsIdleMenu)
{
    // Kept in the fixture member so TearDown closes it.
    query = new TfrmOptTransactionQuery();
    ASSERT_TRUE(query->registered());
    query->Show();
    EXPECT_EQ(query->Tag(), 405);
    EXPECT_EQ(query->Caption(), QString::fromUtf8("債券選擇權-成交狀況查詢)"));
    ASSERT_NE(query->lblDelta, nullptr);
    ASSERT_NE(query->pmIdle, nullptr);
    QStringList items;
    for (QAction *a : query->pmIdle->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"C94查詢回應", "EntryList傳檔", "C20查詢回應", "成交資料檔",
                                  "C22成交通知"}));
    // Each does nothing: no record, no box.
    const size_t sent = main.records().size();
    for (QAction *a : query->pmIdle->actions())
        a->trigger();
    EXPECT_EQ(main.records().size(), sent);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OptMarketWindowTest, TheAutomaticWindowAsksBeforeShot)
{
    autoTrade = new TfrmOptAutoTrade();
    ASSERT_TRUE(autoTrade->registered());
    autoTrade->Show();
    EXPECT_EQ(autoTrade->Tag(), 508);
    EXPECT_EQ(autoTrade->Caption(), QString::fromUtf8("Opt 自動交易測試"));
    // The id comes from the 0571 request the window sent on showing.
    const std::string formID = main.lastRecord().substr(4, 8);
    EXPECT_EQ(main.lastRecord(), "0571" + formID + "093000" + "0000" + "????????????");
    // A single series line: the series key, its fields, then 20 spaces.
    DeskDownloads::write("572", "A1401010102C" + std::string("000040002012.5000005") +
                                    std::string(20, ' ') + "\r\n");
    deliver(autoTrade, cmTCPData, "0572" + formID + "093001" + "0000" + "572");
    deliver(autoTrade, cmFileDone, "0000572");

    const struct {
        const char *what;
        int answer;
        size_t sent;
    } cases[] = {
        {"answered No", mrNo, 0},
        {"answered Yes", mrYes, 1},
    };
    // Each answer is scripted before the click. The boxes and records are cleared each pass, so
    // only that answer's box and records count: No sends none, Yes sends one.
    for (const auto &c : cases) {
        boxes.clear();
        main.clear();
        boxes.answer(c.answer);
        QTest::mouseClick(autoTrade->Button3, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Confirmation) << c.what;
        EXPECT_EQ(main.records().size(), c.sent) << c.what;
    }
    // The loop ends with the Yes case, so the last record is the one "Shot" sent after Yes.
    EXPECT_EQ(main.lastRecord().substr(0, 4), "4201");
    EXPECT_EQ(main.lastRecord().substr(33), "00004012.5000001");
    // "Shot" writes no ticket line.
    EXPECT_EQ(autoTrade->Memo1->toPlainText().indexOf(QStringLiteral("Trade QuoteNo=")), -1);
}

} // namespace
