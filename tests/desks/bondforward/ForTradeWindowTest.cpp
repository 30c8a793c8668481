// The bond forward trade window and its confirmation dialog on the offscreen
// platform: the board without rate index, the keys typed into the grid that
// pick a quote (Ctrl+F1, Alt+T) and show the work tables (Ctrl+W, also in
// the real main window's work area), Enter in the bond combo, the tenor
// buttons on the caption bar, the dialog with the tenor above the bond and
// its request, and the window as the main window's menu creates it.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/CaptionSymbol.h"
#include "components/controls/Widget.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/TfrmMain.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Clock.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A side of a bond's tenor as 0553 carries it: "01B" ... "04S".
std::string forBook(const std::string &bond, const std::string &tenorSide, const std::string &entry)
{
    return "0553000000000900000000" + std::string("1") + bond + tenorSide +
           (entry.empty() ? "0" : "1") + entry;
}

class ForTradeWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setDeskLoggedIn([this] { return loggedIn; });
        env.user.Password = "pass1111";
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
        area.resize(1400, 600);
        area.show();
        Form::setMdiArea(&area);
        for (const std::string &rec : {forBook("A140101", "01B", "000810002001.2000005"),
                                       forBook("A140101", "01S", "000820003001.2500002"),
                                       forBook("A140102", "02S", "000830002001.3000001")})
            env.bf.UpdateQuoteBook(rec);
        openWindow();
    }
    void openWindow()
    {
        if (window)
            window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = new TfrmForTrade();
        ASSERT_TRUE(window->registered());
        window->Show();
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
        settle();
    }
    void TearDown() override
    {
        loggedIn = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TForConTrdFrm *>(w))
                d->Close();
        if (window)
            window->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setDeskLoggedIn({});
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    TForConTrdFrm *dialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TForConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TForConTrdFrm *>(w))
                d->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString cell(int col, int row) const { return window->TradeInfoGrid->CellText(col, row); }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmForTrade> window;
    bool loggedIn = true;
};

// The all-bonds view: no index label, the caption names the bond item, the
// tenors' columns with their alignments and their buttons on the caption bar.
TEST_F(ForTradeWindowTest, TheBoardWithoutRateIndex)
{
    TNuGrid *g = window->TradeInfoGrid;
    EXPECT_EQ(window->Tag(), 302);
    EXPECT_FALSE(window->UP_Panel->isVisible());
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券遠期交易 [全部債券]"));
    EXPECT_EQ(g->ColCount(), 33);
    const char *titles[] = {"債券代號", "交易商", "數量",  "1週買", "1週賣", "數量",  "交易商",
                            "交易商",   "數量",   "2週買", "2週賣", "數量",  "交易商"};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(g->CellText(c, 0), QString::fromUtf8(titles[c])) << c;
    const char *row1[] = {"A140101", "大華證券", "5", "1.2000", "1.2500", "2", "群益證券"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cell(c, 1), QString::fromUtf8(row1[c])) << c;
    EXPECT_EQ(cell(10, 2), QStringLiteral("1.3000"));
    // The bond centred; in every tenor the dealers left, the quantities
    // centred and the yields right.
    EXPECT_EQ(g->Columns().Items(0).Alignment(), taCenter);
    const TAlignment tenor[] = {taLeftJustify,  taCenter, taRightJustify,
                                taRightJustify, taCenter, taLeftJustify};
    for (int c = 1; c < 25; ++c)
        EXPECT_EQ(g->Columns().Items(c).Alignment(), tenor[(c - 1) % 6]) << c;
    EXPECT_EQ(window->Widget1->Hint(), QString::fromUtf8("調整高度"));
    const TWidget *buttons[] = {window->WidgetW1, window->WidgetW2, window->WidgetW3,
                                window->WidgetW4};
    for (int w = 0; w < 4; ++w) {
        const TWidget *b = buttons[w];
        EXPECT_EQ(b->captionWindow(), window->frame()) << w;
        EXPECT_EQ(b->Glyph(), QChar('1' + w)) << w;
        // The digit itself, in the window's font: no symbol font stands in.
        EXPECT_EQ(CaptionSymbol::shapeFor(b->Font(), b->Glyph()), CaptionSymbol::Shape::None) << w;
        EXPECT_EQ(b->FontColor(), QColor(0, 0, 255)) << w;
        EXPECT_EQ(b->Hint(),
                  QString::fromUtf8("隱藏") + QChar('1' + w) + QString::fromUtf8("週報價"));
    }
}

