// The bond forward inquiry answer window against korzgw: korzgw's inquirer
// asks the dealer's firm about a bond and a contract date two weeks ahead,
// the main window opens the window, which asks for the list; the dealer
// quotes both sides (the records korzgw got byte for byte), the answer count
// runs, the inquirer trades the buy side and the deal shows; a quote
// confirmed over the limit warning goes again with a new ticket and its
// amount blank; more open inquiries than one list holds show the oldest that
// fit.
#include "MainWindowLogin.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/TfrmMain.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TfrmForInquiryC.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QDate>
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

class ForInquiryAnswerAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    static TfrmForInquiryC *answerWindow()
    {
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmForInquiryC *>(f))
                return w;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // A contract date two weeks ahead, yyyymmdd.
    static std::string twoWeeks()
    {
        return QDate::currentDate().addDays(14).toString("yyyyMMdd").toStdString();
    }
    // korzgw's inquirer asks dealer1's firm about A140101 for 5 億; the
    // window shows the inquiry.
    std::string askedAndShown(QPointer<TfrmForInquiryC> &w)
    {
        const std::string asked = command("for-ask dealer1 A140101 " + twoWeeks() + " 5");
        EXPECT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        const std::string serial = asked.substr(3);
        EXPECT_TRUE(waitFor([&] {
            w = answerWindow();
            return w && w->engine().listReceived() && w->engine().inquiries().size() == 1;
        })) << logText();
        return serial;
    }
    void type(QPointer<TfrmForInquiryC> &w, int col, const char *yield)
    {
        w->engine().setCell(col, 1, yield);
        w->grdInquiry->SetCells(col, 1, yield);
    }
    void quote(QPointer<TfrmForInquiryC> &w)
    {
        QPushButton *b = w->buttonsOfRow(1).quote;
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool shows(QPointer<TfrmForInquiryC> &w, int col, const char *text)
    {
        return waitFor(
            [&] { return w && w->grdInquiry->CellText(col, 1) == QString::fromUtf8(text); });
    }
    std::string gatewayLog() { return korztest::readFileBytes(gw().root() + "korzgw.log"); }
    // The body korzgw logged of the first record that begins with `head`
    // (its code and window key), `size` characters from position 23.
    std::string loggedBody(const std::string &head, size_t size, size_t from = 0)
    {
        const std::string log = gatewayLog();
        const size_t at = log.find(head, from);
        return at == std::string::npos ? std::string() : log.substr(at + 22, size);
    }
};

TEST_F(ForInquiryAnswerAtGateway, AnInquiryOpensTheWindowBothSidesAreQuotedAndTheBuyIsTraded)
{
    logIn("0001", "dealer1", "pass1111");
    registerBondForwardWindows();
    ASSERT_EQ(answerWindow(), nullptr);
    QPointer<TfrmForInquiryC> w;
    const std::string serial = askedAndShown(w);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Tag(), 304);
    EXPECT_EQ(w->Caption(), QString::fromUtf8("債券遠期-詢價回覆"));
    const std::string key = w->deskFrame().FormID();
    // The window asked for its list itself.
    EXPECT_NE(gatewayLog().find("3114" + key), std::string::npos);
    const AnswerInquiry &inq = w->engine().inquiries()[0];
    EXPECT_EQ(inq.Serial, serial);
    EXPECT_EQ(inq.BrokerID, "0002");
    const std::string date = twoWeeks();
    EXPECT_EQ(w->grdInquiry->CellText(E::cIndex, 1), "A140101");
    EXPECT_EQ(w->grdInquiry->CellText(E::cForm, 1).toStdString(),
              date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2));
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyAmount, 1), "5");

    // Buy 1.30 and sell 1.25: no question (a buy yield above the sell).
    type(w, E::cBuyRate, "1.30");
    type(w, E::cSellRate, "1.25");
    quote(w);
    ASSERT_TRUE(shows(w, E::cBuyState, "已報價") && shows(w, E::cSellState, "已報價"))
        << logText() << shownText();
    EXPECT_EQ(boxes.count(), 0) << shownText();
    ASSERT_EQ(w->engine().quotes().size(), 2u);
    const AnswerQuote buy = w->engine().quotes()[0], sell = w->engine().quotes()[1];
    // korzgw got both quotes byte for byte.
    EXPECT_EQ(loggedBody("3105" + key, 34),
              "N" + buy.SeqNo + buy.QuoteTicket + inq.Ticket + serial + "B" + "001.3000" + "05.0");
    const size_t first = gatewayLog().find("3105" + key);
    EXPECT_EQ(loggedBody("3105" + key, 34, first + 1), "N" + sell.SeqNo + sell.QuoteTicket +
                                                           inq.Ticket + serial + "S" + "001.2500" +
                                                           "05.0");
    // Both live at korzgw; the answer count runs.
    const std::string live = command("for-inquiries");
    EXPECT_NE(live.find(buy.QuoteTicket), std::string::npos) << live;
    EXPECT_NE(live.find(sell.QuoteTicket), std::string::npos) << live;
    const int before = w->engine().quotes()[0].Counter;
    w->engine().tick(E::tOverTime);
    EXPECT_EQ(w->engine().quotes()[0].Counter, before + 1);
    EXPECT_EQ(w->grdInquiry->CellText(E::cCounter, 1),
              QString::number(w->engine().quotes()[1].Counter));

    // The inquirer takes the buy: it shows "成交", the sell still runs.
    const std::string took = command("for-take " + serial + " " + buy.QuoteTicket);
    ASSERT_EQ(took.compare(0, 3, "OK "), 0) << took;
    ASSERT_TRUE(shows(w, E::cBuyState, "成交")) << logText();
    EXPECT_EQ(w->grdInquiry->CellText(E::cBuyRate, 1), "1.3");
    EXPECT_EQ(w->grdInquiry->CellText(E::cSellState, 1), QString::fromUtf8("已報價"));
    EXPECT_TRUE(w->pnlInfo->text().contains(QString::fromUtf8("報價單交易成功！")));
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}

