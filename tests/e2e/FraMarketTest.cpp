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
#include "platform/Application.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QPointer>
#include <functional>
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
    // The board's price column (0 the first) hidden through its column menu,
    // as the dealer hides it; the column.
    static int hidePriceColumn(TfrmFraMarket &b, size_t k)
    {
        QAction *item = b.visibilityItems.at(k);
        const int col = item->data().toInt();
        EXPECT_TRUE(b.engine().IsColumnVisible(col));
        item->trigger();
        EXPECT_FALSE(b.engine().IsColumnVisible(col));
        return col;
    }
    // Logged out with Yes.
    void logOut()
    {
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(main->LoggedIn) << logText();
    }
    // 結束 with Yes, then the program started again and the same dealer
    // logged in.
    void endAndStartAgain()
    {
        boxes.answer(mrYes);
        main->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(ends.count, 1);
        ends.count = 0;
        log.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A new program: not ending.
        Application::setTerminateHandler([this] { ++ends.count; });
        main = std::make_unique<TfrmMain>(program.folders);
        main->LoginSendDelayMs = 0;
        main->Show();
        QCoreApplication::sendPostedEvents();
        log = std::make_unique<korztest::LogRecorder>();
        logIn("0001", "dealer1", "pass1111");
    }
    // The FRA board's columns as the profile korzgw keeps for dealer1 has them.
    std::string storedVisibility()
    {
        const std::string group = korztest::archiveFiles(storedProfile("dealer1"))["Group.ini"];
        const std::string key = "Market_Visibility=";
        const size_t at = group.find(key);
        return at == std::string::npos
                   ? std::string()
                   : group.substr(at + key.size(), group.find('\r', at) - at - key.size());
    }
    // The column's flag there ("T" shown, "F" hidden; "" none).
    std::string storedFlag(int col)
    {
        const std::string flags = storedVisibility();
        return size_t(2 * col) < flags.size() ? flags.substr(size_t(2 * col), 1) : std::string();
    }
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

// A column the dealer hid on the open board stays hidden over a logout (and
// a new start) and over 結束 and a new start: the board's settings go up with
// the profile before the board closes, so the next login's profile brings
// them back. Each way hides a column of its own, which korzgw's copy shows
// until that way's upload.
TEST_F(FraMarketAtGateway, AHiddenColumnStaysHiddenOverALogoutAndOverTheEnd)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] { return log->contains("FormID=0000UPLD"); })) << logText();
    const std::function<void()> ways[] = {[this] {
                                              logOut();
                                              if (!HasFatalFailure())
                                                  endAndStartAgain();
                                          },
                                          [this] { endAndStartAgain(); }};
    size_t way = 0;
    for (const auto &again : ways) {
        QPointer<TfrmFraMarket> b = openBoard();
        ASSERT_TRUE(b) << way << logText();
        const int col = hidePriceColumn(*b, way);
        ASSERT_NE(storedFlag(col), "F") << way << storedVisibility();
        again();
        if (HasFatalFailure())
            return;
        // korzgw's copy has the hidden column.
        EXPECT_EQ(storedFlag(col), "F") << way << storedVisibility();
        b = openBoard();
        ASSERT_TRUE(b) << way << logText();
        EXPECT_FALSE(b->engine().IsColumnVisible(col)) << way;
        EXPECT_FALSE(b->visibilityItems.at(way)->isChecked()) << way;
        // Shown again for the next way.
        b->visibilityItems.at(way)->trigger();
        ASSERT_TRUE(b->engine().IsColumnVisible(col));
        ++way;
    }
}

} // namespace
