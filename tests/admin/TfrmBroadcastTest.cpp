/*
 * Checks the market announcement window against bulletin files that the test writes into the
 * system data directory. The tests cover how lines group into rows, the text shown for the chosen
 * row, the reload on an announcement message, the window's size in the MDI area, and whether the
 * chosen row's text stays dark. bulletinLine builds one fixed-width Big5 line, write() replaces
 * the whole file, and cell() reads a grid cell back as Unicode.
 */
#include "admin/TfrmBroadcast.h"
#include "../desks/DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Fields in order: serial, line number, category code, product code, a fixed date, eight spaces,
// the mark U001, and the Big5 text padded with spaces or cut to 60 bytes, so every line has the
// same width.
std::string bulletinLine(const char *serial, const char *no, const char *category,
                         const char *product, const char *utf8Text)
{
    std::string text = big5(utf8Text);
    text.resize(60, ' ');
    return std::string(serial) + no + category + product + "20260302" + "        " + "U001" + text;
}

class TfrmBroadcastTest : public ::testing::Test
{
  protected:
    // The data directory must exist before write() can open Bulletin.dat in it.
    TfrmBroadcastTest() { QDir().mkpath(QString::fromStdString(env.ap->GetSystemDataDir())); }
    void write(const std::vector<std::string> &lines) const
    {
        // Truncated on each call; binary mode keeps the bytes as given, and every line ends in
        // CRLF.
        std::ofstream f(env.ap->GetSystemDataDir() + "Bulletin.dat",
                        std::ios::binary | std::ios::trunc);
        for (const std::string &l : lines)
            f << l << "\r\n";
    }
    QString cell(int col, int row) const
    {
        return fromBig5(window->RoseColoredGrid1->Cells(col, row));
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    QPointer<TfrmBroadcast> window;
};

} // namespace