TEST_F(ForInquiryAnswerAtGateway, ALimitWarningAnsweredYesResendsWithoutTheAmount)
{
    logIn("0001", "dealer1", "pass1111");
    registerBondForwardWindows();
    QPointer<TfrmForInquiryC> w;
    const std::string serial = askedAndShown(w);
    ASSERT_TRUE(w);
    const std::string key = w->deskFrame().FormID();

    ASSERT_EQ(command("fail 3105 0048").compare(0, 2, "OK"), 0);
    boxes.answer(mrYes);
    type(w, E::cBuyRate, "1.3");
    quote(w);
    ASSERT_TRUE(shows(w, E::cBuyState, "已報價")) << logText() << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("殖利率超過報價漲跌限制\r\n確定以利率 1.3 報價？"));
    ASSERT_EQ(w->engine().quotes().size(), 1u);
    const AnswerQuote q = w->engine().quotes()[0];
    EXPECT_EQ(w->engine().inquiries()[0].BuySlot, q.QuoteTicket);
    // The resend: a new ticket, the amount blank.
    const std::string log = gatewayLog();
    const size_t second = log.find("3105" + key, log.find("3105" + key) + 1);
    ASSERT_NE(second, std::string::npos) << log;
    const std::string body = "N" + q.SeqNo + q.QuoteTicket + w->engine().inquiries()[0].Ticket +
                             serial + "B" + "001.3000" + "    ";
    EXPECT_EQ(log.substr(second + 22, body.size()), body);
    EXPECT_NE(command("for-inquiries").find(q.QuoteTicket), std::string::npos);
}

// More open inquiries than one list the client can read: the window shows
// the oldest that fit, and the session goes on.
TEST_F(ForInquiryAnswerAtGateway, MoreOpenInquiriesThanFitShowTheOldestThatDo)
{
    std::vector<std::string> serials;
    for (int i = 0; i < 25; ++i) {
        const std::string asked = command("for-ask dealer1 A140101 " + twoWeeks() + " 5");
        ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        serials.push_back(asked.substr(3));
    }
    logIn("0001", "dealer1", "pass1111");
    registerBondForwardWindows();
    QAction *item = main->Menu().item("mnuForInquiryC");
    ASSERT_TRUE(waitFor([&] { return item->isEnabled(); }));
    item->trigger();
    QPointer<TfrmForInquiryC> w;
    ASSERT_TRUE(waitFor([&] {
        w = answerWindow();
        return w && w->engine().listReceived();
    })) << logText();
    const size_t n = w->engine().inquiries().size();
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, serials.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(w->engine().inquiries()[i].Serial, serials[i]) << i;
    EXPECT_EQ(w->grdInquiry->CellText(E::cIndex, int(n)), "A140101");
    const std::string later = command("for-ask dealer1 A140101 " + twoWeeks() + " 3");
    ASSERT_EQ(later.compare(0, 3, "OK "), 0) << later;
    ASSERT_TRUE(waitFor([&] { return w && w->engine().inquiries().size() == n + 1; })) << logText();
    EXPECT_TRUE(main->FixMsg->Connected());
}

} // namespace
