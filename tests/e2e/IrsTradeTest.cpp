// The IRS trade window against korzgw: opened from its menu item, the quotes
// of another dealer (a second program on its own terminal) shown in both
// quote sets, a trade on a 3億 and on a 5億 quote through the confirmation
// dialog with the password, each one deal, the quote's owner told with 2220,
// and the board, IrsObj and the deal panel following; a quote withdrawn
// before the trade is refused with its box; a 2221 on another firm's live
// quote changes nothing.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TIrs.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace korz;

namespace
{

using korztest::waitFor;

// The board's columns a double click picks: the 3億 and the 5億 sell price.
constexpr int kIrsTrade3Sell = 4;
constexpr int kIrsTrade5Sell = 10;

class IrsTradeAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmIrsTrade *openTradeWindow(const QString &index)
    {
        registerIrsWindows();
        QMenu *menu = main->Menu().menu("mnuIRSTrade");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmIrsTrade *>(f))
                return t;
        return nullptr;
    }
    static TIrsConTrdFrm *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TIrsConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    // The data row of the board that shows the tenor ("2 年").
    static int rowOf(const QPointer<TfrmIrsTrade> &w, const char *tenor)
    {
        if (!w)
            return -1;
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == big5(tenor))
                return int(r) + 1;
        return -1;
    }
    static std::string cell(const QPointer<TfrmIrsTrade> &w, int row, int col)
    {
        return w && row > 0 ? w->engine().rows()[size_t(row - 1)][size_t(col)] : std::string();
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // One side of irs-book's answer ("03B" ... "05S"), each quote "ticket
    // firm user rate quantity".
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
    // The book ticket of the side's quote of the firm.
    std::string ticketOf(const std::string &tenor, const std::string &side, const std::string &firm)
    {
        const std::string s = bookSide(tenor, side);
        const size_t at = s.find(" " + firm + " ");
        return at == std::string::npos || at < 5 ? std::string() : s.substr(at - 5, 5);
    }
    // A trade through the dialog on the picked quote: the amount shown, the
    // password typed, the deal box answered.
    void trade(const QPointer<TfrmIrsTrade> &w, int row, int col, const char *amount)
    {
        w->TradeInfoGrid->SetCol(col);
        w->TradeInfoGrid->SetRow(row);
        w->TradeInfoGridDblClick();
        QPointer<TIrsConTrdFrm> d;
        ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
        ASSERT_NE(d->lbAmount, nullptr);
        EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8(amount));
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        boxes.answer(mrOk); // the deal box
        d->BtnOKClick();
        ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    }
    // The dealer's own trade records as korzgw logged them.
    int received(const std::string &what)
    {
        const std::string log = korztest::readFileBytes(gw().root() + "korzgw.log");
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(IrsTradeAtGateway, TradesOnA3And5QuoteEachMakeOneDeal)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    ASSERT_TRUE(waitFor([] { return IrsObj && IrsObj->FindIrsNode("02", "03", "", "", "01"); }))
        << logText();
    QPointer<TfrmIrsTrade> w = openTradeWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 202);
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(w, "2 年")) > 0; })) << logText();
    // The sample book's best sells of 2 years: 3億 1.85, 5億 1.86.
    EXPECT_EQ(cell(w, row, kIrsTrade3Sell), "1.850");
    EXPECT_EQ(cell(w, row, kIrsTrade5Sell), "1.860");

    // dealer2 sells lower in both sets: 3 of 3億 at 1.83, 2 of 5億 at 1.84.
    owner.send("200100000201" + std::string("101500") + "0000N00001Q001102S03003001.8300N00001000");
    owner.send("200100000201" + std::string("101500") + "0000N00002Q001202S05002001.8400N00001000");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "2 年");
        return cell(w, row, kIrsTrade3Sell) == "1.830" && cell(w, row, kIrsTrade5Sell) == "1.840";
    })) << bookSide("02", "03S")
        << (owner.errors.empty() ? "" : owner.errors[0]) << logText();
    const std::string three = ticketOf("02", "03S", "0002"), five = ticketOf("02", "05S", "0002");
    ASSERT_FALSE(three.empty()) << bookSide("02", "03S");
    ASSERT_FALSE(five.empty()) << bookSide("02", "05S");

    struct Case {
        int col;
        const char *amount, *set, *ticket, *left, *panelRate;
        const std::string *book;
    };
    const Case cases[] = {
        {kIrsTrade3Sell, "3 億", "03S", "Q0011", "001.8300 002", "1.8300", &three},
        {kIrsTrade5Sell, "5 億", "05S", "Q0012", "001.8400 001", "1.8400", &five},
    };
    int deals = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        trade(w, row, c.col, c.amount);
        ++deals;
        EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText() << logText();
        // One deal in korzgw's book: one unit of the quote taken.
        EXPECT_NE(bookSide("02", c.set).find(*c.book + " 0002 dealer2 " + c.left),
                  std::string::npos)
            << bookSide("02", c.set);
        EXPECT_EQ(received("KORZT011 recv 022201"), deals);
        // The owner gets his deal notice and his deal line.
        ASSERT_TRUE(waitFor([&] {
            return owner.countOf("2220/0000") == deals && owner.countOf("0542/0000") == deals;
        })) << owner.records.size();
        // IrsObj and the board follow: one unit fewer.
        const std::string left = std::string(c.left).substr(9);
        ASSERT_TRUE(waitFor([&] {
            const TQNode *n = IrsObj->FindIrsNode("02", std::string(c.set, 2), "", "", "01");
            return n && !n->SellList.empty() && n->SellList.front().substr(0, 5) == *c.book &&
                   n->SellList.front().substr(17, 3) == left;
        })) << logText();
        ASSERT_TRUE(waitFor([&] {
            row = rowOf(w, "2 年");
            return cell(w, row, c.col + 1) == std::to_string(std::stoi(left));
        })) << cell(w, row, c.col + 1);
        ASSERT_TRUE(waitFor([&] {
            return main->State.DealPanels[0].find(c.panelRate) != std::string::npos;
        })) << main->State.DealPanels[0];
    }
    EXPECT_TRUE(w->engine().openTrades().empty());
}