// No text is cut: a column widens for a dealer's whole name or a bond code
// wider than its form's width (a book change brings a longer name), an empty
// column keeps its width, and the bond list drops down as wide as its items.
TEST_F(ForTradeWindowTest, ColumnsAndTheBondListAsWideAsTheirTexts)
{
    env.ap->BrokerList.push_back("0004=" + big5("南山商業銀行"));
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData,
                forBook("A140101", "02S", "000850004001.3100004"));
    settle();
    TNuGrid *g = window->TradeInfoGrid;
    const QFontMetrics fm(g->Font().ToQFont());
    ASSERT_EQ(cell(12, 1), QString::fromUtf8("南山商業銀行"));
    for (int c : {0, 1, 12})
        for (int r = 1; r < g->RowCount(); ++r)
            EXPECT_GE(g->ColWidths(c), fm.horizontalAdvance(cell(c, r)) + 6) << c << " " << r;
    EXPECT_EQ(g->ColWidths(18), 42); // 3週's dealers: none yet

    QAbstractItemView *list = window->CboBond->view();
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    EXPECT_GE(list->minimumWidth(), list->sizeHintForColumn(0));
}

// In an area narrower than its columns (a 1024 x 768 screen) the window is
// as wide as the area and its grid scrolls sideways: the keys and the
// scroll bar reach the 4週 columns, whose quote is traded from there; the
// eight index columns stay hidden, never scrolled into view.
TEST_F(ForTradeWindowTest, NarrowerThanItsColumnsItScrolls)
{
    env.bf.UpdateQuoteBook(forBook("A140101", "04S", "000840002001.3500003"));
    area.resize(1000, 600);
    openWindow();
    TNuGrid *g = window->TradeInfoGrid;
    QWidget *f = window->frame();
    EXPECT_GE(f->x(), 0);
    EXPECT_LE(f->x() + f->width(), area.viewport()->width());
    EXPECT_EQ(window->width(), window->room().width());
    ASSERT_TRUE(g->horizontalScrollBar()->isVisible());
    auto shown = [&](int col) {
        const TRect rc = g->CellRect(col, 1);
        return rc.Right > rc.Left && rc.Left >= 0 && rc.Right <= g->viewport()->width();
    };
    EXPECT_EQ(cell(22, 1), QStringLiteral("1.3500"));
    EXPECT_FALSE(shown(22));

    g->SetCol(0);
    g->SetRow(1);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(g, Qt::Key_Right);
    settle();
    EXPECT_EQ(g->Col(), 24);
    EXPECT_TRUE(shown(24));
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(g, Qt::Key_Left);
    settle();
    ASSERT_EQ(g->Col(), 22);
    EXPECT_TRUE(shown(22));
    QTest::keyClick(g, Qt::Key_F1, Qt::ControlModifier);
    settle();
    QPointer<TForConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("1.3500"));
    EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8("4週"));
    closeDialogs();

    g->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    EXPECT_TRUE(shown(24));
    for (int c = 25; c < 33; ++c)
        EXPECT_FALSE(shown(c)) << c;
}

