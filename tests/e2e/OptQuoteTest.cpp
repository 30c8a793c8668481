// The bond option quote window against korzgw: opened from its menu item, a
// call buy and a put sell of one series posted and seen in korzgw's book, a
// volatility outside the quote range sent after the dealer's Yes, a deal by
// korzgw's other dealer in the row and the main window's deal panel, a
// withdrawal, a strike list change reaching the open window's list (the
// bond's quotes withdrawn first), and the row back when the window is opened
// again.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TOpt.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

// The sides of the row: call buy, put sell; their volatility and quantity
// columns; the key columns.
constexpr int kOptCallBuy = 0;
constexpr int kOptPutSell = 3;
constexpr int kOptCallBuyQty = 5;
constexpr int kOptCallBuyVol = 6;
constexpr int kOptPutSellVol = 13;
constexpr int kOptPutSellQty = 14;
constexpr int kOptStrike = 1;
// The grid's first data row (under the two title rows).
constexpr int kOptRow = 2;

class OptQuoteAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    // The window as its menu item opens it, once the login's option quote
    // file and the strike lists are in.
    TfrmOptQuote *openQuoteWindow()
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("572"); })) << logText();
        EXPECT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); })) << logText();
        registerBondOptionWindows();
        if (QAction *item = main->Menu().item("mnuOptQuote"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmOptQuote *>(f))
                return q;
        return nullptr;
    }
    // An edit of the window's grid as the grid hands it over.
    static void edit(TfrmOptQuote &w, int col, int row, const char *text)
    {
        editQuoteCell(w.engine(), col, row, text);
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    std::string book() { return command("opt-book A140101 01"); }
    // The ticket of dealer1's entry at this volatility in the book ("" none).
    std::string ticketAt(const std::string &vol)
    {
        const std::string b = book();
        const size_t at = b.find("0001 dealer1 " + vol);
        if (at == std::string::npos || at < 7)
            return std::string();
        return b.substr(at - 6, 5);
    }
};

TEST_F(OptQuoteAtGateway, CallAndPutQuotesAreBookedDealtAndKeptInTheRows)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmOptQuote *w = openQuoteWindow();
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_EQ(w->Tag(), 401);

    // The series A140101, strike 1.50, one week, to the whole market: a call
    // buy of 2 at 18.60 and a put sell of 3 at 16.40, within the range of
    // the sample book's best opposite volatilities (19.00 and 16.00).
    edit(*w, 0, kOptRow, "A140101");
    edit(*w, 1, kOptRow, "1.50");
    edit(*w, 2, kOptRow, "01週");
    edit(*w, 3, kOptRow, "**** - 全市場");
    edit(*w, kOptCallBuyQty, kOptRow, "2");
    edit(*w, kOptCallBuyVol, kOptRow, "18.6");
    edit(*w, kOptPutSellQty, kOptRow, "3");
    edit(*w, kOptPutSellVol, kOptRow, "16.4");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] {
        return !m.side(kOptRow, kOptCallBuy).ticket.empty() &&
               !m.side(kOptRow, kOptPutSell).ticket.empty();
    })) << logText();
    EXPECT_EQ(boxes.count(), 0) << shownText();
    EXPECT_EQ(m.text(kOptCallBuyVol, kOptRow), "18.60");
    const std::string callTicket = ticketAt("018.6000 002");
    const std::string putTicket = ticketAt("016.4000 003");
    EXPECT_FALSE(callTicket.empty()) << book();
    EXPECT_FALSE(putTicket.empty()) << book();

    // The buy moved to 9.00, 10 points under the best sell: korzgw refuses
    // it with 0048 and the dealer's Yes sends it again.
    boxes.answer(mrYes);
    edit(*w, kOptCallBuyVol, kOptRow, "9");
    ASSERT_TRUE(waitFor([&] { return m.side(kOptRow, kOptCallBuy).savedRate == "9.00"; }))
        << logText() << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8("9.00"))) << shownText();
    EXPECT_FALSE(ticketAt("009.0000 002").empty()) << book();

    // Another firm's dealer takes 1 of the put sell: 2 left in the row, the
    // deal on the main window's panel.
    EXPECT_EQ(command("opt-trade " + putTicket + " 1").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return m.side(kOptRow, kOptPutSell).savedQty == "2"; })) << logText();
    EXPECT_EQ(m.text(kOptPutSellQty, kOptRow), "2");
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" PUT賣出 A140101 16.4000 ")), std::string::npos)
        << fromBig5(panel).toStdString();

    // Withdrawn: the call buy leaves the book.
    w->engine().cellSelected(kOptCallBuyVol, kOptRow);
    w->engine().entry().deleteClick();
    ASSERT_TRUE(waitFor([&] { return m.side(kOptRow, kOptCallBuy).ticket.empty(); })) << logText();
    EXPECT_TRUE(ticketAt("009.0000").empty()) << book();

    // A strike added to the bond: its quotes are withdrawn first, and the
    // open window's strike list offers the new strike.
    EXPECT_EQ(command("opt-strikes A140101 Y 001.40 001.50 001.60 001.70").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] {
        const auto list = w->engine().pickList(kOptStrike, kOptRow);
        return std::find(list.begin(), list.end(), "1.70") != list.end();
    })) << logText();
    ASSERT_TRUE(waitFor([&] { return m.side(kOptRow, kOptPutSell).ticket.empty(); })) << logText();
    EXPECT_EQ(m.text(kOptStrike, kOptRow), "1.50");

    // Closed and opened again: the row is back, without its quotes.
    w->PrepareClose();
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openQuoteWindow();
    ASSERT_NE(w, nullptr);
    const QuoteGridModel &again = w->engine().model();
    EXPECT_EQ(again.text(0, kOptRow), "A140101");
    EXPECT_EQ(again.text(1, kOptRow), "1.50");
    EXPECT_EQ(again.text(2, kOptRow), big5("01週"));
    EXPECT_EQ(again.text(3, kOptRow), big5("全市場"));
    EXPECT_TRUE(again.keyed(kOptRow));
}

} // namespace
