// The four desks' market boards fit their grids again after every change of
// columns, view or panel, as on opening, in the main window's area of a
// 1024 x 768 screen: every row in view, no sideways scroll bar where the
// columns fit the area, the window inside the area.
#include "CutTexts.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/ColorButton.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// The main window's area on a 1024 x 768 screen, below the menu bar.
constexpr QSize kArea(1024, 728);

// A desk's board: how it is made, its section of Group.ini, the reply to
// its board query and the code of the file that reply names.
struct BoardKind {
    const char *desk;
    std::function<TDeskMarketForm *()> make;
    const char *section;
    const char *reply;
    const char *file;
};
const BoardKind kFraBoard{"FRA", [] { return new TfrmFraMarket(); }, "Fra_Market", "0515", "515"};
const BoardKind kIrsBoard{"IRS", [] { return new TfrmIrsMarket(); }, "Irs_Market", "0535", "515"};
const BoardKind kForBoard{"bond forward", [] { return new TfrmForMarket(); }, "For_Market", "0555",
                          "555"};
const BoardKind kOptBoard{"bond option", [] { return new TfrmOptMarket(); }, "Opt_Market", "0575",
                          "575"};

class MarketBoardFit : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        area.resize(kArea);
        area.show();
        Form::setMdiArea(&area);
    }
    void TearDown() override
    {
        if (board)
            board->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
    }
    void settle() { QCoreApplication::processEvents(); }
    // Opens the board with the favourites kept from an earlier session:
    // with favourites it opens in 自選.
    void open(const BoardKind &kind, const char *favourites)
    {
        WriteAppIni(env.ap->UserDir, "Group.ini", kind.section, "Market_Favorites", favourites);
        board = kind.make();
        ASSERT_EQ(board->engine().profile().section, kind.section);
        board->Show();
        settle();
    }
    // Answers the last board query with a file of these lines.
    void load(const BoardKind &kind, const std::string &lines)
    {
        const std::string formID = main.lastRecord().substr(4, 8);
        DeskDownloads::write(kind.file, lines);
        SendMessage(board->Handle(), WM_DISPATCHDATA, cmTCPData,
                    kind.reply + formID + "093001" + "0000" + kind.file);
        SendMessage(board->Handle(), WM_DISPATCHDATA, cmFileDone, "0000" + std::string(kind.file));
        settle();
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TDeskMarketForm> board;
};

// The board's columns as the area holds them: a sideways scroll bar only
// where they do not fit it and the board scrolls sideways (the others are
// cut), and none of them behind the upright bar.
std::string sidewaysMisfit(TDeskMarketForm &board, const QMdiArea &area)
{
    TRCGrid &g = *board.AllGrid;
    int columns = -g.GridLineWidth();
    for (int c = 0; c < g.ColCount(); ++c)
        if (g.ColWidths(c) > 0)
            columns += g.ColWidths(c) + g.GridLineWidth();
    const QMdiSubWindow *f = qobject_cast<QMdiSubWindow *>(board.frame());
    const QMargins m = f ? f->contentsMargins() : QMargins();
    const bool wider =
        columns + 2 * g.frameWidth() + m.left() + m.right() > area.viewport()->width();
    const bool sideways = wider && board.engine().profile().look.sidewaysBar;
    if (g.horizontalScrollBar()->isVisible() != sideways)
        return sideways ? "no sideways scroll bar\n" : "a sideways scroll bar\n";
    if (!wider && g.viewport()->width() < columns)
        return "a column behind the scroll bar\n";
    return "";
}

// What is wrong with the board's fit, one line each; empty when it fits.
std::string misfit(TDeskMarketForm &board, const QMdiArea &area)
{
    std::string wrong;
    TRCGrid &g = *board.AllGrid;
    const int last = g.RowCount() - 1;
    const TRect cell = g.CellRect(1, last);
    if (g.TopRow() != g.FixedRows() || cell.Bottom <= cell.Top ||
        cell.Top + g.RowHeights(last) > g.viewport()->height())
        wrong += "row " + std::to_string(last) + " hidden\n";
    else if (cell.Top + g.RowHeights(last) + g.GridLineWidth() < g.viewport()->height() &&
             g.height() > g.minimumSizeHint().height())
        wrong += "room under the last row\n";
    if (g.verticalScrollBar()->isVisible())
        wrong += "a vertical scroll bar\n";
    wrong += sidewaysMisfit(board, area);
    const QMdiSubWindow *f = qobject_cast<QMdiSubWindow *>(board.frame());
    // Lower than its panel and grid need, one of them is cut.
    if (board.height() < board.minimumSizeHint().height())
        wrong += "lower than its contents\n";
    if (f && !area.viewport()->rect().contains(f->geometry()))
        wrong += "the window outside the area\n";
    const std::string cut = cutTexts(board);
    if (!cut.empty())
        wrong += cut + "\n";
    return wrong;
}

