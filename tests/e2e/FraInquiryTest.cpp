// The FRA inquiry window against korzgw: opened from its menu item, an
// inquiry to the firm korzgw's scripted counterparty plays, its answer shown
// and counted down, traded through the confirmation dialog with the password,
// and the deal at korzgw and in the main window.
#include "FraInquiryDriving.h"
#include "MainWindowLogin.h"
#include "components/controls/EditNum.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TUserQuota.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "platform/Big5Text.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class FraInquiryAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void registerDeskWindows() override { registerFraWindows(); }
    TfrmFraInquiry *openInquiryWindow(const QString &index)
    {
        return korztest::openFraInquiry(*main, index);
    }
    static TfrmFraConfirmInquiry *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmFraConfirmInquiry *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // What is left of dealer1's FRA quota in the client's quota list (units
    // of 10 000 yuan); -1 when the list has no line of his.
    static long long fraQuotaLeft()
    {
        for (const std::string &line : UserQuota ? UserQuota->Lines : std::vector<std::string>())
            if (line.size() >= 51 && line.compare(9, 8, "dealer1 ") == 0)
                return std::atoll(line.substr(39, 12).c_str());
        return -1;
    }
};

TEST_F(FraInquiryAtGateway, ADealerAsksTheScriptedCounterpartyAndTradesOnItsAnswer)
{
    logIn("0001", "dealer1", "pass1111");
    // Firm 0002 answers every inquiry at once: buy 1.64, sell 1.69.
    ASSERT_EQ(command("fra-auto 0002 0 1.64 1.69"), "OK 0002 answers after 0 s");
    QPointer<TfrmFraInquiry> w = openInquiryWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 103);
    EXPECT_EQ(w->Caption(), QString::fromUtf8("遠期利率契約(Taibor) - 線上詢價"));
    // The sample group 0001, 0002, 0004: korzgw leaves the dealer's own firm
    // out, 0002 answers, nobody plays 0004.
    const int item = w->cboBrokerName->findText(QString::fromUtf8("****   主要報價商"));
    ASSERT_GE(item, 0) << w->cboBrokerName->count();
    w->cboBrokerName->setCurrentIndex(item);
    w->edtMoney->setValue(5);
    w->edtM1->setTextAsFloat(1);
    w->edtM1KeyUp();
    EXPECT_EQ(w->edtM2->text(), QStringLiteral("4"));

    w->cmdInquiryClick();
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiryAccepted(); })) << logText();
    EXPECT_EQ(w->grdInquire->CellText(0, 1), QString::fromUtf8("主要報價商"));
    EXPECT_EQ(w->grdInquire->CellText(1, 1), QStringLiteral("1X4"));
    // Both quotes of the counterparty in row 1.
    ASSERT_TRUE(waitFor([&] { return w && w->engine().answers().quotes().size() == 2; }, 5000))
        << logText();
    EXPECT_EQ(w->grdQuote->CellText(0, 1), QString::fromUtf8("大華證券"));
    EXPECT_EQ(w->grdQuote->CellText(4, 1), QString::fromUtf8("已報價"));
    EXPECT_EQ(w->grdQuote->CellText(6, 1), QStringLiteral("1.640"));
    EXPECT_EQ(w->grdQuote->CellText(7, 1), QStringLiteral("1.690"));
    // Its countdown (the timer driven by hand).
    for (int i = 0; i < 3; ++i)
        w->engine().answers().countdown().tick();
    EXPECT_EQ(w->grdQuote->CellText(2, 1), QStringLiteral("3"));

    // The dealer sells on the buy quote.
    w->grdQuote->SetCol(6);
    w->grdQuote->SetRow(1);
    w->grdQuoteDblClick();
    QPointer<TfrmFraConfirmInquiry> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("確定賣出"));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("1.6400"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("狀態:成交"), std::string::npos) << shownText();
    EXPECT_EQ(w->grdQuote->CellText(4, 1), QString::fromUtf8("成交"));

    // The deal at korzgw and in the main window's deal panel.
    EXPECT_NE(command("fra-inquiries").find("B 001.6400 dealt"), std::string::npos)
        << command("fra-inquiries");
    ASSERT_TRUE(waitFor([&] { return !main->State.DealPanels[0].empty(); }));
    EXPECT_NE(main->State.DealPanels[0].find(big5("Fra 賣出 1X4 1.6400")), std::string::npos)
        << main->State.DealPanels[0];
}