// Ctrl+F1 and Alt+T typed into the grid pick the quote of the current cell;
// the keys alone, or on a dealer cell, do nothing. The dialog shows the
// tenor above the bond and sends one unit.
TEST_F(ForTradeWindowTest, KeysTypedIntoTheGridPickTheQuote)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col;
        const char *side;   // null: no dialog
        const char *record; // from the FormID's end
    } cases[] = {
        {Qt::Key_F1, Qt::ControlModifier, 3, "己方賣出", "N00042T000700081001.2000001"},
        {Qt::Key_T, Qt::AltModifier, 4, "己方買進", "N00042T000700082001.2500001"},
        {Qt::Key_F1, Qt::NoModifier, 3, nullptr, ""},
        {Qt::Key_T, Qt::NoModifier, 3, nullptr, ""},
        {Qt::Key_F1, Qt::ControlModifier, 1, nullptr, ""}, // a dealer cell
    };
    TNuGrid *g = window->TradeInfoGrid;
    for (const Case &c : cases) {
        main.clear();
        env.user.SeqNo = 41;
        env.bf.TradeNumber = 6;
        g->SetCol(c.col);
        g->SetRow(1);
        QTest::keyClick(g, c.key, c.mods);
        settle();
        QPointer<TForConTrdFrm> d = dialog();
        if (!c.side) {
            EXPECT_EQ(d, nullptr) << c.key << " col " << c.col;
            continue;
        }
        ASSERT_TRUE(d) << c.key;
        EXPECT_EQ(d->Caption(), QString::fromUtf8("債券遠期－交易確認"));
        EXPECT_EQ(d->Tag(), 207);
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.side)) << c.key;
        EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140101"));
        ASSERT_NE(d->lbAmount, nullptr);
        EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8("1週"));
        // The tenor's row above the bond's.
        EXPECT_LT(d->lbAmount->y(), d->LabBond_Id->y());
        // The yield as the board shows it, four decimals: the request's without
        // its leading zeros.
        EXPECT_EQ(d->LabRate->text().toStdString(), std::string(c.record).substr(18, 6));
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        settle();
        ASSERT_EQ(main.records().size(), 1u) << c.key;
        EXPECT_EQ(main.lastRecord().substr(0, 4), "3201");
        EXPECT_EQ(main.lastRecord().substr(22), c.record) << c.key;
        closeDialogs();
    }
}

