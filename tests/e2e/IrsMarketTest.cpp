// The IRS market board against korzgw: opened from its menu item, the day's
// board from korzgw's market file (the sample market's IRS deal of the day on
// it), a 5億 deal between two other dealers shown by its broadcast, and the
// detail of that tenor and quote set.
#include "MainWindowLogin.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QPointer>
#include <gtest/gtest.h>

using namespace korz;

namespace irsmarkete2e
{

using korztest::waitFor;

class IrsMarketAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmIrsMarket *openBoard()
    {
        registerIrsWindows();
        QAction *item = main->Menu().item("mnuIRSMarket");
        if (!item || !waitFor([item] { return item->isEnabled(); }))
            return nullptr;
        item->trigger();
        TfrmIrsMarket *board = nullptr;
        waitFor([&] {
            for (Form *f : Form::mdiChildren())
                if ((board = qobject_cast<TfrmIrsMarket *>(f)))
                    return true;
            return false;
        });
        return board;
    }
    static int rowOf(const QPointer<TfrmIrsMarket> &b, const std::string &name,
                     const std::string &tenor)
    {
        if (!b)
            return -1;
        const auto &rows = b->engine().rows();
        for (size_t r = 2; r < rows.size(); ++r)
            if (rows[r][1] == name && rows[r][2] == tenor)
                return int(r);
        return -1;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
};

TEST_F(IrsMarketAtGateway, ADealShowsOnTheBoardAndInItsDetail)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmIrsMarket> b = openBoard();
    ASSERT_TRUE(b) << logText();
    EXPECT_EQ(b->Tag(), 206);
    // The sample market: Taibor 5 years, 3億 closed at 1.96 the day before
    // and dealt once today at 1.97; 5億 only closed, at 1.98.
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(b, "Taibor", "05")) > 0; })) << logText();
    {
        const auto &cells = b->engine().rows()[size_t(row)];
        EXPECT_EQ(cells[3], "1.970");
        EXPECT_EQ(cells[7], "3.0");
        EXPECT_EQ(cells[8], "1.960");
        EXPECT_EQ(cells[9], "-");
        EXPECT_EQ(cells[14], "1.980");
    }
    EXPECT_TRUE(b->btn5->isEnabled());

    // Two other dealers deal one 5億 unit of Taibor 5 years at 1.99.
    const std::string posted = command("irs-quote 0003 01 05 05 S 1 001.9900 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    const std::string traded = command("irs-trade " + posted.substr(3, 5) + " 1 0002");
    ASSERT_EQ(traded.compare(0, 2, "OK"), 0) << traded;
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(b, "Taibor", "05");
        return row > 0 && b->engine().rows()[size_t(row)][9] == "1.990";
    })) << logText();
    {
        const auto &cells = b->engine().rows()[size_t(row)];
        EXPECT_EQ(cells[10], "1.00");
        EXPECT_EQ(cells[13], "5.0");
        // The 3億 set is as it was.
        EXPECT_EQ(cells[3], "1.970");
    }

    // The 5億 detail of the row: the day's deal.
    b->AllGrid->SetRow(row);
    b->btn5->click();
    ASSERT_TRUE(waitFor([&] { return b->engine().detailShown() && b->btn5->isEnabled(); }))
        << logText() << shownText();
    // The caption takes the file's tenor and set as they are written.
    EXPECT_EQ(b->engine().detail().caption, big5("[ Taibor ] 05年  05億"));
    ASSERT_EQ(b->engine().detail().rows.size(), 1u);
    EXPECT_EQ(b->engine().detail().rows[0][2], "1.990");
    EXPECT_EQ(b->engine().detail().rows[0][4], "5.0");
    EXPECT_EQ(b->engine().detail().sumVol, "5.0");
    EXPECT_EQ(b->engine().detail().close, "1.980");
}

} // namespace irsmarkete2e
