// The FRA trade window and its confirmation dialog on the offscreen platform:
// the board in the grid, a double click that opens the dialog, the password
// typed and OK pressed, the reply routed to the dialog, the close rules and
// a logout that takes the dialogs with it.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/common/RecentEntryImages.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraTrade.h"
#include "platform/Clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

std::string book(const std::string &contract, char side, const std::string &entry)
{
    return "0513000000000900000000" + std::string("1") + contract + side + "01" +
           (entry.empty() ? "0" : "1") + entry;
}

class FraTradeWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setDeskLoggedIn([this] { return loggedIn; });
        env.user.Password = "pass1111";
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券")};
        area.resize(900, 600);
        area.show();
        Form::setMdiArea(&area);
        window = new TfrmFraTrade();
        ASSERT_TRUE(window->registered());
        window->FutherContentLbl->setText("Taibor");
        window->setTitleText(QString::fromUtf8("遠期利率交易(Taibor)"));
        window->Show();
        env.fra.UpdateQuoteBook(book("0306", 'B', "000810002001.8500005"));
        env.fra.UpdateQuoteBook(book("0306", 'S', "004170003001.9000002"));
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
        settle();
    }
    void TearDown() override
    {
        loggedIn = false;
        if (window)
            window->Close();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFraConTrdFrm *>(w))
                d->Close();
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
    TFraConTrdFrm *dialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFraConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    // The height the rows take in the grid, each with its line.
    int rowsHeight() const
    {
        TNuGrid *g = window->TradeInfoGrid;
        int h = 0;
        for (int r = 0; r < g->RowCount(); ++r)
            h += g->RowHeights(r) + g->GridLineWidth();
        return h;
    }
    // "選擇契約" chosen from the menu of a right click on the grid, in the
    // active window.
    void selectContractFromTheMenu()
    {
        QApplication::setActiveWindow(window);
        TNuGrid *g = window->TradeInfoGrid;
        const TRect rc = g->CellRect(1, 1);
        QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        ASSERT_TRUE(window->popBondMenu->isVisible());
        QTest::mouseClick(window->popBondMenu, Qt::LeftButton, {},
                          window->popBondMenu->actionGeometry(window->mnuSelectBond).center());
        settle();
    }
    // Typed into the contract combo after "選擇契約", while its list is down
    // (the keys reach the list) or after it was closed.
    void typeContract(const char *text, bool listDown)
    {
        selectContractFromTheMenu();
        QLineEdit *edit = window->CboBond->lineEdit();
        ASSERT_TRUE(window->CboBond->isVisible());
        if (listDown) {
            ASSERT_TRUE(window->CboBond->view()->isVisible());
            QTest::keyClicks(window->CboBond->view(), QString::fromUtf8(text));
        } else {
            window->CboBond->hidePopup();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    }
    void doubleClick(int col, int row)
    {
        TNuGrid *g = window->TradeInfoGrid;
        g->SetCol(col);
        g->SetRow(row);
        window->TradeInfoGridDblClick();
        settle();
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmFraTrade> window;
    bool loggedIn = true;
};

TEST_F(FraTradeWindowTest, TheBoardShowsInTheGrid)
{
    TNuGrid *g = window->TradeInfoGrid;
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->CellText(0, 0), QString::fromUtf8("契約形式"));
    EXPECT_EQ(g->CellText(0, 1), QStringLiteral(" 3x6 "));
    EXPECT_EQ(g->CellText(3, 1), QStringLiteral("1.850"));
    EXPECT_EQ(g->CellText(4, 1), QStringLiteral("1.900"));
    EXPECT_EQ(window->Caption(), QString::fromUtf8("遠期利率交易(Taibor) [全部契約]"));
    EXPECT_EQ(window->Tag(), 102);
    // A change of the book's best buy quote.
    const std::string change = book("0306", 'B', "000840004001.8600001");
    env.fra.UpdateQuoteBook(change);
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, change);
    EXPECT_EQ(g->CellText(3, 1), QStringLiteral("1.860"));
    // A column hidden through its menu item.
    window->columnItems[1]->trigger();
    EXPECT_EQ(window->engine().ColStr(), "TFTTTTT");
    EXPECT_EQ(g->ColWidths(1), -1);
}

