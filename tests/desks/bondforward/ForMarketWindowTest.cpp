// The bond forward market board and automatic trade windows on the offscreen
// platform: a bond typed into the search box and Enter makes its row current,
// a bond not listed is named in a box, the search is off in the detail, the
// board opens at the top-left corner of the main window's client area, and
// the automatic window asks before it starts and refuses an interval that is
// no number.
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/ColorButton.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/TfrmForAutoTrade.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class ForMarketWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        area.resize(1400, 700);
        area.show();
        Form::setMdiArea(&area);
    }
    void TearDown() override
    {
        for (QPointer<Form> f : {QPointer<Form>(board), QPointer<Form>(autoTrade)})
            if (f)
                f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
    }
    void deliver(Form *f, int code, const std::string &text)
    {
        SendMessage(f->Handle(), WM_DISPATCHDATA, code, text);
    }
    // Three bonds, shown in descending order: C3003, B2002, A1001.
    std::string loadBoard()
    {
        board = new TfrmForMarket();
        EXPECT_TRUE(board->registered());
        board->Show();
        const std::string formID = main.lastRecord().substr(4, 8);
        DeskDownloads::write("555", "A1001  01001.6500001.7000001.6000001.6000000001250\r\n"
                                    "C3003  02001.7000001.8000001.6500001.6800000000500\r\n"
                                    "B2002  04001.5000001.5000001.5000000.0000000000300\r\n");
        deliver(board, cmTCPData, "0555" + formID + "093001" + "0000" + "555");
        deliver(board, cmFileDone, "0000555");
        return formID;
    }
    void clickWidget(TWidget *w)
    {
        QMdiSubWindow *sub = w->captionWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_FALSE(w->ButtonRect().isEmpty());
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, w->ButtonRect().center());
        // The button's click comes after the release, as a posted call.
        QCoreApplication::processEvents();
    }
    void search(const QString &text)
    {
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
    QPointer<TfrmForMarket> board;
    QPointer<TfrmForAutoTrade> autoTrade;
};