// Ctrl+W shows the work tables with every column and the level letters,
// and hides them again.
TEST_F(ForTradeWindowTest, CtrlWShowsTheWorkTables)
{
    ASSERT_NE(window->MemGrid, nullptr);
    EXPECT_FALSE(window->MemGrid->isVisible());
    TNuGrid *g = window->TradeInfoGrid;
    QWidget *f = window->frame();
    const int boardHeight = g->height(), frameHeight = f->height();
    QTest::keyClick(g, Qt::Key_W, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(window->MemGrid->isVisible());
    EXPECT_TRUE(window->MemColorGrid->isVisible());
    // The window grew for them: the board keeps its height, each table
    // shows all its rows.
    EXPECT_EQ(g->height(), boardHeight);
    for (TNuGrid *t : {window->MemGrid, window->MemColorGrid}) {
        const TRect last = t->CellRect(0, t->RowCount() - 1);
        EXPECT_GT(last.Bottom, last.Top);
        EXPECT_LE(last.Bottom, t->viewport()->height());
    }
    EXPECT_EQ(f->height(),
              frameHeight + window->MemGrid->height() + window->MemColorGrid->height());
    EXPECT_EQ(window->MemGrid->ColCount(), 33);
    EXPECT_EQ(window->MemGrid->Cells(0, 1), "A140101");
    EXPECT_EQ(window->MemGrid->Cells(25, 1), "0"); // kind 1's index column
    // The one-bond view's letters.
    window->engine().CboBondChange(1);
    settle();
    EXPECT_EQ(window->MemColorGrid->Cells(3, 1), "B");
    EXPECT_EQ(window->MemColorGrid->Cells(3, 2), "N");
    // The one-bond view's seven rows: the window fits them and the tables.
    for (TNuGrid *t : {g, window->MemGrid, window->MemColorGrid}) {
        const TRect last = t->CellRect(0, t->RowCount() - 1);
        EXPECT_LE(last.Bottom, t->viewport()->height()) << t->objectName().toStdString();
    }
    const int shown = f->height(), boardShown = g->height();
    const int tables = window->MemGrid->height() + window->MemColorGrid->height();
    QTest::keyClick(g, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->MemGrid->isVisible());
    EXPECT_FALSE(window->MemColorGrid->isVisible());
    EXPECT_EQ(f->height(), shown - tables);
    EXPECT_EQ(g->height(), boardShown);
}

// Message 851 scrolls the grid to the rows 850 tells; 1282 lays the board
// out as the user's Group.ini section says, its tenor buttons following;
// 1283 writes the board's closing section.
TEST_F(ForTradeWindowTest, TheScrollAndTheWindowGroupMessages)
{
    env.bf.UpdateQuoteBook(forBook("B07061 ", "03B", "000840002001.1000003"));
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    window->frame()->resize(window->frame()->width(), 90);
    settle();
    TNuGrid *g = window->TradeInfoGrid;
    ASSERT_EQ(g->RowCount(), 4);
    ASSERT_EQ(g->TopRow(), 1);
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmSetScrollPos, std::intptr_t(2));
    EXPECT_EQ(g->TopRow(), 2);
    EXPECT_EQ(SendMessage(window->Handle(), WM_DISPATCHDATA, cmGetScrollPos, std::string()), 2);

    const std::string group = env.groupIni();
    WriteIniValue("W1", "ColStr", group, "TTTTTTTFFFFFFTTTTTTTTTTTT");
    SendMessage(window->Handle(), 1282, 0, group + ",W1");
    settle();
    EXPECT_EQ(g->ColWidths(7), -1);
    EXPECT_GE(g->ColWidths(6), 42); // shown, as wide as its texts at least
    EXPECT_EQ(window->WidgetW2->Hint(), QString::fromUtf8("顯示2週報價"));
    EXPECT_EQ(window->WidgetW1->Hint(), QString::fromUtf8("隱藏1週報價"));
    SendMessage(window->Handle(), 1283, 0, env.dir.path().toStdString() + "/other.ini,W1");
    EXPECT_EQ(ReadIniValue("ForTrade", "ColStr", group), "TTTTTTTFFFFFFTTTTTTTTTTTT");
}

// "選擇債券" shows the combo at the mouse point; a bond typed with Enter
// shows its depth, a text no item has gives the box.
TEST_F(ForTradeWindowTest, EnterInTheComboFindsTheBond)
{
    struct Case {
        const char *typed;
        const char *caption; // the caption's end after it
        bool found;
    };
    const Case cases[] = {
        {"a140102 - a140102", "[A140102 - A140102]", true},
        {"Z999999", "[A140102 - A140102]", false},
        // The bond's code alone finds its item too.
        {"a140101", "[A140101 - A140101]", true},
        {" A140102 ", "[A140102 - A140102]", true},
    };
    for (const Case &c : cases) {
        boxes.clear();
        QApplication::setActiveWindow(window);
        TNuGrid *g = window->TradeInfoGrid;
        const TRect rc = g->CellRect(1, 1);
        QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        ASSERT_TRUE(window->popBondMenu->isVisible());
        EXPECT_EQ(window->mnuSelectBond->text(), QString::fromUtf8("選擇債券"));
        QTest::mouseClick(window->popBondMenu, Qt::LeftButton, {},
                          window->popBondMenu->actionGeometry(window->mnuSelectBond).center());
        settle();
        ASSERT_TRUE(window->CboBond->isVisible());
        window->CboBond->hidePopup();
        QLineEdit *edit = window->CboBond->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        EXPECT_TRUE(window->Caption().endsWith(QString::fromUtf8(c.caption)))
            << c.typed << " " << window->Caption().toStdString();
        if (c.found) {
            EXPECT_EQ(boxes.count(), 0) << c.typed;
            EXPECT_EQ(cell(0, 1), QString::fromUtf8(c.caption).mid(1, 7));
        } else {
            ASSERT_EQ(boxes.count(), 1) << c.typed;
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入可電腦議價的債券代號!!"));
        }
    }
}

