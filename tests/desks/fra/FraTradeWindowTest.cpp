// The FRA trade window and its confirmation dialog on the offscreen platform:
// the board in the grid, a double click that opens the dialog, the password
// typed and OK pressed, the reply routed to the dialog, the close rules and
// a logout that takes the dialogs with it.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/CommandCodes.h"
#include "desks/common/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraTrade.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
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
        area.resize(900, 600);
        area.show();
        Form::setMdiArea(&area);
        window = new TfrmFraTrade();
        ASSERT_TRUE(window->registered());
        window->FutherContentLbl->setText("Taibor");
        window->setTitleText(QString::fromUtf8("遠期利率交易(Taibor)"));
        window->Show();
        env.fra.UpdateQuoteBook(book("0306", 'B', "000810002001.8500005"));
        env.fra.UpdateQuoteBook(book("0306", 'S', "000820003001.9000002"));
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
    EXPECT_EQ(window->maximumWidth(), window->engine().clientWidth(false));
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