TEST_F(MarketBoardFit, EveryChangeOfColumnsViewOrPanelFitsTheGridAgain)
{
    // The caption-bar button of a group, clicked where the dealer clicks it.
    const auto clickGroup = [this](int group) {
        TWidget *w = board->groupWidgets.at(size_t(group));
        ASSERT_NE(w, nullptr);
        QMdiSubWindow *sub = w->captionWindow();
        ASSERT_NE(sub, nullptr);
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, w->ButtonRect().center());
        settle();
    };
    const auto menuItem = [this](int item) {
        board->visibilityItems.at(size_t(item))->trigger();
        settle();
    };
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const std::string fraFile = "010103001.6500001.7000001.6000001.6000000001250\r\n"
                                "010306001.6500001.7000001.6000001.6000000001250\r\n"
                                "010609001.7000001.7000001.7000001.6800000000100\r\n"
                                "011224001.7000001.7000001.7000001.6800000000100\r\n"
                                "020103001.6500001.7000001.6000001.6000000001250\r\n"
                                "020306001.6500001.7000001.6000001.6000000001250\r\n"
                                "020609001.7000001.7000001.7000001.6800000000100\r\n";
    std::string irsFile;
    for (const char *tenor : {"01", "02", "03", "05", "07", "10"})
        irsFile += "01" + std::string(tenor) + "03001.6500001.7000001.6000001.6000000001250\r\n";
    const struct {
        const BoardKind &kind;
        std::string lines;
        // The favourites the dealer kept (opening in 自選), else empty.
        const char *favourites;
        std::vector<Step> steps;
    } cases[] = {
        {kFraBoard,
         fraFile,
         "Taibor_3x 6",
         {{"總覽 after 自選", [this] { board->btnAll->click(); }},
          {"最近 hidden", [&] { menuItem(0); }},
          {"前日收盤 hidden", [&] { menuItem(5); }},
          {"最近 shown", [&] { menuItem(0); }},
          {"自選 again", [this] { board->btnCustom->click(); }}}},
        {kIrsBoard,
         irsFile,
         "",
         {{"最近 hidden", [&] { menuItem(0); }},
          {"3億 hidden", [&] { clickGroup(0); }},
          {"3億 shown", [&] { clickGroup(0); }}}},
        {kForBoard,
         "A14010101001.6500001.7000001.6000001.6000000001250\r\n",
         "",
         {{"2週 hidden", [&] { clickGroup(1); }},
          {"2週 shown", [&] { clickGroup(1); }},
          {"3週 and 4週 hidden",
           [&] {
               clickGroup(2);
               clickGroup(3);
           }}}},
        {kOptBoard,
         "A1401010101C012.5000013.0000012.0000012.2500000001250\r\n"
         "A1401010102C012.5000013.0000012.0000012.2500000001250\r\n"
         "A1401010103P000.0000013.0000012.0000012.2500000000500\r\n",
         "",
         {{"Call hidden", [&] { clickGroup(0); }},
          {"Put hidden too", [&] { clickGroup(1); }},
          {"Call shown", [&] { clickGroup(0); }}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.desk);
        open(c.kind, c.favourites);
        // Each board query is answered with the desk's file.
        load(c.kind, c.lines);
        EXPECT_EQ(misfit(*board, area), "") << "opened";
        for (const Step &s : c.steps) {
            const size_t sent = main.records().size();
            s.act();
            if (main.records().size() > sent)
                load(c.kind, c.lines);
            EXPECT_EQ(misfit(*board, area), "") << s.what;
        }
        board->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A board of two rows, one of them a favourite, and the broadcast of a deal
// of a contract it does not show.
struct DealCase {
    const BoardKind &kind;
    std::string lines;
    const char *favourite;
    std::string deal;
    TScrollStyle bars;
};

std::vector<DealCase> dealCases()
{
    // A broadcast's header with the positions it does not read.
    const auto head = [](const char *code) {
        return code + std::string(8, '0') + "093000" + "0000" + "123456";
    };
    const std::string prices = "001.6600001.9000001.5000001.6400000000400";
    return {
        {kFraBoard,
         "010306001.6500001.7000001.6000001.6000000001250\r\n"
         "010609001.7000001.7000001.7000001.6800000000100\r\n",
         "Taibor_3x 6", head("0516") + "0912" + prices + "01", ssVertical},
        {kIrsBoard,
         "010503001.6500001.7000001.6000001.6000000001250\r\n"
         "010703001.6500001.7000001.6000001.6000000001250\r\n",
         "Taibor_05", head("0536") + "1003" + prices + "01", ssVertical},
        {kForBoard,
         "A14010101001.6500001.7000001.6000001.6000000001250\r\n"
         "A14010201001.6500001.7000001.6000001.6000000001250\r\n",
         "A140101", head("0556") + "A14010301" + prices, ssBoth},
        {kOptBoard,
         "A1401010101C012.5000013.0000012.0000012.2500000001250\r\n"
         "A1401010102C012.5000013.0000012.0000012.2500000001250\r\n",
         "A1401010101", head("0576") + "A1401010103P" + prices, ssBoth},
    };
}

TEST_F(MarketBoardFit, ADealOfAnotherContractKeepsTheFavouriteInViewWithoutASidewaysBar)
{
    env.opt.TradeBonds["A140101"] = TOptBond{"A140101", true, {"1.50", "1.75", "2.00"}};
    for (const DealCase &c : dealCases()) {
        SCOPED_TRACE(c.kind.desk);
        open(c.kind, c.favourite);
        load(c.kind, c.lines);
        TRCGrid &g = *board->AllGrid;
        ASSERT_EQ(g.RowCount(), 3) << "the favourite alone";
        EXPECT_EQ(g.ScrollBars(), c.bars);

        SendMessage(board->Handle(), WM_DISPATCHDATA, cmTCPData, c.deal);
        settle();
        ASSERT_EQ(g.RowCount(), 4) << "the deal's row below the favourite";
        const TRect fav = g.CellRect(1, 2);
        EXPECT_TRUE(g.TopRow() == g.FixedRows() && fav.Bottom > fav.Top &&
                    fav.Top + g.RowHeights(2) <= g.viewport()->height())
            << "the favourite row out of view";
        EXPECT_EQ(sidewaysMisfit(*board, area), "");
        EXPECT_TRUE(g.verticalScrollBar()->isVisible()) << "the deal's row out of reach";
        board->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A deal of a contract the board does not show adds its row, and the window
// keeps the size the dealer gave it, wider or narrower, higher or lower than
// the fitted one. Only when the rows then need the upright scroll bar does it
// widen, by what the bar takes from the columns; a bar already there, or
// room beside the columns for it, widens nothing. A maximised or minimised
// board is the area's: it keeps its size, and comes back at the dealer's.
TEST_F(MarketBoardFit, ADealOfAnotherContractKeepsTheSizeTheDealerGaveTheBoard)
{
    env.opt.TradeBonds["A140101"] = TOptBond{"A140101", true, {"1.50", "1.75", "2.00"}};
    const struct {
        const char *sized;
        QSize by;     // the dealer's change of the fitted size
        bool widened; // by the bar
        Qt::WindowState state = Qt::WindowNoState;
    } sizes[] = {
        {"as fitted", {0, 0}, true},
        {"wider by more than the bar", {60, 0}, false},
        // The room a sideways bar takes, not that of a row.
        {"narrower and a little higher", {-40, 20}, true},
        {"higher: the new row fits", {60, 80}, false},
        {"narrower and higher", {-40, 80}, false},
        {"lower: the bar already there", {0, -30}, false},
        {"maximised", {0, 0}, false, Qt::WindowMaximized},
        {"maximised from narrower and a little higher", {-40, 20}, false, Qt::WindowMaximized},
        {"minimised", {0, 0}, false, Qt::WindowMinimized},
        {"minimised from narrower and a little higher", {-40, 20}, false, Qt::WindowMinimized},
    };
    for (const DealCase &c : dealCases())
        for (const auto &z : sizes) {
            SCOPED_TRACE(std::string(c.kind.desk) + ", " + z.sized);
            open(c.kind, "");
            load(c.kind, c.lines);
            QWidget *f = board->frame();
            f->resize(f->size() + z.by);
            settle();
            // As the area lets him: a board as wide as the area grows no wider.
            const QSize dealers = f->size();
            const int most = area.viewport()->width();
            TRCGrid &g = *board->AllGrid;
            const int bar = g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g);

            if (z.state != Qt::WindowNoState) {
                f->setWindowState(z.state);
                settle();
            }
            const QSize shown = f->size();

            SendMessage(board->Handle(), WM_DISPATCHDATA, cmTCPData, c.deal);
            settle();
            ASSERT_EQ(g.RowCount(), 5) << "the deal's row below the board's two";
            if (z.state != Qt::WindowNoState) {
                EXPECT_EQ(f->size(), shown);
                f->setWindowState(Qt::WindowNoState);
                settle();
            }
            EXPECT_EQ(f->size(), QSize(std::min(dealers.width() + (z.widened ? bar : 0), most),
                                       dealers.height()));
            board->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// A day's file of twelve rows of the desk.
std::string twelveRows(const BoardKind &kind)
{
    const std::string prices = "001.6500001.7000001.6000001.6000000001250\r\n";
    const char *const contracts[] = {"0103", "0306", "0609", "0912", "1224", "0104"};
    const char *const tenors[] = {"01", "02", "03", "05", "07", "10"};
    std::string out;
    for (int i = 0; i < 12; ++i) {
        const std::string index = i < 6 ? "01" : "02";
        const std::string bond =
            "A1401" + std::string(1, char('1' + i / 9)) + std::string(1, char('1' + i % 9));
        if (&kind == &kFraBoard)
            out += index + contracts[i % 6] + prices;
        else if (&kind == &kIrsBoard)
            out += index + tenors[i % 6] + "03" + prices;
        else if (&kind == &kForBoard)
            out += bond + "01" + prices;
        else
            out += bond + "0101C012.5000013.0000012.0000012.2500000001250\r\n";
    }
    return out;
}

// A board the main window's area cannot hold: one wider than the area
// scrolls sideways where the board may (its bar under the last row, with no
// room between), and is cut where it may not; one higher than the area
// scrolls up and down, and at its end (Ctrl+End typed into the grid) its last
// row is whole above the bars, with less than a row of room under it.
TEST_F(MarketBoardFit, ABoardLargerThanTheAreaLeavesNoRoomUnderItsLastRow)
{
    const struct {
        const char *what;
        int narrower, lower; // than the board fitted in an area that holds it
    } areas[] = {
        {"wider by a pixel", 1, -20}, {"wider by a bar", 16, -20}, {"wider by 100", 100, -20},
        {"higher by 15", -20, 15},    {"higher by 100", -20, 100}, {"wider and higher", 100, 100},
    };
    for (const BoardKind *kind : {&kFraBoard, &kIrsBoard, &kForBoard, &kOptBoard}) {
        area.resize(2000, 1400);
        open(*kind, "");
        load(*kind, twelveRows(*kind));
        const QSize fitted = board->frame()->size();
        board->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto &a : areas) {
            SCOPED_TRACE(std::string(kind->desk) + ", " + a.what);
            area.resize(fitted - QSize(a.narrower, a.lower));
            settle();
            open(*kind, "");
            load(*kind, twelveRows(*kind));
            TRCGrid &g = *board->AllGrid;
            if (a.lower < 0) {
                EXPECT_EQ(misfit(*board, area), "");
            } else {
                ASSERT_TRUE(g.verticalScrollBar()->isVisible());
                g.setFocus();
                QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
                settle();
                const int last = g.RowCount() - 1;
                const TRect cell = g.CellRect(1, last);
                const int room = g.viewport()->height() - (cell.Top + g.RowHeights(last));
                EXPECT_TRUE(cell.Bottom > cell.Top && room >= 0) << "the last row cut";
                EXPECT_LT(room, g.RowHeights(last) + g.GridLineWidth());
                EXPECT_EQ(sidewaysMisfit(*board, area), "");
            }
            board->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
