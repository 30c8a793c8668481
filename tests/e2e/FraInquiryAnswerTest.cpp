// The FRA inquiry answer window against korzgw: korzgw's inquirer asks the
// dealer's firm, the main window opens the window, which asks for the list;
// the dealer quotes (the record korzgw got byte for byte), the answer count
// runs, the inquirer trades and the deal shows; a quote confirmed over the
// limit warning goes again with a new ticket; a withdrawal, the validity's
// end and the inquiry's deletion reach the window.
#include "MainWindowLogin.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korz;

namespace
{

using korztest::waitFor;
using E = InquiryAnswerEngine;

class FraInquiryAnswerAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    static TfrmFraInquiryC *answerWindow()
    {
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmFraInquiryC *>(f))
                return w;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // korzgw's inquirer asks dealer1's firm; the window shows the inquiry.
    std::string askedAndShown(QPointer<TfrmFraInquiryC> &w)
    {
        const std::string asked = command("fra-ask dealer1 01 0306 5");
        EXPECT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        const std::string serial = asked.substr(3);
        EXPECT_TRUE(waitFor([&] {
            w = answerWindow();
            return w && w->engine().listReceived() && w->engine().inquiries().size() == 1;
        })) << logText();
        return serial;
    }
    void quoteBuy(QPointer<TfrmFraInquiryC> &w, const char *rate)
    {
        w->engine().setCell(E::cBuyRate, 1, rate);
        w->grdInquiry->SetCells(E::cBuyRate, 1, rate);
        QPushButton *b = w->buttonsOfRow(1).quote;
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::string gatewayLog() { return korztest::readFileBytes(gw().root() + "korzgw.log"); }
};

TEST_F(FraInquiryAnswerAtGateway, AnInquiryOpensTheWindowTheDealerQuotesAndIsTraded)
{
    logIn("0001", "dealer1", "pass1111");
    registerFraWindows();
    ASSERT_EQ(answerWindow(), nullptr);
    QPointer<TfrmFraInquiryC> w;
    const std::string serial = askedAndShown(w);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Tag(), 104);
    const std::string key = w->deskFrame().FormID();
    // The window asked for its list itself.
    EXPECT_NE(gatewayLog().find("1114" + key), std::string::npos);
    const AnswerInquiry &inq = w->engine().inquiries()[0];
    EXPECT_EQ(inq.Serial, serial);
    EXPECT_EQ(inq.BrokerID, "0002");
    EXPECT_EQ(w->grdInquiry->CellText(E::cForm, 1), "3x6");
    EXPECT_EQ(w->grdInquiry->CellText(E::cIndex, 1), "Taibor");
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyAmount, 1), "5");

    quoteBuy(w, "1.65");
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("已報價");
    })) << logText()
        << shownText();
    ASSERT_EQ(w->engine().quotes().size(), 1u);
    const AnswerQuote q = w->engine().quotes()[0];
    // korzgw got the quote byte for byte.
    const std::string body =
        "N" + q.SeqNo + q.QuoteTicket + inq.Ticket + serial + "B" + "001.6500" + "05.0";
    const std::string log = gatewayLog();
    const size_t at = log.find("1105" + key);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.substr(at + 22, body.size()), body);
    // The answer count runs.
    const int before = w->engine().quotes()[0].Counter;
    w->engine().tick(E::tOverTime);
    EXPECT_EQ(w->engine().quotes()[0].Counter, before + 1);
    EXPECT_EQ(w->grdInquiry->CellText(E::cCounter, 1), QString::number(before + 1));
    // The inquirer takes it: the deal shows, and the deal panel names it.
    const std::string took = command("fra-take " + serial + " " + q.QuoteTicket);
    ASSERT_EQ(took.compare(0, 3, "OK "), 0) << took;
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("成交");
    })) << logText();
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyRate, 1), "1.65");
    EXPECT_TRUE(w->pnlInfo->text().contains(QString::fromUtf8("報價單交易成功！")));
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" 買進 3x6 001.6500 ")), std::string::npos) << panel;
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}

