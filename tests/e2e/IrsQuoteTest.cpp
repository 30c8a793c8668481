// The IRS quote window against korzgw: opened from its menu item, quotes in
// the sets 3億 and 5億 posted, seen in korzgw's book and back as 0533 in
// IrsObj, a rate outside the quote range sent after the dealer's Yes, a change
// and a withdrawal, and a deal by korzgw's other dealer in the row and the
// main window's deal panel.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TIrs.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

// The sides of the IRS window's row, in column order.
constexpr int k3Buy = 0;
constexpr int k5Sell = 3;
// The grid's first data row (under the two title rows).
constexpr int kRow = 2;

class IrsQuoteAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    // The window of the rate index, as its menu item opens it, once the
    // login's IRS quote file is in: a file that lands after a deal would show
    // the book from before it.
    TfrmIrsQuote *openQuoteWindow(const QString &index)
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("532"); })) << logText();
        registerIrsWindows();
        QMenu *menu = main->Menu().menu("mnuIRSQuote");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmIrsQuote *>(f))
                return q;
        return nullptr;
    }
    // An edit of the window's grid as the grid hands it over.
    static void edit(TfrmIrsQuote &w, int col, int row, const char *text)
    {
        editQuoteCell(w.engine(), col, row, text);
    }
    // A row on tenor 2 years to the whole market.
    static void keyRow(TfrmIrsQuote &w)
    {
        edit(w, 0, kRow, "02");
        edit(w, 1, kRow, "**** - 全市場");
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // One side of irs-book's answer ("03B" ... "05S"): its quotes, each
    // "ticket firm user rate quantity".
    std::string bookSide(const std::string &tenor, const std::string &side)
    {
        const std::string book = command("irs-book 01 " + tenor);
        const size_t at = book.find(side + ":");
        if (book.compare(0, 3, "OK ") != 0 || at == std::string::npos)
            return "no side " + side + " in: " + book;
        const size_t end = book.find(" |", at);
        return book.substr(at + side.size() + 1, end == std::string::npos
                                                     ? std::string::npos
                                                     : end - at - side.size() - 1);
    }
    // The best quote of a side of IrsObj's Taibor book, as 0533 left it.
    static std::string best(const char *tenor, const char *set, bool buy)
    {
        const TQNode *n = IrsObj ? IrsObj->FindIrsNode(tenor, set, "", "", "01") : nullptr;
        const std::vector<std::string> none;
        const std::vector<std::string> &list = n ? (buy ? n->BuyList : n->SellList) : none;
        return list.empty() ? std::string() : list.front();
    }
    // The rate of such an entry (ticket 5, firm 4, rate 8, quantity 3).
    static std::string rateOf(const std::string &entry)
    {
        return entry.size() == 20 ? entry.substr(9, 8) : std::string();
    }
};

