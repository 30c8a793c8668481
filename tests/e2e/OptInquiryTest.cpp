// The bond option inquiry window against korzgw: opened from its menu item,
// an inquiry on A140101, strike 1.50, Call, 5 億 in volatilities and then one
// in premiums, each to the firm korzgw's scripted counterparty plays
// (dealer2 of that firm, logged in on a second terminal, is asked too), its
// two-sided answer shown in the inquiry's method, the sell traded through the
// confirmation dialog with the password, the deal box naming the
// counterparty, and the deal at korzgw and in the main window's deal panel.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TOpt.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptConfirmInquiry.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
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

class OptInquiryAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmOptInquiry *openInquiryWindow()
    {
        // The desk's menu opens with its book file; the bonds are in by then.
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("572"); })) << logText();
        EXPECT_TRUE(OptObj && !OptObj->TradeBonds.empty());
        registerBondOptionWindows();
        if (QAction *item = main->Menu().item("mnuOptInquiry"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmOptInquiry *>(f))
                return t;
        return nullptr;
    }
    static TfrmOptConfirmInquiry *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmOptConfirmInquiry *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
};

} // namespace

TEST_F(OptInquiryAtGateway, VolatilitiesThenPremiumsAnsweredAndTraded)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer other(gw(), "KORZT021", gw().root() + "other");
    ASSERT_TRUE(other.logIn("dealer2", "pass2222", "0002")) << other.msg.Description();
    ASSERT_EQ(command("opt-auto 0002 0").compare(0, 2, "OK"), 0) << command("opt-auto 0002 0");
    QPointer<TfrmOptInquiry> w = openInquiryWindow();
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 403);
    const int item = w->cboBrokerName->findText(QString::fromUtf8("0002   "), Qt::MatchStartsWith);
    ASSERT_GE(item, 0) << w->cboBrokerName->count();
    w->cboBrokerName->setCurrentIndex(item);
    const QDate due = Clock::now().date().addDays(14);
    w->edtDate->setDate(due);
    w->cboBondID->setCurrentIndex(w->cboBondID->findText(QStringLiteral("A140101")));
    w->edtBondRate->setFocus();
    QTest::keyClicks(w->edtBondRate, QStringLiteral("1.5"));
    w->edtMoney->setValue(5);

    struct Method {
        int button;
        const char *code, *label;
        // The sell quote's rate as the grid shows it: a volatility, or the
        // premium's whole yuan.
        bool whole;
    } methods[] = {{0, "V", "波動度：", false}, {1, "F", "權利金：", true}};
    int dealt = 0;
    for (const Method &m : methods) {
        SCOPED_TRACE(m.code);
        w->quoteType->button(m.button)->click();
        if (dealt)
            boxes.answer(mrYes); // the standing inquiry is withdrawn first
        w->cmdInquiryClick();
        ASSERT_TRUE(waitFor(
            [&] {
                return w && w->engine().inquiryAccepted() && w->engine().method() == m.code &&
                       w->engine().answers().quotes().size() == 2;
            },
            8000))
            << logText() << shownText();
        const QString sell = w->grdQuote->CellText(8, 1);
        EXPECT_EQ(w->grdQuote->CellText(2, 1), QString::fromUtf8(m.whole ? "權利金" : "波動度"));
        EXPECT_EQ(sell.contains('.'), !m.whole) << sell.toStdString();

        // The dealer buys on the sell quote.
        w->grdQuote->SetCol(8);
        w->grdQuote->SetRow(1);
        w->grdQuoteDblClick();
        QPointer<TfrmOptConfirmInquiry> d;
        ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lblQuoteType"))->text(),
                  QString::fromUtf8(m.label));
        EXPECT_EQ(d->lblCallPut->text(), QStringLiteral("Call"));
        EXPECT_EQ(d->lblBondRate->text(), QStringLiteral("1.50"));
        EXPECT_EQ(d->LblDueDate->text(), due.toString(QStringLiteral("yyyy/MM/dd")));
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        boxes.answer(mrOk); // the deal box
        d->BtnOKClick();
        ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
        ++dealt;
        EXPECT_NE(shownText().find("交易對手: "), std::string::npos) << shownText();
        EXPECT_EQ(w->grdQuote->CellText(10, 1), QString::fromUtf8("成交"));
    }
    // dealer2 at the counterparty's firm was asked both times; korzgw holds
    // both deals among the day's option deals, one in each method.
    ASSERT_TRUE(waitFor([&] { return other.countOf("4102/0000") == 2; })) << other.records.size();
    EXPECT_EQ(dealt, 2);
    const std::string store = readFileBytes(gw().store() + "/day.store");
    EXPECT_NE(store.find("opt-deals"), std::string::npos);
    ASSERT_TRUE(waitFor([&] {
        int lines = 0;
        for (const std::string &p : main->State.DealPanels)
            lines += p.find(big5("Opt 買進 A140101")) != std::string::npos;
        return lines >= 2;
    })) << logText();
}
