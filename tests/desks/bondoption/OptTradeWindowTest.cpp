// The bond option trade window and its confirmation dialog on the offscreen
// platform: the panel of bond, strike and term combos, the keys typed into
// the grid that pick a quote (Ctrl+F1, Alt+T), Enter in the bond combo, the
// strike and term combos and the strike column's title reloading the view,
// the call and put buttons on the caption bar, the dialog with the term and
// the option's kind above the bond and its request, a 0585 refilling the
// bond combo, and the window as the main window's menu creates it.
#include "CutTexts.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/Widget.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/ChildWindowTable.h"
#include "core/text/CommandCodes.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TOptConTrdFrm.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A side of an option as 0573 carries it: bond, term, the strike's place in
// the bond's list, "C"/"P" and "B"/"S", one entry or none.
std::string optBook(const std::string &bond, const std::string &term, const std::string &strike,
                    const std::string &kind, const std::string &entry)
{
    return "0573000000000900000000" + std::string("1") + bond + term + strike + kind +
           (entry.empty() ? "0" : "1") + entry;
}

class OptTradeWindowTest : public ::testing::Test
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
        // A140101's strikes are 1.40, 1.50 and 1.60; A140102's 2.00 and 2.25.
        for (const std::string &rec :
             {optBook("A140101", "01", "01", "CB", "000810002012.5000005"),
              optBook("A140101", "01", "01", "PS", "000820003014.2500002"),
              optBook("A140101", "01", "02", "CS", "000830002013.0000001"),
              optBook("A140101", "02", "02", "CS", "000840003013.7500003"),
              optBook("A140102", "01", "01", "PB", "000850002011.0000004")})
            env.opt.UpdateQuoteBook(rec);
        window = new TfrmOptTrade();
        ASSERT_TRUE(window->registered());
        window->Show();
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
        settle();
    }
    void TearDown() override
    {
        loggedIn = false;
        closeDialogs();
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
    TOptConTrdFrm *dialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TOptConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TOptConTrdFrm *>(w))
                d->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString cell(int col, int row) const { return window->TradeInfoGrid->CellText(col, row); }
    // Column 0 and column 1 of each data row.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (int r = 1; r < window->TradeInfoGrid->RowCount(); ++r)
            out.push_back((cell(0, r) + "|" + cell(1, r)).toStdString());
        return out;
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmOptTrade> window;
    bool loggedIn = true;
};

using Keys = std::vector<std::string>;

// The all-options view: the panel's combos, the titles, the strike beside
// the bond, the call and put buttons on the caption bar.
TEST_F(OptTradeWindowTest, TheBoardAndItsPanel)
{
    TNuGrid *g = window->TradeInfoGrid;
    EXPECT_EQ(window->Tag(), 402);
    EXPECT_TRUE(window->UP_Panel->isVisible());
    EXPECT_TRUE(window->CboBond->isVisible());
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券選擇權交易 [全部債券]"));
    EXPECT_EQ(g->ColCount(), 18);
    const char *titles[] = {"債券代號", "履約利率", "交易商", "量",    "C買價", "C賣價", "量",
                            "交易商",   "交易商",   "量",     "P買價", "P賣價", "量",    "交易商"};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(g->CellText(c, 0), QString::fromUtf8(titles[c])) << c;
    EXPECT_EQ(keys(), (Keys{"A140101|1.40", "A140101|1.50", "A140102|2.00"}));
    const char *row1[] = {"大華證券", "5", "12.50", "",      "",  "",
                          "",         "",  "",      "14.25", "2", "群益證券"};
    for (int c = 2; c < 14; ++c)
        EXPECT_EQ(cell(c, 1), QString::fromUtf8(row1[c - 2])) << c;
    EXPECT_EQ(window->CboBond->currentText(), QString::fromUtf8("全部債券"));
    EXPECT_EQ(window->CboBond->count(), 4);
    ASSERT_NE(window->cboRate, nullptr);
    EXPECT_EQ(window->cboRate->count(), 1);
    EXPECT_EQ(window->cboRate->currentText(), QString::fromUtf8("全部利率"));
    ASSERT_EQ(window->cboWeek->count(), 4);
    EXPECT_EQ(window->cboWeek->itemText(3), QString::fromUtf8("4週"));
    EXPECT_EQ(window->lblRemind->text(), QString::fromUtf8("最佳一筆"));
    struct Case {
        const TWidget *button;
        QChar glyph;
        const char *hint;
    };
    const Case cases[] = {{window->WidgetCall, 'C', "隱藏Call 報價"},
                          {window->WidgetPut1, 'P', "隱藏Put  報價"},
                          {window->WidgetHeight, QChar(), "調整高度"}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.button->captionWindow(), window->frame()) << c.hint;
        if (!c.glyph.isNull()) {
            EXPECT_EQ(c.button->Glyph(), c.glyph) << c.hint;
        }
        EXPECT_EQ(c.button->Hint(), QString::fromUtf8(c.hint));
    }
    window->GroupButtonClick(0);
    EXPECT_EQ(window->WidgetCall->Hint(), QString::fromUtf8("顯示Call 報價"));
}