// A counterparty quotes 2.5 on an inquiry of 5: the deal is of 2.5億 in the
// deal query, on the market board and against the quota; the deal box says
// 002, the whole 億 of the deal notice.
TEST_F(FraInquiryAtGateway, AnInquiryDealIsOfTheQuotesAmount)
{
    logIn("0001", "dealer1", "pass1111");
    // 500 000 less the sample deals of 5 and 2.
    ASSERT_TRUE(waitFor([] { return fraQuotaLeft() == 430000; })) << fraQuotaLeft();
    QPointer<TfrmFraTransactionQuery> q =
        openFromMenu<TfrmFraTransactionQuery>("mnuFraTransactionQuery");
    ASSERT_TRUE(q) << logText();
    ASSERT_TRUE(waitFor([&] { return q->engine().shown().size() == 3; })) << logText();
    QPointer<TfrmFraMarket> board = openFromMenu<TfrmFraMarket>("mnuFraMarket");
    ASSERT_TRUE(board) << logText();
    // The board's own file first: a deal's broadcast during its load is not
    // in the file asked for before it.
    ASSERT_TRUE(waitFor([&] {
        return board && board->engine().buttonsEnabled() && !board->engine().rows().empty();
    })) << logText();

    QPointer<TfrmFraInquiry> w = openInquiryWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    korztest::askMainQuoters(*w);
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiryAccepted(); })) << logText();
    // 0002 sells 2.5 at 1.69.
    const std::string open = command("fra-inquiries");
    std::string serial;
    for (size_t at = 3; at < open.size();) {
        const size_t end = std::min(open.find("; ", at), open.size());
        if (open.substr(at, end - at).find(" to 0002") != std::string::npos)
            serial = open.substr(at, 5);
        at = end + 2;
    }
    ASSERT_EQ(serial.size(), 5u) << open;
    ASSERT_EQ(command("fra-answer " + serial + " S 1.69 2.5").compare(0, 4, "OK Q"), 0);
    ASSERT_TRUE(waitFor([&] { return w && w->engine().answers().quotes().size() == 1; }))
        << logText();
    EXPECT_EQ(w->grdQuote->CellText(7, 1), QStringLiteral("1.690"));
    EXPECT_EQ(w->grdQuote->CellText(8, 1), QStringLiteral("2.5"));

    w->grdQuote->SetCol(7);
    w->grdQuote->SetRow(1);
    w->grdQuoteDblClick();
    QPointer<TfrmFraConfirmInquiry> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; }));
    EXPECT_EQ(d->lblAmount->text(), QStringLiteral("2.5"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("交易數量: 002"), std::string::npos) << shownText();

    // The deal query: bought 2.5 at 1.69.
    ASSERT_TRUE(waitFor([&] { return q && q->engine().shown().size() == 4; })) << logText();
    bool bought = false;
    for (const auto &row : q->engine().shown())
        bought = bought || (row[1] == "2.5" && row[9] == "1.690" && row[8] == big5("買進"));
    EXPECT_TRUE(bought) << logText();
    // The board: Taibor 1x4 dealt 2.5.
    ASSERT_TRUE(waitFor([&] {
        if (!board)
            return false;
        for (const auto &row : board->engine().rows())
            if (row[1] == "Taibor" && row[2] == " 1x 4")
                return row[3] == "1.690" && row[7] == "2.5";
        return false;
    })) << logText();
    // The quota: korzgw's next quota list has 2.5億 less.
    EXPECT_EQ(command("push dealer1 0115000000001200000000022"), "OK");
    ASSERT_TRUE(waitFor([] { return fraQuotaLeft() == 405000; })) << fraQuotaLeft();
}

} // namespace