// The window is as wide as its shown columns, with the scroll bar when the
// rows do not fit; the index columns stay beyond it.
TEST_F(FraTradeWindowTest, TheWindowIsAsWideAsItsShownColumns)
{
    TNuGrid *g = window->TradeInfoGrid;
    env.fra.UpdateQuoteBook(book("0103", 'B', "000850002001.5000001"));
    env.fra.UpdateQuoteBook(book("0609", 'S', "000860003001.9500003"));
    env.fra.UpdateQuoteBook(book("1224", 'B', "000870002002.0000004"));
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    struct Case {
        const char *colStr;
        int frameHeight; // 0: fitted to the rows
    };
    const Case cases[] = {
        {"TTTTTTT", 0}, {"TFTTTTF", 0}, {"FTTTTTT", 0}, {"TTTTTTT", 90}, {"TTFTTTT", 90}};
    for (const Case &c : cases) {
        window->engine().setColStr(c.colStr);
        if (c.frameHeight)
            window->frame()->resize(window->frame()->width(), c.frameHeight);
        else
            window->Widget1Click();
        settle();
        int shown = 0;
        for (int col = 0; col < window->engine().profile().shownColumns(); ++col)
            if (c.colStr[col] == 'T')
                shown += window->engine().columnWidth(col) + g->GridLineWidth();
        const bool scrollBar = c.frameHeight != 0;
        EXPECT_EQ(g->verticalScrollBar()->isVisible(), scrollBar) << c.colStr;
        EXPECT_EQ(g->viewport()->width(), shown) << c.colStr << " " << c.frameHeight;
        EXPECT_EQ(window->width(), window->maximumWidth()) << c.colStr;
        EXPECT_EQ(window->minimumWidth(), window->maximumWidth()) << c.colStr;
        EXPECT_TRUE(g->CellRect(window->engine().profile().kinds[0].indexColumn, 1).IsEmpty())
            << c.colStr;
    }
}

TEST_F(FraTradeWindowTest, ADoubleClickOpensTheDialogAndOKSendsTheTrade)
{
    doubleClick(3, 1);
    TFraConTrdFrm *d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), QString::fromUtf8("遠期利率契約-交易確認"));
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("己方賣出"));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("1.850"));
    EXPECT_EQ(d->Tag(), 103);
    EXPECT_TRUE(d->edtQty->isEnabled());
    EXPECT_EQ(d->edtQty->maximum(), 5);
    // A second double click brings the same dialog forward.
    doubleClick(2, 1);
    EXPECT_EQ(dialog(), d);
    EXPECT_EQ(window->engine().openTrades().items().size(), 1u);

    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->edtQty->setValue(2);
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    const std::string rec = main.lastRecord();
    ASSERT_EQ(rec.size(), 49u);
    EXPECT_EQ(rec.substr(0, 12), "1201" + window->deskFrame().FormID());
    EXPECT_EQ(rec.substr(22, 1), "N");
    EXPECT_EQ(rec.substr(33), "00081001.8500002");
    EXPECT_FALSE(d->BtnOK->isEnabled());
    // The window learnt the numbers and hands the acknowledgement on.
    const OpenTrade &t = window->engine().openTrades().items()[0];
    EXPECT_EQ(t.seqNo, rec.substr(23, 5));
    const std::string ack =
        "1202" + window->deskFrame().FormID() + "0930000000" + t.seqNo + t.tradeTicket;
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, ack);
    EXPECT_EQ(d->StatusBar1[1]->text(), QString::fromUtf8("狀態:交易單已送達"));
    // The window does not close while the dialog is open.
    window->Close();
    settle();
    EXPECT_TRUE(window);
    EXPECT_TRUE(log.contains(big5("尚有交易確認視窗未關閉")));
}

TEST_F(FraTradeWindowTest, ALogoutClosesTheDialogsAndTheyTradeNoMore)
{
    doubleClick(4, 1);
    QPointer<TFraConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("己方買進"));
    loggedIn = false;
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->BtnOKClick();
    EXPECT_TRUE(main.records().empty());
    // The logout closes the window, and the window its dialogs.
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(d);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FraTradeWindowTest, TheDialogNamesTheDealerOfTheSidePicked)
{
    struct Case {
        int col;
        const char *dealer, *side, *ticket;
    };
    const Case cases[] = {
        {3, "大華證券", "己方賣出", "00081"},
        {4, "群益證券", "己方買進", "00417"},
    };
    for (const Case &c : cases) {
        doubleClick(c.col, 1);
        QPointer<TFraConTrdFrm> d = dialog();
        ASSERT_TRUE(d) << c.col;
        EXPECT_EQ(d->LabBuyBroker->text(), QString::fromUtf8(c.dealer)) << c.col;
        EXPECT_EQ(d->StatusBar1[0]->text(),
                  QString::fromUtf8("交易對象:") + QString::fromUtf8(c.dealer))
            << c.col;
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.side)) << c.col;
        EXPECT_EQ(window->engine().openTrades().items().back().quoteTicket, c.ticket) << c.col;
        d->Close();
        settle();
        EXPECT_FALSE(d && d->registered()) << c.col;
    }
}