TEST_F(FraInquiryAnswerAtGateway, LimitWarningWithdrawalValidityEndAndDeletion)
{
    logIn("0001", "dealer1", "pass1111");
    registerFraWindows();
    QPointer<TfrmFraInquiryC> w;
    const std::string serial = askedAndShown(w);
    ASSERT_TRUE(w);
    const std::string key = w->deskFrame().FormID();

    // Over the limit: confirmed, the quote goes again with a new ticket.
    ASSERT_EQ(command("fail 1105 0048").compare(0, 2, "OK"), 0);
    boxes.answer(mrYes);
    quoteBuy(w, "1.65");
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("已報價");
    })) << logText()
        << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("殖利率超過報價漲跌限制")));
    ASSERT_EQ(w->engine().quotes().size(), 1u);
    const std::string ticket = w->engine().quotes()[0].QuoteTicket;
    EXPECT_EQ(w->engine().inquiries()[0].BuySlot, ticket);
    EXPECT_NE(command("fra-inquiries").find(ticket + " B 001.6500 live"), std::string::npos);

    // Withdrawn: 1113, the side shows "取消報價".
    QTest::mouseClick(w->buttonsOfRow(1).withdraw, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("取消報價");
    })) << logText()
        << shownText();

    // Quoted again and its validity ends (korzgw's notice, sent now).
    quoteBuy(w, "1.66");
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("已報價");
    })) << logText()
        << shownText();
    const std::string second = w->engine().inquiries()[0].BuySlot;
    ASSERT_EQ(command("push dealer1 1119" + key + "101500" + "0000" + second).compare(0, 2, "OK"),
              0);
    // Its count ends on the next tick (the window's own timer may be first).
    ASSERT_TRUE(waitFor([&] {
        for (const AnswerQuote &q : w->engine().quotes())
            if (q.QuoteTicket == second)
                return q.State == 10 || q.Counter == w->engine().answerSeconds() + 1;
        return false;
    })) << logText();
    w->engine().tick(E::tOverTime);
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyState, 1), QString::fromUtf8("報價逾時"));

    // The inquirer deletes the inquiry: the row and its buttons go.
    QPointer<QPushButton> button = w->buttonsOfRow(1).quote;
    ASSERT_EQ(command("push dealer1 1112" + std::string("00000000") + "101600" + "0000" + serial +
                      w->engine().inquiries()[0].Ticket)
                  .compare(0, 2, "OK"),
              0);
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiries().empty(); })) << logText();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(w->grdInquiry->RowCount(), 2);
}

// The inquiry list carries no quote states: after a new login the window
// would show a dealt inquiry as not yet answered; korzgw leaves it out.
TEST_F(FraInquiryAnswerAtGateway, ADealtInquiryIsNotOfferedAgainAfterANewLogin)
{
    logIn("0001", "dealer1", "pass1111");
    registerFraWindows();
    QPointer<TfrmFraInquiryC> w;
    const std::string dealt = askedAndShown(w);
    ASSERT_TRUE(w);
    quoteBuy(w, "1.65");
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("已報價");
    })) << logText();
    const std::string took =
        command("fra-take " + dealt + " " + w->engine().quotes()[0].QuoteTicket);
    ASSERT_EQ(took.compare(0, 3, "OK "), 0) << took;
    ASSERT_TRUE(waitFor([&] {
        return w && w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8("成交");
    })) << logText();
    const std::string open = command("fra-ask dealer1 01 0609 3");
    ASSERT_EQ(open.compare(0, 3, "OK "), 0) << open;
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiries().size() == 2; })) << logText();

    boxes.answer(mrYes); // the logout's question
    main->Logout();
    ASSERT_TRUE(waitFor([&] { return command("users") == "OK"; })) << command("users");
    // The closed window is gone, as it is long before a dealer logs in again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w);
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    QAction *item = main->Menu().item("mnuFraInquiryC");
    ASSERT_TRUE(waitFor([&] { return item->isEnabled(); }));
    item->trigger();
    ASSERT_TRUE(waitFor([&] {
        w = answerWindow();
        return w && w->engine().listReceived();
    })) << logText();
    ASSERT_EQ(w->engine().inquiries().size(), 1u);
    EXPECT_EQ(w->engine().inquiries()[0].Serial, open.substr(3));
    EXPECT_EQ(w->grdInquiry->CellText(E::cForm, 1), "6x9");
}

// More open inquiries than one list the client can read: the window shows
// the oldest that fit, and the session goes on (a longer list would end it).
TEST_F(FraInquiryAnswerAtGateway, MoreOpenInquiriesThanFitShowTheOldestThatDo)
{
    std::vector<std::string> serials;
    for (int i = 0; i < 25; ++i) {
        const std::string asked = command("fra-ask dealer1 01 0306 5");
        ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        serials.push_back(asked.substr(3));
    }
    logIn("0001", "dealer1", "pass1111");
    registerFraWindows();
    QAction *item = main->Menu().item("mnuFraInquiryC");
    ASSERT_TRUE(waitFor([&] { return item->isEnabled(); }));
    item->trigger();
    QPointer<TfrmFraInquiryC> w;
    ASSERT_TRUE(waitFor([&] {
        w = answerWindow();
        return w && w->engine().listReceived();
    })) << logText();
    const size_t n = w->engine().inquiries().size();
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, serials.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(w->engine().inquiries()[i].Serial, serials[i]) << i;
    EXPECT_EQ(w->grdInquiry->CellText(E::cForm, int(n)), "3x6");
    EXPECT_NE(gatewayLog().find("only the oldest " + std::to_string(n) + " of 25"),
              std::string::npos);
    const std::string later = command("fra-ask dealer1 01 0609 3");
    ASSERT_EQ(later.compare(0, 3, "OK "), 0) << later;
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiries().size() == n + 1; })) << logText();
    EXPECT_TRUE(main->FixMsg->Connected());
}

} // namespace