// The board opens showing its rows: in an area narrower than its columns
// (a 1024 x 768 screen, and 1280 x 1024 too) the grid scrolls sideways and
// its bar lies under the last row, never over it; the window stays in the
// area.
TEST_F(ForMarketWindowTest, TheBoardOpensShowingItsRows)
{
    for (const int width : {1000, 1260}) {
        SCOPED_TRACE(width);
        area.resize(width, 700);
        loadBoard();
        TRCGrid *g = board->AllGrid;
        ASSERT_EQ(g->RowCount(), 5);
        const QWidget *f = board->frame();
        EXPECT_LE(f->x() + f->width(), area.viewport()->width());
        EXPECT_TRUE(g->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(g->verticalScrollBar()->isVisible());
        const TRect last = g->CellRect(1, 4);
        EXPECT_GT(last.Bottom, last.Top);
        EXPECT_LE(last.Bottom, g->viewport()->height());
        board->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ForMarketWindowTest, ABondTypedIntoTheSearchBoxBecomesTheCurrentRow)
{
    const std::string formID = loadBoard();
    EXPECT_EQ(board->Tag(), 306);
    EXPECT_EQ(main.records().front(), "0554" + formID + "093000" + "0000" + "??");
    // At the top-left corner of the client area.
    ASSERT_NE(board->frame(), board);
    EXPECT_EQ(board->frame()->pos(), QPoint(0, 0));
    ASSERT_NE(board->edtSearch, nullptr);
    ASSERT_TRUE(board->edtSearch->isEnabled());
    ASSERT_EQ(board->AllGrid->RowCount(), 5);
    EXPECT_EQ(board->AllGrid->Cells(1, 3), "B2002");

    const struct {
        const char *text;
        int row; // the current row after it; the box when not found
        const char *box;
    } cases[] = {
        {"A10", 4, ""},
        {"B2002", 3, ""},
        {"C3", 2, ""},
        {"X9", 2, "債券代號X9 找不到！"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        search(QString::fromUtf8(c.text));
        EXPECT_EQ(board->AllGrid->Row(), c.row) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.text;
    }
    // "搜尋" clicked does the same.
    board->edtSearch->clear();
    QTest::keyClicks(board->edtSearch, QStringLiteral("A1001"));
    QTest::mouseClick(board->btnSearch, Qt::LeftButton);
    EXPECT_EQ(board->AllGrid->Row(), 4);

    // The detail of A1001's 1-week term: the search is off there.
    board->btn1->click();
    EXPECT_EQ(main.lastRecord(), "0557" + formID + "093000" + "0000" + "A1001  01");
    EXPECT_EQ(board->panBond->text(), QString::fromUtf8("A1001  契約期限︰1週"));
    DeskDownloads::write("558", "A1001  01001.7000001.6000        001.6400001.6500"
                                "000002500000000100000000300000\r\n");
    deliver(board, cmTCPData, "0558" + formID + "093002" + "0000" + "558");
    deliver(board, cmFileDone, "0000558");
    ASSERT_TRUE(board->pnlDetail->isVisibleTo(board));
    EXPECT_EQ(board->panBond->text(), QString::fromUtf8("A1001  契約期限︰01週"));
    EXPECT_FALSE(board->btnSearch->isEnabled());
    EXPECT_FALSE(board->edtSearch->isEnabled());
    EXPECT_TRUE(board->btnCustom->isEnabled());
}

TEST_F(ForMarketWindowTest, FourTermsUnderTheirTitlesAndTheirCaptionBarButtons)
{
    loadBoard();
    EXPECT_EQ(board->Caption(), QString::fromUtf8("債券遠期交易-成交行情 【顯示全部】"));
    EXPECT_FALSE(board->btnAll->isVisibleTo(board));
    EXPECT_FALSE(board->RadioGroup1->isVisibleTo(board));
    const struct {
        TColorButton *TfrmForMarket::*button;
        TWidget *TfrmForMarket::*widget;
        const char *text;
        int first;
    } terms[] = {
        {&TfrmForMarket::btn1, &TfrmForMarket::wdg01, "1週明細", 2},
        {&TfrmForMarket::btn2, &TfrmForMarket::wdg02, "2週明細", 8},
        {&TfrmForMarket::btn3, &TfrmForMarket::wdg03, "3週明細", 14},
        {&TfrmForMarket::btn4, &TfrmForMarket::wdg04, "4週明細", 20},
    };
    ASSERT_EQ(board->AllGrid->ColCount(), 26);
    std::vector<int> widths;
    for (int c = 0; c < board->DetailGrid->ColCount(); ++c)
        widths.push_back(board->DetailGrid->ColWidths(c));
    EXPECT_EQ(widths, (std::vector<int>{60, 70, 120, 120, 120}));
    for (const auto &t : terms) {
        EXPECT_EQ((board->*t.button)->text(), QString::fromUtf8(t.text));
        // Row 0: the term's six columns one merged cell.
        EXPECT_EQ(board->AllGrid->CellProps(t.first, 0).MergeLastCol, t.first + 5) << t.text;
        TWidget *w = board->*t.widget;
        ASSERT_NE(w, nullptr) << t.text;
        clickWidget(w);
        EXPECT_TRUE(w->Down()) << t.text;
        for (int col = t.first; col < t.first + 6; ++col)
            EXPECT_EQ(board->AllGrid->ColWidths(col), -1) << t.text << " " << col;
        clickWidget(w);
        EXPECT_FALSE(w->Down()) << t.text;
        EXPECT_EQ(board->AllGrid->ColWidths(t.first), 50) << t.text;
    }
    // The six 1-week items of the column menu unticked: wdg01 goes down.
    for (int item = 0; item < 6; ++item)
        board->visibilityItems[size_t(item)]->trigger();
    EXPECT_TRUE(board->wdg01->Down());
    EXPECT_EQ(board->wdg01->Hint(), QString::fromUtf8("顯示1週"));
    EXPECT_FALSE(board->wdg02->Down());
}

TEST_F(ForMarketWindowTest, TheAutomaticWindowAsksBeforeItStarts)
{
    autoTrade = new TfrmForAutoTrade();
    ASSERT_TRUE(autoTrade->registered());
    autoTrade->Show();
    EXPECT_EQ(autoTrade->Tag(), 507);
    EXPECT_EQ(autoTrade->Caption(), QString::fromUtf8("FOR 自動交易測試"));
    const std::string formID = main.lastRecord().substr(4, 8);
    EXPECT_EQ(main.lastRecord(), "0551" + formID + "093000" + "0000" + "?????????");
    DeskDownloads::write("552", "A1001  02" + std::string("000040002001.6500005") +
                                    std::string("000070003001.7000005") + "\r\n");
    deliver(autoTrade, cmTCPData, "0552" + formID + "093001" + "0000" + "552");
    deliver(autoTrade, cmFileDone, "0000552");
    EXPECT_EQ(autoTrade->Memo1->toPlainText(), QString::fromUtf8("報價筆數=2"));

    const struct {
        const char *what;
        const char *interval;
        int answer;
        MsgKind kind;
        bool runs;
    } cases[] = {
        {"no number", "abc", mrNone, MsgKind::Error, false},
        {"answered No", "0.2", mrNo, MsgKind::Confirmation, false},
        {"answered Yes", "0.2", mrYes, MsgKind::Confirmation, true},
    };
    for (const auto &c : cases) {
        boxes.clear();
        if (c.answer != mrNone)
            boxes.answer(c.answer);
        autoTrade->Edit1->selectAll();
        QTest::keyClicks(autoTrade->Edit1, QString::fromUtf8(c.interval));
        QTest::mouseClick(autoTrade->Button1, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.shown()[0].request.kind, c.kind) << c.what;
        EXPECT_EQ(autoTrade->engine().running(), c.runs) << c.what;
    }
    EXPECT_EQ(autoTrade->engine().timer().Interval(), 200);
    EXPECT_EQ(autoTrade->Button1->text(), QString::fromUtf8("停止"));
    // Nothing went out before the Yes; its tick trades the first entry.
    main.clear();
    autoTrade->engine().timer().trigger();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "3201");
    EXPECT_EQ(main.lastRecord().substr(33), "00004001.6500001");
}

} // namespace