// With the list dropped down, Enter takes the item the dealer moved to, also
// after he typed a part of a bond's code first.
TEST_F(ForTradeWindowTest, EnterInTheDroppedListTakesItsItem)
{
    QApplication::setActiveWindow(window);
    window->mnuSelectBondClick(0);
    settle();
    QAbstractItemView *list = window->CboBond->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClicks(list, QStringLiteral("A14"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(window->CboBond->lineEdit()->text(), QStringLiteral("A14"));
    QTest::keyClick(window->CboBond->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(window->Caption().endsWith(QString::fromUtf8("[A140102 - A140102]")))
        << window->Caption().toStdString();
    EXPECT_EQ(cell(0, 1), QStringLiteral("A140102"));
}

// OK while logged out sends nothing; the logout closes the window and its
// dialogs without a question, while one is open it may not close.
TEST_F(ForTradeWindowTest, ALogoutClosesTheDialogsAndTheyTradeNoMore)
{
    main.clear();
    TNuGrid *g = window->TradeInfoGrid;
    g->SetCol(4);
    g->SetRow(1);
    window->TradeInfoGridDblClick();
    settle();
    QPointer<TForConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    // Logged in, the open dialog holds the window.
    window->Close();
    settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(log.has(big5("尚有交易確認視窗未關閉"), 1));
    loggedIn = false;
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    EXPECT_TRUE(main.records().empty());
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(d);
    EXPECT_EQ(boxes.count(), 0);
}

// The window as the main window's menu creates it (tag 302, many).
TEST_F(ForTradeWindowTest, TheMainWindowsClass)
{
    registerBondForwardWindows();
    const ChildWindowClass *cls = childWindowClass("TfrmForTrade");
    ASSERT_TRUE(cls && cls->create);
    QPointer<Form> f = cls->create();
    ASSERT_TRUE(f);
    auto *t = qobject_cast<TfrmForTrade *>(f.data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption(), QString::fromUtf8("債券遠期-交易輸入"));
    SendMessage(t->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    EXPECT_EQ(t->Caption(), QString::fromUtf8("債券遠期交易 [全部債券]"));
    f->Close();
    setChildWindowClass("TfrmForTrade", {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ctrl+W typed into the trade window inside the real main window's work area,
// the main window active, reaches the window, which shows its work tables:
// neither the work area (whose sub-windows close with Ctrl+F4) nor the main
// window's menus take the key, and the window stays open.
TEST(ForTradeWindowInTheMainWindow, CtrlWShowsTheWorkTablesAndClosesNothing)
{
    ProgramFolder program;
    TerminateCounter ends;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    auto main = std::make_unique<TfrmMain>(program.folders);
    main->resize(1024, 740);
    main->Show();
    QCoreApplication::sendPostedEvents();
    QPointer<TfrmForTrade> w = new TfrmForTrade();
    ASSERT_TRUE(w->registered());
    w->Show();
    ASSERT_TRUE(Form::mdiChildren().contains(w.data()));
    QApplication::setActiveWindow(main.get());
    w->BringToFront();
    w->TradeInfoGrid->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->TradeInfoGrid->hasFocus());
    ASSERT_NE(w->MemGrid, nullptr);
    EXPECT_FALSE(w->MemGrid->isVisible());

    QTest::keyClick(w->TradeInfoGrid, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w && w->Visible() && Form::mdiChildren().contains(w.data()));
    EXPECT_TRUE(w->MemGrid->isVisible());
    EXPECT_TRUE(w->MemColorGrid->isVisible());
    QTest::keyClick(w->TradeInfoGrid, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(w->MemGrid->isVisible());
    EXPECT_EQ(ends.count, 0);
    EXPECT_EQ(boxes.count(), 0);

    w->Close();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
