// The bond forward quote window against korzgw: opened from its menu item,
// quotes on two tenors of a bond posted, seen in korzgw's books and back as
// 0553 in ForObj, a yield outside the quote range sent after the dealer's
// Yes, a deal by korzgw's other dealer in the row and the main window's deal
// panel, and the rows back when the window is opened again.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TfrmForQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

// The sides of the row: 1-week buy, 2-week sell; their yield and quantity
// columns.
constexpr int kForBuy01 = 0;
constexpr int kForSell02 = 3;
constexpr int kForBuy01Yield = 4;
constexpr int kForSell02Yield = 11;
constexpr int kForSell02Qty = 12;
// The grid's first data row (under the two title rows).
constexpr int kForRow = 2;

class ForQuoteAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    // The window as its menu item opens it, once the login's bond forward
    // quote file is in.
    TfrmForQuote *openQuoteWindow()
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("552"); })) << logText();
        registerBondForwardWindows();
        if (QAction *item = main->Menu().item("mnuForQuote"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmForQuote *>(f))
                return q;
        return nullptr;
    }
    // An edit of the window's grid as the grid hands it over.
    static void edit(TfrmForQuote &w, int col, int row, const char *text)
    {
        editQuoteCell(w.engine(), col, row, text);
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // One side of for-book's answer ("01B" ... "04S").
    std::string bookSide(const std::string &side)
    {
        const std::string book = command("for-book A140101");
        const size_t at = book.find(side + ":");
        if (book.compare(0, 3, "OK ") != 0 || at == std::string::npos)
            return "no side " + side + " in: " + book;
        const size_t end = book.find(" |", at);
        return book.substr(at + side.size() + 1, end == std::string::npos
                                                     ? std::string::npos
                                                     : end - at - side.size() - 1);
    }
    // The best quote of a side of ForObj's book of A140101, as 0553 left it.
    static std::string best(const char *tenor, bool buy)
    {
        const TQNode *n = ForObj ? ForObj->FindNode("A140101", tenor, "", "") : nullptr;
        const std::vector<std::string> none;
        const std::vector<std::string> &list = n ? (buy ? n->BuyList : n->SellList) : none;
        return list.empty() ? std::string() : list.front();
    }
};

TEST_F(ForQuoteAtGateway, QuotesOnTwoTenorsAreBookedDealtAndKeptInTheRows)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmForQuote *w = openQuoteWindow();
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_EQ(w->Tag(), 301);
    EXPECT_EQ(w->lunit->text(), QString::fromUtf8(" 單位︰5000萬元"));

    // A 1-week buy of 2 at 1.23 and a 2-week sell of 3 at 1.24: within the
    // range of the sample books' best opposite yields (1.20 and 1.27).
    edit(*w, 0, kForRow, "A140101");
    edit(*w, 1, kForRow, "**** - 全市場");
    edit(*w, 3, kForRow, "2");
    edit(*w, kForBuy01Yield, kForRow, "1.23");
    edit(*w, kForSell02Qty, kForRow, "3");
    edit(*w, kForSell02Yield, kForRow, "1.24");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] {
        return !m.side(kForRow, kForBuy01).ticket.empty() &&
               !m.side(kForRow, kForSell02).ticket.empty();
    })) << logText();
    EXPECT_EQ(boxes.count(), 0) << shownText();

    // korzgw's books hold them, each the best of its side (the lowest buy
    // yield, the highest sell yield), and ForObj has them back.
    const std::string buy = bookSide("01B"), sell = bookSide("02S");
    EXPECT_EQ(buy.substr(6, 26), " 0001 dealer1 001.2300 002") << buy;
    EXPECT_EQ(sell.substr(6, 26), " 0001 dealer1 001.2400 003") << sell;
    const std::string buyTicket = buy.substr(1, 5), sellTicket = sell.substr(1, 5);
    ASSERT_TRUE(waitFor([&] {
        return best("01", true) == buyTicket + "0001001.2300002" &&
               best("02", false) == sellTicket + "0001001.2400003";
    })) << best("01", true)
        << " / " << best("02", false) << logText();

    // The buy moved to 1.35, 15 bp from the best sell: korzgw refuses it with
    // 0048 and the dealer's Yes sends it again.
    boxes.answer(mrYes);
    edit(*w, kForBuy01Yield, kForRow, "1.35");
    ASSERT_TRUE(waitFor([&] { return m.side(kForRow, kForBuy01).savedRate == "1.3500"; }))
        << logText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("確定以 1.3500 申報 ?")))
        << shownText();
    EXPECT_NE(bookSide("01B").find("dealer1 001.3500 002"), std::string::npos) << bookSide("01B");

    // Another firm's dealer takes 1 of the 2-week sell: 2 left in the row,
    // the deal on the main window's panel.
    EXPECT_EQ(command("for-trade " + sellTicket + " 1").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return m.side(kForRow, kForSell02).savedQty == "2"; })) << logText();
    EXPECT_EQ(m.text(kForSell02Qty, kForRow), "2");
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" 2週賣出 A140101 1.2400 0002")), std::string::npos)
        << fromBig5(panel).toStdString();

    // Withdrawn: the buy leaves the book.
    w->engine().cellSelected(kForBuy01Yield, kForRow);
    w->engine().entry().deleteClick();
    ASSERT_TRUE(waitFor([&] { return m.side(kForRow, kForBuy01).ticket.empty(); })) << logText();
    EXPECT_EQ(bookSide("01B").find("dealer1"), std::string::npos) << bookSide("01B");

    // Closed and opened again: the row is back, without its quotes.
    w->PrepareClose();
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openQuoteWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->engine().model().text(0, kForRow), "A140101");
    EXPECT_EQ(w->engine().model().text(1, kForRow), big5("全市場"));
    EXPECT_EQ(w->engine().model().side(kForRow, kForSell02).ticket, "");
}

// A group the dealer stored as "0005,0002": the new quote that reaches
// korzgw names the two firms in sorted order.
TEST_F(ForQuoteAtGateway, AGroupsDealersGoOutSorted)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(WriteAppIni(plixAP->UserDir, "Group.ini", "For_QUOTATION_BROKER", big5("兩家"),
                            "2,0005,0002"));
    ForObj->LoadQuoteGroups(plixAP->UserDir + "Group.ini", "FOR_QUOTATION_BROKER");
    TfrmForQuote *w = openQuoteWindow();
    ASSERT_NE(w, nullptr) << logText();
    edit(*w, 0, kForRow, "A140101");
    edit(*w, 1, kForRow, "**** - 兩家");
    edit(*w, kForBuy01Yield, kForRow, "1.23");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] { return !m.side(kForRow, kForBuy01).ticket.empty(); })) << logText();
    const std::string gatewayLog = korztest::readFileBytes(gw().root() + "korzgw.log");
    const size_t at = gatewayLog.find(" recv 023001");
    ASSERT_NE(at, std::string::npos) << gatewayLog;
    const std::string line = gatewayLog.substr(at, gatewayLog.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - 11), "00200020005") << line;
}

} // namespace