TEST_F(TfrmBroadcastTest, RowsTheChosenTextAndAReload)
{
    // Serial 0002 has two lines given out of order, and 0005 has one. Rows come one per serial
    // with the higher serial first, so 0005 is row 1 and 0002 is row 2.
    write({bulletinLine("0002", "02", "06", "IRS", "第二行"),
           bulletinLine("0005", "01", "99", "OPT", "緊急公告主旨"),
           bulletinLine("0002", "01", " 1", "FRA", "遠期利率開始交易")});
    window = new TfrmBroadcast;
    TfrmBroadcast &w = *window;
    ASSERT_TRUE(w.registered());
    EXPECT_EQ(w.Tag(), 99);
    EXPECT_EQ(w.Caption(), QString::fromUtf8("市場公告"));
    w.show(); // shown: loaded
    TRoseColoredGrid &g = *w.RoseColoredGrid1;
    // One title row plus one row per serial.
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(cell(0, 0), QString::fromUtf8("日期"));
    EXPECT_EQ(cell(5, 0), QString::fromUtf8("主旨"));
    const struct {
        int row;
        const char *date, *serial, *category, *product, *mark, *subject;
    } rows[] = {
        {1, "20260302", "0005", "緊急公告", "債券選擇權", "U001", "緊急公告主旨"},
        {2, "20260302", "0002", "其他", "利率交換", "U001", "遠期利率開始交易"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(cell(0, r.row), QString::fromUtf8(r.date));
        EXPECT_EQ(cell(1, r.row), QString::fromUtf8(r.serial));
        EXPECT_EQ(cell(2, r.row), QString::fromUtf8(r.category));
        EXPECT_EQ(cell(3, r.row), QString::fromUtf8(r.product));
        EXPECT_EQ(cell(4, r.row), QString::fromUtf8(r.mark));
        EXPECT_EQ(cell(5, r.row).trimmed(), QString::fromUtf8(r.subject));
    }
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("市場公告資料查詢成功"));
    // Row 1 is chosen on load, so the memo shows its text.
    EXPECT_EQ(w.Memo1->toPlainText().trimmed(), QString::fromUtf8("緊急公告主旨"));
    EXPECT_TRUE(w.Memo1->isReadOnly());

    // The second row chosen by the keys: its two lines in line order.
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
    const QStringList lines = w.Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines, each ended
    EXPECT_EQ(lines[0].trimmed(), QString::fromUtf8("遠期利率開始交易"));
    EXPECT_EQ(lines[1].trimmed(), QString::fromUtf8("第二行"));

    // A newer announcement arrives: serial 2 stays chosen, on row 3.
    write({bulletinLine("0002", "01", " 1", "FRA", "遠期利率開始交易"),
           bulletinLine("0006", "01", "07", "FRA", "新公告"),
           bulletinLine("0005", "01", "99", "OPT", "緊急公告主旨")});
    // cmAnnouncement reloads the file. Serial 0006 is higher and takes row 1, pushing 0002 to row
    // 3, and the choice follows serial 0002 there. Category 07 is shown as the raw code.
    SendMessage(w.Handle(), WM_DISPATCHDATA, cmAnnouncement, 0);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(cell(1, 1), "0006");
    EXPECT_EQ(cell(2, 1), "07");
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(cell(3, 3), QString::fromUtf8("遠期利率")); // the last line is line 01 now
    EXPECT_EQ(w.Memo1->toPlainText().trimmed(), QString::fromUtf8("遠期利率開始交易"));
    EXPECT_EQ(boxes.count(), 0);

    // Closing empties the list and frees the window.
    w.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(TfrmBroadcastTest, WithoutTheFileTheRowsStay)
{
    window = new TfrmBroadcast;
    TfrmBroadcast &w = *window;
    w.show();
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("公告檔不存在 !"));
    // With no file the status says so, and the grid keeps its title row and one blank row.
    EXPECT_EQ(w.RoseColoredGrid1->RowCount(), 2); // one empty row under the titles
    EXPECT_EQ(cell(1, 1), "");

    write({bulletinLine("0001", "01", "01", "FRA", "a")});
    // The query button's handler reloads from the file that now exists.
    w.btnQueryClick();
    EXPECT_EQ(cell(1, 1), "0001");
    QFile::remove(QString::fromStdString(env.ap->GetSystemDataDir() + "Bulletin.dat"));
    // A reload that finds no file leaves the rows from the last load in place.
    SendMessage(w.Handle(), WM_DISPATCHDATA, cmAnnouncement, 0);
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("公告檔不存在 !"));
    EXPECT_EQ(cell(1, 1), "0001");
    EXPECT_EQ(boxes.count(), 0);
    w.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opened in the main window's child area the window keeps its own size, not
// the smaller one its list would ask for.
TEST_F(TfrmBroadcastTest, OpensAtItsOwnSizeInTheChildArea)
{
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    Form::setMdiArea(&area);
    window = new TfrmBroadcast;
    window->Show();
    EXPECT_EQ(window->frame()->size(), QSize(555, 480));
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form::setMdiArea(nullptr);
}

// The chosen row is yellow, and its texts stand dark on it.
TEST_F(TfrmBroadcastTest, TheChosenRowsTextIsReadable)
{
    // Two rows, so the second can be chosen and compared with the unchosen first.
    write({bulletinLine("0001", "01", "01", "FRA", "WWWWWWWW"),
           bulletinLine("0002", "01", "01", "FRA", "WWWWWWWW")});
    window = new TfrmBroadcast;
    window->show();
    QApplication::setActiveWindow(window);
    TRoseColoredGrid &g = *window->RoseColoredGrid1;
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    ASSERT_EQ(g.Row(), 2);
    const QImage img = g.viewport()->grab().toImage();
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        const TRect r = g.CellRect(1, row);
        int dark = 0;
        // Counts pixels with a gray below 100 inside the serial cell, two pixels in from each
        // edge; more than 20 means dark text was drawn on both the plain row and the chosen row.
        for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 20);
    }
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
