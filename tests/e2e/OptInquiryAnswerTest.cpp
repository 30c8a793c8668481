// The bond option inquiry answer window against korzgw: korzgw's inquirer
// asks the dealer's firm about a put or a call on A140101 four weeks ahead,
// in premiums or in volatilities; the main window opens the window, which
// asks for the list; the dealer quotes both sides (the records korzgw got
// byte for byte), the inquirer trades one and it shows "成交"; more open
// inquiries than one list holds show the oldest that fit.
#include "MainWindowLogin.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/TfrmMain.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptInquiryC.h"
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

// The option's columns.
enum Col {
    cStrike = 5,
    cKind = 7,
    cMethod,
    cBuyState,
    cBuyAmount,
    cBuyQuote,
    cSellQuote,
    cSellAmount,
    cSellState
};

class OptInquiryAnswerAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    static TfrmOptInquiryC *answerWindow()
    {
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmOptInquiryC *>(f))
                return w;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // An expiry four weeks ahead, yyyymmdd.
    static std::string fourWeeks()
    {
        return QDate::currentDate().addDays(28).toString("yyyyMMdd").toStdString();
    }
    void type(QPointer<TfrmOptInquiryC> &w, int col, int row, const char *text)
    {
        w->engine().setCell(col, row, text);
        w->grdInquiry->SetCells(col, row, text);
    }
    bool shows(QPointer<TfrmOptInquiryC> &w, int col, int row, const char *text)
    {
        return waitFor(
            [&] { return w && w->grdInquiry->CellText(col, row) == QString::fromUtf8(text); });
    }
    std::string gatewayLog() { return korztest::readFileBytes(gw().root() + "korzgw.log"); }
    // The bodies korzgw logged of the records that begin with `head` (their
    // code and window key), `size` characters from position 23.
    std::vector<std::string> loggedBodies(const std::string &head, size_t size)
    {
        const std::string log = gatewayLog();
        std::vector<std::string> out;
        for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
            out.push_back(log.substr(at + 22, size));
        return out;
    }
};

// A put in premiums, then a call in volatilities: each opens (or reaches)
// the window, is quoted on both sides, and its buy quote is taken.
TEST_F(OptInquiryAnswerAtGateway, InquiriesInPremiumsAndVolatilitiesAnsweredAndTaken)
{
    logIn("0001", "dealer1", "pass1111");
    registerBondOptionWindows();
    ASSERT_EQ(answerWindow(), nullptr);
    struct Case {
        const char *kindAndMethod; // as the command types them
        const char *kind, *method;
        const char *buy, *sell;         // typed
        const char *buySent, *sellSent; // at korzgw
    };
    const Case cases[] = {
        {"P F", "Put", "權利金", "120000", "130000", "00120000", "00130000"},
        {"C V", "Call", "波動度", "18.5", "20", "018.5000", "020.0000"},
    };
    QPointer<TfrmOptInquiryC> w;
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kindAndMethod);
        ++row;
        const std::string asked =
            command("opt-ask dealer1 A140101 " + fourWeeks() + " 1.50 " + c.kindAndMethod + " 5");
        ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        const std::string serial = asked.substr(3);
        ASSERT_TRUE(waitFor([&] {
            w = answerWindow();
            return w && w->engine().listReceived() && w->engine().inquiries().size() == size_t(row);
        })) << logText();
        EXPECT_EQ(w->Tag(), 404);
        EXPECT_EQ(w->Caption(), QString::fromUtf8("債券選擇權-詢價回覆"));
        const std::string key = w->deskFrame().FormID();
        const AnswerInquiry inq = w->engine().inquiries()[size_t(row - 1)];
        EXPECT_EQ(inq.Serial, serial);
        EXPECT_EQ(w->grdInquiry->CellText(cStrike, row), "001.50");
        EXPECT_EQ(w->grdInquiry->CellText(cKind, row), QString::fromUtf8(c.kind));
        EXPECT_EQ(w->grdInquiry->CellText(cMethod, row), QString::fromUtf8(c.method));
        EXPECT_EQ(w->grdInquiry->CellText(cBuyAmount, row), "5");
        EXPECT_EQ(w->grdInquiry->CellText(cSellAmount, row), "5");

        type(w, cBuyQuote, row, c.buy);
        type(w, cSellQuote, row, c.sell);
        QPushButton *b = w->buttonsOfRow(row).quote;
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(shows(w, cBuyState, row, "已報價") && shows(w, cSellState, row, "已報價"))
            << logText() << shownText();
        EXPECT_EQ(boxes.count(), 0) << shownText();
        const AnswerQuote *buy = w->engine().sideQuote(w->engine().inquiries()[size_t(row - 1)], 0);
        const AnswerQuote *sell =
            w->engine().sideQuote(w->engine().inquiries()[size_t(row - 1)], 1);
        ASSERT_TRUE(buy && sell);
        // korzgw got both quotes byte for byte, each in the inquiry's way.
        const std::vector<std::string> got = loggedBodies("4105" + key, 34);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[got.size() - 2], "N" + buy->SeqNo + buy->QuoteTicket + inq.Ticket + serial +
                                           "B" + c.buySent + "05.0");
        EXPECT_EQ(got.back(), "N" + sell->SeqNo + sell->QuoteTicket + inq.Ticket + serial + "S" +
                                  c.sellSent + "05.0");
        const std::string live = command("opt-inquiries");
        EXPECT_NE(live.find(buy->QuoteTicket), std::string::npos) << live;
        EXPECT_NE(live.find(sell->QuoteTicket), std::string::npos) << live;

        // The inquirer takes the buy: "成交", the sell still runs.
        const std::string took = command("opt-take " + serial + " " + buy->QuoteTicket);
        ASSERT_EQ(took.compare(0, 3, "OK "), 0) << took;
        ASSERT_TRUE(shows(w, cBuyState, row, "成交")) << logText();
        EXPECT_EQ(w->grdInquiry->CellText(cSellState, row), QString::fromUtf8("已報價"));
        EXPECT_TRUE(w->pnlInfo->text().contains(QString::fromUtf8("報價單交易成功！")));
    }
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}

// More open inquiries than one list the client can read: the window shows
// the oldest that fit.
TEST_F(OptInquiryAnswerAtGateway, TwentyOpenInquiriesShowTheOldestThatFit)
{
    std::vector<std::string> serials;
    for (int i = 0; i < 20; ++i) {
        const std::string asked = command("opt-ask dealer1 A140101 " + fourWeeks() + " 1.50 C V 5");
        ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
        serials.push_back(asked.substr(3));
    }
    logIn("0001", "dealer1", "pass1111");
    registerBondOptionWindows();
    QAction *item = main->Menu().item("mnuOptInquiryC");
    ASSERT_TRUE(waitFor([&] { return item->isEnabled(); }));
    item->trigger();
    QPointer<TfrmOptInquiryC> w;
    ASSERT_TRUE(waitFor([&] {
        w = answerWindow();
        return w && w->engine().listReceived();
    })) << logText();
    const size_t n = w->engine().inquiries().size();
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, serials.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(w->engine().inquiries()[i].Serial, serials[i]) << i;
    EXPECT_EQ(w->grdInquiry->CellText(cMethod, int(n)), QString::fromUtf8("波動度"));
    EXPECT_TRUE(main->FixMsg->Connected());
}

} // namespace
