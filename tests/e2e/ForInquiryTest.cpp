// The bond forward inquiry window against korzgw: opened from its menu item,
// an inquiry for a bond, a contract date two weeks ahead and 5 億 to the
// firm korzgw's scripted counterparty plays (dealer2 of that firm, logged in
// on a second terminal, is asked too), its two-sided answer shown, the sell
// traded through the confirmation dialog with the password, and the deal in
// the main window's deal panel, on the market board of dealer2 (two weeks)
// and in korzgw's inquiries and its day's bond forward deals.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFor.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TfrmForConfirmInquiry.h"
#include "desks/bondforward/TfrmForInquiry.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace korz;

namespace
{

using korztest::waitFor;

class ForInquiryAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmForInquiry *openInquiryWindow()
    {
        // The desk's menu opens with its book file; the bonds are in by then.
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("552"); })) << logText();
        registerBondForwardWindows();
        if (QAction *item = main->Menu().item("mnuForInquiry"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmForInquiry *>(f))
                return t;
        return nullptr;
    }
    static TfrmForConfirmInquiry *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmForConfirmInquiry *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // The window asks firm 0002, korzgw's scripted counterparty, about 5 億
    // of A140101 due in two weeks; both its answers are in.
    void askedAndAnswered(QPointer<TfrmForInquiry> &w, QDate &due)
    {
        ASSERT_EQ(command("for-auto 0002 0"), "OK 0002 answers after 0 s");
        w = openInquiryWindow();
        ASSERT_TRUE(w) << logText();
        const int item =
            w->cboBrokerName->findText(QString::fromUtf8("0002   "), Qt::MatchStartsWith);
        ASSERT_GE(item, 0) << w->cboBrokerName->count();
        w->cboBrokerName->setCurrentIndex(item);
        due = Clock::now().date().addDays(14);
        w->edtDate->setDate(due);
        const int bond = w->cboBondID->findText(QStringLiteral("A140101"));
        ASSERT_GE(bond, 0);
        w->cboBondID->setCurrentIndex(bond);
        w->edtMoney->setValue(5);
        w->cmdInquiryClick();
        ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiryAccepted(); }))
            << logText() << shownText();
        ASSERT_TRUE(waitFor([&] { return w && w->engine().answers().quotes().size() == 2; }, 5000))
            << logText();
    }
    // The dealer double-clicks the sell quote: its confirmation opens.
    void confirmationOpened(QPointer<TfrmForInquiry> &w, QPointer<TfrmForConfirmInquiry> &d)
    {
        w->grdQuote->SetCol(9);
        w->grdQuote->SetRow(1);
        w->grdQuoteDblClick();
        ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    }
};

} // namespace

TEST_F(ForInquiryAtGateway, ADealerAsksTheScriptedCounterpartyAndTradesOnItsAnswer)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer other(gw(), "KORZT021", gw().root() + "other");
    ASSERT_TRUE(other.logIn("dealer2", "pass2222", "0002")) << other.msg.Description();
    QPointer<TfrmForInquiry> w;
    QDate due;
    askedAndAnswered(w, due);
    EXPECT_EQ(w->Tag(), 303);
    const std::string dueCode = due.toString(QStringLiteral("yyyyMMdd")).toStdString();
    EXPECT_NE(command("for-inquiries").find("A140101 " + dueCode), std::string::npos)
        << command("for-inquiries");

    // The dealer buys on the sell quote.
    QPointer<TfrmForConfirmInquiry> d;
    confirmationOpened(w, d);
    EXPECT_EQ(d->LblDueDate->text(), due.toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140101"));
    EXPECT_EQ(d->lblAmount->text(), QStringLiteral("5.0"));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("1.6500"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText();
    EXPECT_EQ(w->grdQuote->CellText(9, 1), QString::fromUtf8("成交"));

    // The deal at korzgw, at dealer2 and in the main window's deal panel.
    EXPECT_NE(command("for-inquiries").find("S 001.6500 dealt"), std::string::npos)
        << command("for-inquiries");
    // dealer2, logged in at the counterparty's firm, was asked (3102) and
    // sees the deal's two weeks on the market board (0556).
    ASSERT_TRUE(waitFor([&] {
        return other.countOf("3102/0000") == 1 && other.countOf("0556/0000") == 1;
    })) << other.records.size();
    for (const std::string &r : other.records) {
        if (r.compare(0, 4, "0556") == 0) {
            EXPECT_EQ(r.substr(28, 9), "A14010102") << r;
        }
    }
    const std::string panelLine =
        big5("For 買進 ") + due.toString(QStringLiteral("yyyy/MM/dd/")).toStdString() + " 1.6500";
    ASSERT_TRUE(waitFor([&] {
        for (const std::string &p : main->State.DealPanels)
            if (p.find(panelLine) != std::string::npos)
                return true;
        return false;
    })) << logText();
    // korzgw's day store holds the deal among its bond forward deals, with
    // the contract date as its maturity.
    const std::string store = readFileBytes(gw().store() + "/day.store");
    const size_t deals = store.find("for-deals");
    ASSERT_NE(deals, std::string::npos) << store;
    EXPECT_NE(store.find(dueCode, deals), std::string::npos) << store.substr(deals);
}

// A logout while the inquiry's trade is being confirmed ends the
// confirmation as a cancel and then closes the inquiry window: no window of
// the login is left for the next one, where its inquiry would be unknown.
TEST_F(ForInquiryAtGateway, ALogoutEndsTheConfirmationAndLeavesNoInquiryWindow)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmForInquiry> w;
    QDate due;
    askedAndAnswered(w, due);
    QPointer<TfrmForConfirmInquiry> d;
    confirmationOpened(w, d);
    ASSERT_TRUE(w->engine().answers().IsTradeConfirming());

    boxes.clear();
    boxes.answer(mrYes); // the logout's question
    main->Logout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_FALSE(w);
    for (Form *f : Form::mdiChildren())
        EXPECT_EQ(qobject_cast<TfrmForInquiry *>(f), nullptr) << f->Caption().toStdString();
    // Only the logout's own question was asked: no "交易確認中無法關閉！".
    EXPECT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(command("for-inquiries").find("S 001.6500 dealt"), std::string::npos)
        << command("for-inquiries");
}

// An inquiry group of the whole market ("A", as the dealer group window
// writes it) asks every firm of the bond forward market but the dealer's own.
TEST_F(ForInquiryAtGateway, AWholeMarketGroupAsksEveryOtherFirm)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_EQ(command("for-auto off"), "OK off");
    ASSERT_TRUE(waitFor([this] { return fileDownloaded("552"); })) << logText();
    ASSERT_TRUE(ForObj);
    ForObj->InquiryGroups.insert(ForObj->InquiryGroups.begin(),
                                 TBrkGRPRec{"****", big5("全市場"), "A"});
    QPointer<TfrmForInquiry> w = openInquiryWindow();
    ASSERT_TRUE(w) << logText();
    ASSERT_EQ(w->cboBrokerName->currentText(), QString::fromUtf8("****   全市場"));
    w->edtDate->setDate(Clock::now().date().addDays(7));
    w->edtMoney->setValue(3);
    w->cmdInquiryClick();
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiryAccepted(); }))
        << logText() << shownText();
    // korzgw's sample firms of the bond forward market besides 0001.
    const std::string asked = command("for-inquiries");
    for (const char *firm : {"0002", "0004", "0005"})
        EXPECT_NE(asked.find(std::string("03.0 to ") + firm), std::string::npos) << asked;
    EXPECT_EQ(asked.find("to 0001"), std::string::npos) << asked;
}