TEST_F(IrsQuoteAtGateway, QuotesInBothSetsArePostedChangedAndWithdrawn)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmIrsQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_EQ(w->Caption(), QString::fromUtf8("利率交換(Taibor) - 報價輸入"));
    EXPECT_EQ(w->Tag(), 2010);

    // 3億 buy 2 at 1.82 and 5億 sell 1 at 1.83: within 5 bp of the sample
    // book's best opposite quotes (3億 sell 1.85, 5億 buy 1.79).
    keyRow(*w);
    edit(*w, 3, kRow, "2");
    edit(*w, 4, kRow, "1.82");
    edit(*w, 11, kRow, "1.83");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] {
        return !m.side(kRow, k3Buy).ticket.empty() && !m.side(kRow, k5Sell).ticket.empty();
    })) << logText();
    EXPECT_EQ(m.side(kRow, k5Sell).savedQty, "1");
    EXPECT_EQ(boxes.count(), 0) << shownText();

    // korzgw's books of both sets hold them, each the best of its side, and
    // IrsObj has them back.
    const std::string buy3 = bookSide("02", "03B");
    const std::string sell5 = bookSide("02", "05S");
    EXPECT_EQ(buy3.substr(6, 26), " 0001 dealer1 001.8200 002") << buy3;
    EXPECT_EQ(sell5.substr(6, 26), " 0001 dealer1 001.8300 001") << sell5;
    const std::string buyTicket = buy3.substr(1, 5), sellTicket = sell5.substr(1, 5);
    ASSERT_TRUE(waitFor([&] {
        return best("02", "03", true) == buyTicket + "0001001.8200002" &&
               best("02", "05", false) == sellTicket + "0001001.8300001";
    })) << best("02", "03", true)
        << " / " << best("02", "05", false) << logText();

    // Another dealer bids 1.80 for 5億: the 5億 sell at 1.86 now lies 6 bp
    // from it, korzgw refuses it with 0048, and the dealer's Yes sends it.
    ASSERT_EQ(command("irs-quote 0002 01 02 05 B 3 1.80").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return rateOf(best("02", "05", true)) == "001.8000"; }));
    boxes.answer(mrYes);
    edit(*w, 11, kRow, "1.86");
    ASSERT_TRUE(waitFor([&] { return m.side(kRow, k5Sell).savedRate == "1.860"; })) << logText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("確定以 1.860 申報 ?"))) << shownText();
    EXPECT_NE(bookSide("02", "05S").find("dealer1 001.8600 001"), std::string::npos)
        << bookSide("02", "05S");

    // The 3億 buy changed within the range: no question.
    edit(*w, 4, kRow, "1.81");
    ASSERT_TRUE(waitFor([&] { return m.side(kRow, k3Buy).savedRate == "1.810"; })) << logText();
    EXPECT_EQ(boxes.count(), 1) << shownText();
    EXPECT_NE(bookSide("02", "03B").find("dealer1 001.8100 002"), std::string::npos)
        << bookSide("02", "03B");

    // Withdrawn: the 3億 buy leaves the book, the 5億 sell stays.
    w->engine().cellSelected(4, kRow);
    w->engine().entry().deleteClick();
    ASSERT_TRUE(waitFor([&] { return m.side(kRow, k3Buy).ticket.empty(); })) << logText();
    EXPECT_EQ(bookSide("02", "03B").find("dealer1"), std::string::npos) << bookSide("02", "03B");
    EXPECT_NE(bookSide("02", "05S").find("dealer1"), std::string::npos) << bookSide("02", "05S");
    ASSERT_TRUE(waitFor([&] { return rateOf(best("02", "03", true)) == "001.8000"; }))
        << best("02", "03", true);
    EXPECT_TRUE(w->engine().inputEnabled());
}

TEST_F(IrsQuoteAtGateway, ADealOnA5QuoteShowsInTheRowAndTheDealPanel)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmIrsQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr) << logText();
    keyRow(*w);
    edit(*w, 12, kRow, "3");
    edit(*w, 11, kRow, "1.83");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] { return !m.side(kRow, k5Sell).ticket.empty(); })) << logText();
    const std::string sell5 = bookSide("02", "05S");
    ASSERT_EQ(sell5.substr(6, 26), " 0001 dealer1 001.8300 003") << sell5;
    const std::string ticket = sell5.substr(1, 5);

    // Another firm's dealer (0002) takes 1 of it: 2 left in the row, the deal on the panel.
    EXPECT_EQ(command("irs-trade " + ticket + " 1").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return m.side(kRow, k5Sell).savedQty == "2"; })) << logText();
    EXPECT_EQ(m.text(12, kRow), "2");
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" 5億賣出 02 1.8300 0002")), std::string::npos)
        << fromBig5(panel).toStdString();
    ASSERT_TRUE(waitFor([&] { return best("02", "05", false) == ticket + "0001001.8300002"; }))
        << best("02", "05", false);

    // The rest dealt: the side is clear, in the row and in the book.
    EXPECT_EQ(command("irs-trade " + ticket + " 2").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return m.side(kRow, k5Sell).ticket.empty(); })) << logText();
    EXPECT_EQ(m.text(11, kRow), "");
    EXPECT_EQ(bookSide("02", "05S").find("dealer1"), std::string::npos) << bookSide("02", "05S");
    EXPECT_EQ(boxes.count(), 0) << shownText();
}

} // namespace