TEST_F(FraTradeWindowTest, AContractTypedIntoTheComboIsLookedUp)
{
    struct Case {
        const char *typed;
        const char *caption; // the contract then shown
        const char *found;   // the item found, "" none: a box says so
    };
    const Case cases[] = {
        {"3x6", "[0306]", "3x6"},
        {"9x99", "[0306]", ""},
        {"1X3", "[0103]", "1x3"},
        {"6", "[0103]", ""}, // no item is picked by its first letters
    };
    const int items = window->CboBond->count();
    for (const bool listDown : {false, true})
        for (const Case &c : cases) {
            boxes.clear();
            typeContract(c.typed, listDown);
            EXPECT_TRUE(window->Caption().endsWith(QString::fromUtf8(c.caption))) << c.typed;
            EXPECT_EQ(window->CboBond->count(), items) << c.typed; // nothing added
            if (!*c.found) {
                ASSERT_EQ(boxes.count(), 1) << c.typed;
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入可電腦議價的債券代號!!"));
                // The combo stays with the text for another try.
                EXPECT_TRUE(window->CboBond->isVisible());
                EXPECT_EQ(window->CboBond->currentText(), QString::fromUtf8(c.typed));
            } else {
                EXPECT_EQ(boxes.count(), 0) << c.typed;
                EXPECT_FALSE(window->CboBond->isVisible()) << c.typed;
                EXPECT_EQ(window->CboBond->currentText(), QString::fromUtf8(c.found)) << c.typed;
                EXPECT_TRUE(log.has(big5("由按鍵啟動 ") + big5(c.found), 0)) << c.typed;
            }
        }
    // Leaving the combo hides it.
    selectContractFromTheMenu();
    window->CboBond->hidePopup();
    ASSERT_TRUE(window->CboBond->isVisible());
    ASSERT_TRUE(window->CboBond->hasFocus());
    window->TradeInfoGrid->setFocus();
    settle();
    EXPECT_FALSE(window->CboBond->isVisible());
}

TEST_F(FraTradeWindowTest, TheHeightFollowsTheRows)
{
    const std::string ini = env.dir.path().toStdString() + "/group1.ini";
    WriteIniValue("MDIForm2", "PAR0", ini, "3x6");
    WriteIniValue("MDIForm2", "RateOptoinNum", ini, "Taibor");
    WriteIniValue("MDIForm2", "BondIDs", ini, "1x3    ,6x9    ");
    struct Case {
        const char *what;
        std::function<void()> act;
        int rows; // data rows then
    };
    const std::vector<Case> cases = {
        {"the first reading",
         [&] { SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string()); }, 1},
        {"a new contract's 0513",
         [&] {
             const std::string rec = book("0609", 'S', "000830002001.9500001");
             env.fra.UpdateQuoteBook(rec);
             SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, rec);
         },
         2},
        {"message 900",
         [&] {
             env.fra.UpdateQuoteBook(book("1224", 'B', "000840002002.0500001"));
             SendMessage(window->Handle(), 900, 0, std::string());
         },
         3},
        {"a layout",
         [&] { SendMessage(window->Handle(), WM_DISPATCHDATA, cmLoadLayout, ini + ",MDIForm2"); },
         6},
    };
    for (const Case &c : cases) {
        window->frame()->resize(window->frame()->width(), 400);
        settle();
        ASSERT_NE(window->TradeInfoGrid->viewport()->height(), rowsHeight()) << c.what;
        c.act();
        settle();
        // Every row shows, and nothing below them.
        EXPECT_EQ(window->TradeInfoGrid->RowCount(), c.rows + 1) << c.what;
        EXPECT_EQ(window->TradeInfoGrid->viewport()->height(), rowsHeight()) << c.what;
        EXPECT_EQ(window->TradeInfoGrid->RowHeights(1), 24) << c.what;
    }
    // The layout's contract is the combo's, and its recent contracts come
    // back with their pictures, newest first.
    EXPECT_EQ(window->CboBond->currentText(), QStringLiteral("3x6"));
    EXPECT_TRUE(window->Caption().endsWith("[0306]"));
    ASSERT_EQ(window->recentItems.size(), 3u);
    EXPECT_EQ(window->recentItems[0]->text().trimmed(), QStringLiteral("3x6"));
    for (size_t k = 0; k < window->recentItems.size(); ++k)
        EXPECT_EQ(window->recentItems[k]->icon().pixmap(16, 16).toImage(),
                  RecentEntryImage(int(k)).toImage())
            << k;
}

