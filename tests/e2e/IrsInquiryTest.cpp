// The IRS inquiry window against korzgw: an inquiry for a tenor of years and
// months to the firm korzgw's scripted counterparty plays, its answer shown,
// traded through the confirmation dialog with the password, and the deal at
// both parties (korzgw's inquiries and the main window's deal panel); and the
// other road: korzgw's inquirer asks the dealer's firm, the answer window
// opens, the dealer quotes and the inquirer trades on it.
#include "MainWindowLogin.h"
#include "components/controls/EditNum.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsConfirmInquiry.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "desks/irs/TfrmIrsInquiryC.h"
#include "platform/Big5Text.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class IrsInquiryAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmIrsInquiry *openInquiryWindow(const QString &index)
    {
        registerIrsWindows();
        QMenu *menu = main->Menu().menu("mnuIRSInquiry");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmIrsInquiry *>(f))
                return t;
        return nullptr;
    }
    static TfrmIrsConfirmInquiry *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmIrsConfirmInquiry *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    static TfrmIrsInquiryC *answerWindow()
    {
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmIrsInquiryC *>(f))
                return w;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // Types the text over what the combo shows, as the dealer would.
    static void typeInto(QComboBox *c, const char *text)
    {
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(c->lineEdit(), QString::fromUtf8(text));
    }
};

} // namespace

TEST_F(IrsInquiryAtGateway, ADealerAsksTheScriptedCounterpartyAndTradesOnItsAnswer)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_EQ(command("irs-auto 0002 0 1.64 1.69"), "OK 0002 answers after 0 s");
    QPointer<TfrmIrsInquiry> w = openInquiryWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    const int item = w->cboBrokerName->findText(QString::fromUtf8("****   主要報價商"));
    ASSERT_GE(item, 0) << w->cboBrokerName->count();
    w->cboBrokerName->setCurrentIndex(item);
    w->edtMoney->setValue(5);
    w->cboYear->setCurrentText(QStringLiteral("2"));
    w->cboMonth->setCurrentText(QStringLiteral("6"));

    w->cmdInquiryClick();
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiryAccepted(); })) << logText();
    EXPECT_NE(command("irs-inquiries").find(" 01 0206 05.0 to 0002"), std::string::npos)
        << command("irs-inquiries");
    ASSERT_TRUE(waitFor([&] { return w && w->engine().answers().quotes().size() == 2; }, 5000))
        << logText();

    // The dealer sells on the buy quote.
    w->grdQuote->SetCol(6);
    w->grdQuote->SetRow(1);
    w->grdQuoteDblClick();
    QPointer<TfrmIrsConfirmInquiry> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("1.6400"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText();

    // The deal at korzgw and in the main window's deal panel.
    EXPECT_NE(command("irs-inquiries").find("B 001.6400 dealt"), std::string::npos)
        << command("irs-inquiries");
    ASSERT_TRUE(waitFor([&] {
        for (const std::string &p : main->State.DealPanels)
            if (p.find(big5("Irs 賣出")) != std::string::npos)
                return true;
        return false;
    })) << logText();
}

// The window sends the months as the dealer types them; korzgw's market has
// a tenor's months only up to 11 and refuses the inquiry (0082), which the
// window shows with its text.
TEST_F(IrsInquiryAtGateway, MonthsBeyondAYearAreRefusedByKorzgw)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmIrsInquiry> w = openInquiryWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    const int item = w->cboBrokerName->findText(QString::fromUtf8("****   主要報價商"));
    ASSERT_GE(item, 0) << w->cboBrokerName->count();
    w->cboBrokerName->setCurrentIndex(item);
    w->edtMoney->setValue(5);
    typeInto(w->cboYear, "2");
    typeInto(w->cboMonth, "12");
    QTest::mouseClick(w->cmdInquiry, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return boxes.count() > 0; })) << logText();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("新增詢價單錯誤！\r\n市場無此契約或利率指標"));
    EXPECT_EQ(w->pnlInfo->text(), QString::fromUtf8("新增詢價失敗！"));
    EXPECT_FALSE(w->engine().inquiryAccepted());
    EXPECT_EQ(command("irs-inquiries"), "OK ");
    EXPECT_TRUE(w->cmdInquiry->isEnabled());
}

TEST_F(IrsInquiryAtGateway, AnInquiryToTheDealersFirmIsAnsweredAndTraded)
{
    using E = InquiryAnswerEngine;
    logIn("0001", "dealer1", "pass1111");
    registerIrsWindows();
    const std::string asked = command("irs-ask dealer1 01 0206 3");
    ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
    const std::string serial = asked.substr(3);
    QPointer<TfrmIrsInquiryC> w;
    ASSERT_TRUE(waitFor([&] {
        w = answerWindow();
        return w && w->engine().listReceived() && w->engine().inquiries().size() == 1;
    })) << logText();
    EXPECT_EQ(w->grdInquiry->CellText(E::cForm, 1), QString::fromUtf8("02年06月"));
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyAmount, 1), "3");

    w->engine().setCell(E::cBuyRate, 1, "1.66");
    w->grdInquiry->SetCells(E::cBuyRate, 1, "1.66");
    QPushButton *quote = w->buttonsOfRow(1).quote;
    ASSERT_NE(quote, nullptr);
    QTest::mouseClick(quote, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("已報價");
    })) << logText()
        << shownText();
    ASSERT_EQ(w->engine().quotes().size(), 1u);
    const std::string ticket = w->engine().quotes()[0].QuoteTicket;
    EXPECT_NE(command("irs-inquiries").find(ticket + " B 001.6600 live"), std::string::npos)
        << command("irs-inquiries");

    const std::string took = command("irs-take " + serial + " " + ticket);
    ASSERT_EQ(took.compare(0, 3, "OK "), 0) << took;
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("成交");
    })) << logText();
    EXPECT_TRUE(w->pnlInfo->text().contains(QString::fromUtf8("報價單交易成功！")));
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}