TEST_F(IrsTradeAtGateway, AWithdrawnQuoteIsRefusedAndAnotherFirmsLiveQuoteStays)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    ASSERT_TRUE(waitFor([] { return IrsObj && IrsObj->FindIrsNode("02", "03", "", "", "01"); }))
        << logText();
    QPointer<TfrmIrsTrade> w = openTradeWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(w, "2 年")) > 0; })) << logText();

    // dealer2 sells 1 of 3億 at 1.83; dealer1 picks it, and before he sends
    // the trade dealer2 withdraws it.
    owner.send("200100000201" + std::string("101500") + "0000N00001Q001102S03001001.8300N00001000");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "2 年");
        return cell(w, row, kIrsTrade3Sell) == "1.830";
    })) << logText();
    const std::string gone = ticketOf("02", "03S", "0002");
    ASSERT_FALSE(gone.empty());
    w->TradeInfoGrid->SetCol(kIrsTrade3Sell);
    w->TradeInfoGrid->SetRow(row);
    w->TradeInfoGridDblClick();
    QPointer<TIrsConTrdFrm> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
    owner.send("200300000201" + std::string("101500") + "0000N00002Q0011");
    ASSERT_TRUE(waitFor([&] { return bookSide("02", "03S").find(gone) == std::string::npos; }));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the failure box
    d->BtnOKClick();
    // The refusal (0007) names the quote and says it was withdrawn; it
    // offers no deletion.
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    const std::string log = korztest::readFileBytes(gw().root() + "korzgw.log");
    const std::string notice = "KORZT011 send 022220";
    ASSERT_NE(log.find(notice), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find(notice) + notice.size() + 14, 4), "0007") << log;
    EXPECT_NE(shownText().find("報價單號：" + gone), std::string::npos) << shownText();
    EXPECT_NE(shownText().find("報價已撤銷"), std::string::npos) << shownText();

    // dealer2 names 0004's live 3億 buy quote in a 2221: it stays.
    const std::string before = command("irs-book 01 02");
    const std::string other = ticketOf("02", "03B", "0004");
    ASSERT_FALSE(other.empty()) << before;
    owner.send("222100000202" + std::string("101500") + "0000" + other + "Q0040");
    ASSERT_TRUE(waitFor([&] { return received("KORZT021 recv 022221") == 1; })) << logText();
    korztest::settle();
    EXPECT_EQ(command("irs-book 01 02"), before);
}

} // namespace