// With the puts hidden (P pressed) and a bond chosen the window is narrower
// than its panel's labels and combos: it keeps their room, each whole, and
// its grid shows every text whole.
TEST_F(OptTradeWindowTest, WithPutsHiddenThePanelStaysWhole)
{
    window->CboBond->setCurrentIndex(window->CboBond->findText(QStringLiteral("A140101")));
    window->CboBondChange(window->CboBond->currentIndex());
    settle();
    ASSERT_EQ(window->CboBond->currentText(), QStringLiteral("A140101"));
    EXPECT_EQ(cutTexts(*window), "");
    QMdiSubWindow *sub = window->WidgetPut1->captionWindow();
    ASSERT_NE(sub, nullptr);
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier,
                      window->WidgetPut1->ButtonRect().center());
    QCoreApplication::processEvents();
    settle();
    ASSERT_EQ(window->TradeInfoGrid->ColWidths(8), -1) << "the puts hidden";
    EXPECT_EQ(cutTexts(*window), "");
    EXPECT_LE(window->frame()->geometry().right(), area.viewport()->width());
}

// Ctrl+F1 and Alt+T typed into the grid pick the quote of the current cell;
// the keys alone, on the strike or a dealer cell, and Ctrl+W do nothing. The
// dialog shows the term and the option's kind above the bond, the
// volatility, and sends one unit at "000.0000".
TEST_F(OptTradeWindowTest, KeysTypedIntoTheGridPickTheQuote)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col;
        const char *side; // null: no dialog
        const char *kind, *rate;
        const char *record; // from the FormID's end
    } cases[] = {
        {Qt::Key_F1, Qt::ControlModifier, 4, "己方賣出", "買權Call", "12.50",
         "N00042T000700081012.5000001"},
        {Qt::Key_T, Qt::AltModifier, 11, "己方買進", "賣權Put", "14.25",
         "N00042T000700082014.2500001"},
        {Qt::Key_F1, Qt::NoModifier, 4, nullptr, "", "", ""},
        {Qt::Key_T, Qt::NoModifier, 4, nullptr, "", "", ""},
        {Qt::Key_W, Qt::ControlModifier, 4, nullptr, "", "", ""},
        {Qt::Key_F1, Qt::ControlModifier, 1, nullptr, "", "", ""}, // the strike
        {Qt::Key_F1, Qt::ControlModifier, 2, nullptr, "", "", ""}, // a dealer
    };
    EXPECT_EQ(window->MemGrid, nullptr);
    TNuGrid *g = window->TradeInfoGrid;
    for (const Case &c : cases) {
        main.clear();
        env.user.SeqNo = 41;
        env.opt.TradeNumber = 6;
        g->SetCol(c.col);
        g->SetRow(1);
        QTest::keyClick(g, c.key, c.mods);
        settle();
        QPointer<TOptConTrdFrm> d = dialog();
        if (!c.side) {
            EXPECT_EQ(d, nullptr) << c.key << " col " << c.col;
            continue;
        }
        ASSERT_TRUE(d) << c.key;
        EXPECT_EQ(d->Caption(), QString::fromUtf8("債券選擇權－交易確認"));
        EXPECT_EQ(d->Tag(), 207);
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.side)) << c.key;
        EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140101"));
        ASSERT_NE(d->lbAmount, nullptr);
        ASSERT_NE(d->lblRight, nullptr);
        EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8("1週"));
        EXPECT_EQ(d->lblRight->text(), QString::fromUtf8(c.kind));
        EXPECT_EQ(d->LabRate->text(), QString::fromUtf8(c.rate));
        // The term, then the kind, above the bond.
        EXPECT_LT(d->lbAmount->y(), d->lblRight->y());
        EXPECT_LT(d->lblRight->y(), d->LabBond_Id->y());
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        settle();
        ASSERT_EQ(main.records().size(), 1u) << c.key;
        EXPECT_EQ(main.lastRecord().substr(0, 4), "4201");
        EXPECT_EQ(main.lastRecord().substr(22), c.record) << c.key;
        closeDialogs();
    }
}