// Ctrl+F1, Alt+T and Alt+F5 typed into the grid pick the quote of the
// current cell, as a double click does; the keys alone do nothing.
TEST_F(FraTradeWindowTest, KeysTypedIntoTheGridPickTheQuote)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col;
        const char *side; // null: no dialog
    } cases[] = {
        {Qt::Key_F1, Qt::ControlModifier, 3, "己方賣出"},
        {Qt::Key_T, Qt::AltModifier, 4, "己方買進"},
        {Qt::Key_F5, Qt::AltModifier, 2, "己方賣出"},
        {Qt::Key_F1, Qt::NoModifier, 3, nullptr},
        {Qt::Key_T, Qt::NoModifier, 3, nullptr},
        {Qt::Key_F5, Qt::NoModifier, 3, nullptr},
        {Qt::Key_F1, Qt::ControlModifier, 1, nullptr}, // not a rate column
    };
    TNuGrid *g = window->TradeInfoGrid;
    for (const Case &c : cases) {
        g->SetCol(c.col);
        g->SetRow(1);
        QTest::keyClick(g, c.key, c.mods);
        settle();
        TFraConTrdFrm *d = dialog();
        if (!c.side) {
            EXPECT_EQ(d, nullptr) << c.key << " col " << c.col;
            continue;
        }
        ASSERT_NE(d, nullptr) << c.key;
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.side)) << c.key;
        d->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// In the dialog Enter presses 確定交易 from the quantity as from the password;
// Esc presses 取消交易, and does nothing while it is disabled.
TEST_F(FraTradeWindowTest, EnterAndEscInTheConfirmationDialog)
{
    doubleClick(3, 1);
    QPointer<TFraConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->edtQty->setValue(3);
    QTest::keyClick(d->edtQty, Qt::Key_Return);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(33), "00081001.8500003");
    // Waiting for the answer: 取消交易 is off, Esc keeps the dialog.
    ASSERT_FALSE(d->BtnCancel->isEnabled());
    QTest::keyClick(d->edtQty, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(d && d->registered());

    doubleClick(4, 1);
    QPointer<TFraConTrdFrm> other;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TFraConTrdFrm *>(w); c && c != d && c->registered())
            other = c;
    ASSERT_TRUE(other);
    QTest::keyClick(other->txtPassword, Qt::Key_Escape);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(other);
}

} // namespace

// A column hidden and shown again through the grid's menu: the window grows
// back, and the index bar in the rate index's colour is painted across it.
TEST_F(FraTradeWindowTest, TheIndexBarIsPaintedAcrossTheWindowGrownBack)
{
    const QColor navy(41, 27, 109);
    // The rate index's colours, on the panel and its label, as the main window sets them.
    for (QWidget *w : {window->UP_Panel, static_cast<QWidget *>(window->FutherContentLbl)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, navy);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    const auto toggleBrokerColumn = [this] {
        QApplication::setActiveWindow(window);
        TNuGrid *g = window->TradeInfoGrid;
        const TRect rc = g->CellRect(0, 1);
        QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        ASSERT_TRUE(window->popBondMenu->isVisible());
        QTest::mouseClick(window->popBondMenu, Qt::LeftButton, {},
                          window->popBondMenu->actionGeometry(window->columnItems[1]).center());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const int fullWidth = window->width();
    toggleBrokerColumn();
    ASSERT_LT(window->width(), fullWidth);
    toggleBrokerColumn();
    ASSERT_EQ(window->width(), fullWidth);
    // What is on the screen, not what the panel would paint now.
    const QImage shown = area.screen()->grabWindow(area.window()->winId()).toImage();
    const QPoint left = window->UP_Panel->mapTo(area.window(), QPoint(0, 2));
    for (int x = 0; x < window->UP_Panel->width(); x += 8)
        ASSERT_EQ(QColor(shown.pixel(left + QPoint(x, 0))), navy) << x;
}
