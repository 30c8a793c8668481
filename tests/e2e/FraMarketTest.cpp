// The FRA market board against korzgw: opened from its menu item, the day's
// board from korzgw's market file (the sample market's deals of the day on
// it), a deal between two other dealers shown by its broadcast, and the
// contract's detail with both.
#include "MainWindowLogin.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraMarket.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QPointer>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class FraMarketAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmFraMarket *openBoard()
    {
        registerFraWindows();
        QAction *item = main->Menu().item("mnuFraMarket");
        if (!waitFor([item] { return item->isEnabled(); }))
            return nullptr;
        item->trigger();
        TfrmFraMarket *board = nullptr;
        waitFor([&] {
            for (Form *f : Form::mdiChildren())
                if ((board = qobject_cast<TfrmFraMarket *>(f)))
                    return true;
            return false;
        });
        return board;
    }
    static int rowOf(const QPointer<TfrmFraMarket> &b, const std::string &name,
                     const std::string &key)
    {
        if (!b)
            return -1;
        const auto &rows = b->engine().rows();
        for (size_t r = 2; r < rows.size(); ++r)
            if (rows[r][1] == name && rows[r][2] == key)
                return int(r);
        return -1;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
};

TEST_F(FraMarketAtGateway, ADealShowsOnTheBoardAndInItsDetail)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmFraMarket> b = openBoard();
    ASSERT_TRUE(b) << logText();
    EXPECT_EQ(b->Tag(), 106);
    // The sample market: Taibor 3x6 closed at 1.68 the day before; today's
    // sample deal of 5 at 1.68 (the deal query's too) is on the board.
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(b, "Taibor", " 3x 6")) > 0; })) << logText();
    EXPECT_EQ(b->engine().rows()[size_t(row)][8], "1.680");
    EXPECT_EQ(b->engine().rows()[size_t(row)][3], "1.680");
    EXPECT_EQ(b->engine().rows()[size_t(row)][7], "5.0");
    EXPECT_TRUE(b->btnAll->isEnabled());

    // Two other dealers deal 2 of 3x6 at 1.69: the board follows.
    const std::string posted = command("fra-quote 0003 01 0306 S 3 001.6900 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    const std::string traded = command("fra-trade " + posted.substr(3, 5) + " 2 0002");
    ASSERT_EQ(traded.compare(0, 2, "OK"), 0) << traded;
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(b, "Taibor", " 3x 6");
        return row > 0 && b->engine().rows()[size_t(row)][3] == "1.690";
    })) << logText();
    const auto &cells = b->engine().rows()[size_t(row)];
    EXPECT_EQ(cells[4], "1.00");
    EXPECT_EQ(cells[7], "7.0");

    // The detail of the contract: its deals of the day (the sample's at 09:30).
    b->AllGrid->SetRow(row);
    b->btnChange->click();
    ASSERT_TRUE(waitFor([&] { return b->engine().detailShown() && b->btnAll->isEnabled(); }))
        << logText() << shownText();
    EXPECT_EQ(b->engine().detail().caption, big5("[ Taibor ] 契約形式︰ 3x 6"));
    ASSERT_EQ(b->engine().detail().rows.size(), 2u);
    EXPECT_EQ(b->engine().detail().rows[0][2], "1.680");
    EXPECT_EQ(b->engine().detail().rows[0][4], "5.0");
    EXPECT_EQ(b->engine().detail().rows[1][2], "1.690");
    EXPECT_EQ(b->engine().detail().rows[1][4], "2.0");
    EXPECT_EQ(b->engine().detail().sumVol, "7.0");
    EXPECT_EQ(b->engine().detail().close, "1.680");
}

} // namespace