// Enter in the bond combo takes the typed bond and logs it; the strike
// combo holds its strikes; the strike and term combos, keys typed into
// them, read the view again, the term keeping the strike.
TEST_F(OptTradeWindowTest, TheCombosReadTheView)
{
    QApplication::setActiveWindow(window);
    QLineEdit *edit = window->CboBond->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("A140101"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_TRUE(log.has(big5("由按鍵啟動 A140101"), 0));
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券選擇權交易 [A140101]"));
    ASSERT_EQ(window->cboRate->count(), 4);
    EXPECT_EQ(window->cboRate->itemText(2), QStringLiteral("1.50"));
    struct Case {
        QComboBox *combo;
        Qt::Key key;
        const char *remind;
        int strike, term;
        Keys keys;
        int col;
        const char *cell; // row 1
    };
    const Keys depth150(6, "A140101|1.50");
    const Case cases[] = {
        {window->cboRate, Qt::Key_Down, "最佳六筆", 1, 0, Keys(6, "A140101|1.40"), 4, "12.50"},
        {window->cboRate, Qt::Key_Down, "最佳六筆", 2, 0, depth150, 5, "13.00"},
        {window->cboWeek, Qt::Key_Down, "最佳六筆", 2, 1, depth150, 5, "13.75"},
        {window->cboRate, Qt::Key_Home, "最佳一筆", 0, 1, {"A140101|1.50"}, 5, "13.75"},
        {window->cboWeek,
         Qt::Key_Up,
         "最佳一筆",
         0,
         0,
         {"A140101|1.40", "A140101|1.50"},
         4,
         "12.50"},
    };
    for (const Case &c : cases) {
        c.combo->setFocus();
        QTest::keyClick(c.combo, c.key);
        settle();
        const std::string what = c.combo->objectName().toStdString() + " " + c.remind;
        EXPECT_EQ(window->lblRemind->text(), QString::fromUtf8(c.remind)) << what;
        EXPECT_EQ(window->cboRate->currentIndex(), c.strike) << what;
        EXPECT_EQ(window->cboWeek->currentIndex(), c.term) << what;
        EXPECT_EQ(keys(), c.keys) << what;
        EXPECT_EQ(cell(c.col, 1), QString::fromUtf8(c.cell)) << what;
    }
}

// The bond combo stays shown: an item chosen in it by a key, its list open
// or not, is taken.
TEST_F(OptTradeWindowTest, TheBondComboTakesAChosenItem)
{
    QApplication::setActiveWindow(window);
    struct Case {
        bool listOpen;
        const char *caption;
        int strikes;
    };
    const Case cases[] = {{false, "[A140101]", 4}, {true, "[A140102]", 3}};
    for (const Case &c : cases) {
        window->CboBond->setFocus();
        if (c.listOpen) {
            window->CboBond->showPopup();
            QTest::keyClick(window->CboBond->view(), Qt::Key_Down);
            QTest::keyClick(window->CboBond->view(), Qt::Key_Return);
        } else {
            QTest::keyClick(window->CboBond, Qt::Key_Down);
        }
        settle();
        EXPECT_EQ(window->Caption(), QString::fromUtf8("債券選擇權交易 ") + c.caption) << c.caption;
        EXPECT_EQ(window->cboRate->count(), c.strikes) << c.caption;
    }
}

// A click on the strike column's title under "全部利率" reads the view
// again; another column's title does not.
TEST_F(OptTradeWindowTest, TheStrikeTitleReadsTheViewAgain)
{
    TNuGrid *g = window->TradeInfoGrid;
    // The book changes without its broadcast reaching the window.
    env.opt.UpdateQuoteBook(optBook("A140102", "01", "02", "CB", "000860003010.5000001"));
    auto click = [&](int col) {
        const TRect rc = g->CellRect(col, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        settle();
    };
    click(0);
    EXPECT_EQ(keys(), (Keys{"A140101|1.40", "A140101|1.50", "A140102|2.00"}));
    click(1);
    EXPECT_EQ(keys(), (Keys{"A140101|1.40", "A140101|1.50", "A140102|2.00", "A140102|2.25"}));
}

// 0585 fills the bond combo again, the bond shown kept; a 0573 merges the
// all-options view in place.
TEST_F(OptTradeWindowTest, BroadcastsOfTheBondListAndTheBook)
{
    window->engine().CboBondChange(2);
    settle();
    env.opt.TradeBonds["A140100"] = {"A140100", true, {"001.00"}};
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData,
                std::string("0585000000000900000000A140100Y01001.00"));
    settle();
    ASSERT_EQ(window->CboBond->count(), 5);
    EXPECT_EQ(window->CboBond->itemText(1), QStringLiteral("A140100"));
    EXPECT_EQ(window->CboBond->currentText(), QStringLiteral("A140102"));
    window->engine().CboBondChange(0);
    settle();
    const std::string gone = optBook("A140101", "01", "01", "CB", "");
    env.opt.UpdateQuoteBook(gone);
    env.opt.UpdateQuoteBook(optBook("A140101", "01", "01", "PS", ""));
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, gone);
    settle();
    EXPECT_EQ(keys(), (Keys{"A140101|1.40", "A140101|1.50", "A140102|2.00"}));
    EXPECT_EQ(cell(4, 1), QString());
}

// The window as the main window's menu creates it (tag 402, many).
TEST_F(OptTradeWindowTest, TheMainWindowsClass)
{
    registerBondOptionWindows();
    const ChildWindowClass *cls = childWindowClass("TfrmOptTrade");
    ASSERT_TRUE(cls && cls->create);
    QPointer<Form> f = cls->create();
    ASSERT_TRUE(f);
    auto *t = qobject_cast<TfrmOptTrade *>(f.data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption(), QString::fromUtf8("債券選擇權-交易輸入"));
    SendMessage(t->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    EXPECT_EQ(t->Caption(), QString::fromUtf8("債券選擇權交易 [全部債券]"));
    f->Close();
    setChildWindowClass("TfrmOptTrade", {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
