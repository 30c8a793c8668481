// The FRA market board and automatic trade windows on the offscreen
// platform: the board in its grid with the favourite marker and hidden
// columns, the buttons during a wait, the board saved as CSV and handed to
// the spreadsheet program, and the automatic trade window's first query,
// counters and shot.
#include "CsvEncodingScope.h"
#include "CutTexts.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "FileSizeLimit.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/fra/TfrmFraAutoTrade.h"
#include "desks/fra/TfrmFraMarket.h"
#include "platform/Clock.h"
#include "platform/Spreadsheet.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Fixture for the market board and auto trade windows, shared by every test below; all of them use
// one MDI area, a fixed clock and a spreadsheet launcher that only records what it was given.
class FraMarketWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An index name with a comma and a quote, as the CSV must keep them.
        env.rates.Add("03", "CP\"90,A");
        // The area is shown and installed as the MDI area before any test creates a form, so each
        // form opens inside it.
        area.resize(900, 600);
        area.show();
        Form::setMdiArea(&area);
        // The launcher runs no program; it stores the path in opened and returns true, which lets
        // a test check which file was handed over and how many times.
        setSpreadsheetLauncher([this](const std::string &path, OpenerFailed) {
            opened.push_back(path);
            return true;
        });
    }
    // Closes only the windows that still exist; a QPointer is null when its form is already gone,
    // as after the auto trade window closes itself.
    void TearDown() override
    {
        for (QPointer<Form> f : {QPointer<Form>(board), QPointer<Form>(autoTrade)})
            if (f)
                f->Close();
        // Deleted forms are flushed before the MDI area is unset and the launcher cleared, so no
        // form outlives the area it was placed in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setSpreadsheetLauncher({});
    }
    // Delivers a host reply straight to the form's message handler, synchronously, so the
    // assertions right after a call see its effect.
    void deliver(Form *f, int code, const std::string &text)
    {
        SendMessage(f->Handle(), WM_DISPATCHDATA, code, text);
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    DeskDownloads files;
    // Every record the windows send carries this clock's time, which is why the first requests
    // read "093000".
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmFraMarket> board;
    QPointer<TfrmFraAutoTrade> autoTrade;
    // Paths handed to the spreadsheet launcher, in order; one entry per successful save.
    std::vector<std::string> opened;
};

TEST_F(FraMarketWindowTest, TheBoardShowsItsFileAndSavesItAsCsv)
{
    board = new TfrmFraMarket();
    ASSERT_TRUE(board->registered());
    board->Show();
    EXPECT_EQ(board->Tag(), 106);
    EXPECT_EQ(board->Caption(), QString::fromUtf8("遠期利率協定-成交行情 【顯示全部】"));
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0514");
    // The four buttons wait; the radio group does not.
    EXPECT_FALSE(board->btnAll->isEnabled());
    EXPECT_FALSE(board->btnSave->isEnabled());
    EXPECT_TRUE(board->RadioGroup1->isEnabled());

    // The form id is the eight characters after the four-character code, so "0514" plus id
    // occupies offsets 0 to 11.
    const std::string formID = main.lastRecord().substr(4, 8);
    // Two board lines: after "01" and the contract come four prices and a volume; the change is
    // derived as last minus previous close, 1.650 - 1.600 giving 5.00 bp and 1.700 - 1.680 giving
    // 2.00.
    DeskDownloads::write("515", "010306001.6500001.7000001.6000001.6000000001250\r\n"
                                "030609001.7000001.7000001.7000001.6800000000100\r\n");
    deliver(board, cmTCPData, "0515" + formID + "093001" + "0000" + "515");
    // The reply names file "515"; the grid fills only once the matching file-done notice arrives,
    // which also re-enables the buttons.
    deliver(board, cmFileDone, "0000515");
    EXPECT_TRUE(board->btnAll->isEnabled());
    // Four rows: a hidden row 0, the title row and one row per board line.
    ASSERT_EQ(board->AllGrid->RowCount(), 4);
    EXPECT_EQ(board->AllGrid->Cells(1, 3), "CP\"90,A");
    // The volume field 000001250 shows as 12.5, and 100 on the second line as 1.0.
    EXPECT_EQ(board->AllGrid->Cells(7, 2), "12.5");
    // The data cells' colours: the contract form on white, the prices on light
    // yellow, the titles on theirs.
    const struct {
        int col, row;
        TColor colour;
    } colours[] = {{2, 2, TColor(16777215)},
                   {3, 2, TColor(14548991)},
                   {8, 3, TColor(14548991)},
                   {2, 1, TColor(13553407)},
                   {3, 1, TColor(14548991)}};
    for (const auto &c : colours)
        EXPECT_EQ(board->AllGrid->ColorCell(c.col, c.row), c.colour) << c.col << "," << c.row;

    // A favourite: the contract form in bold, the marker drawn in column 0.
    board->AllGrid->SetCol(0);
    board->AllGrid->SetRow(3);
    // The double click on column 0 of row 3 marks that contract as a favourite; row 2 must stay
    // plain.
    board->AllGridDblClick();
    EXPECT_TRUE(board->AllGrid->FontCell(2, 3).HasStyle(fsBold));
    EXPECT_FALSE(board->AllGrid->FontCell(2, 2).HasStyle(fsBold));
    // A double click on a price asks for the contract's detail.
    main.clear();
    const TRect cell = board->AllGrid->CellRect(5, 2);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(board->AllGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(board->AllGrid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(main.records().empty());
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0517");
    // Offset 22 skips code, form id, time and the four-character status, leaving the contract
    // query.
    EXPECT_EQ(main.lastRecord().substr(22), "030601");
    // A reply with status "0002" instead of "0000" ends in exactly one message box.
    deliver(board, cmTCPData, "0518" + formID + "093001" + "0002");
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    // Reloading the whole board hides the detail panel again.
    board->btnAll->click();
    deliver(board, cmTCPData, "0515" + formID + "093001" + "0000" + "515");
    deliver(board, cmFileDone, "0000515");
    EXPECT_FALSE(board->pnlDetail->isVisibleTo(board));
    // "最近" hidden through its menu item.
    board->visibilityItems[0]->trigger();
    // A width of -1 is how the grid records a hidden column; column 3 is the first price column.
    EXPECT_EQ(board->AllGrid->ColWidths(3), -1);
    EXPECT_FALSE(board->visibilityItems[0]->isChecked());

    // The dialog is given a name without extension, and the save appends ".csv", as the launcher's
    // path shows.
    const std::string name = env.ap->GetExportsDir() + "board";
    ScriptedFileDialogs dialogs;
    dialogs.answer(QString::fromStdString(name));
    // The file is written in Big5 so the expected bytes can be compared with big5() text.
    korztest::CsvEncodingScope big5File("Big5");
    board->btnSaveClick();
    ASSERT_EQ(opened, std::vector<std::string>{name + ".csv"});
    QFile f(QString::fromStdString(name + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Row 0 (hidden), the titles without their line breaks, every column.
    const std::string expected =
        ",,,,,,,,\r\n" + big5("選,連結指標,契約形式,最近,變動(bp),最高,最低,累計成交,前日收盤") +
        "\r\n" + ",Taibor, 3x 6,1.650,5.00,1.700,1.600,12.5,1.600\r\n" +
        ",\"CP\"\"90,A\", 6x 9,1.700,2.00,1.700,1.700,1.0,1.680\r\n";
    EXPECT_EQ(f.readAll().toStdString(), expected);
    f.close();
    EXPECT_EQ(boxes.count(), 0);

    // Saved again over it on a full disk: told, the old file whole, and
    // nothing opened as if it were the new one.
    dialogs.answer(QString::fromStdString(name + ".csv"));
    // Answers the overwrite question; with the error report that makes the two boxes counted
    // below.
    boxes.answer(mrYes);
    {
        // Writes above 16 bytes fail inside this scope, far smaller than the file.
        korztest::FileSizeLimit disk(16);
        ASSERT_TRUE(disk.ok());
        board->btnSaveClick();
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(),
              QStringLiteral("Can't write to file:\r") + QString::fromStdString(name + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), expected);
    // Still one entry: the failed save hands nothing to the spreadsheet program.
    EXPECT_EQ(opened.size(), 1u);
}

// As wide as its board: the top panel's controls take a second row rather
// than widen it (a font as wide as this machine's), every one whole.
TEST_F(FraMarketWindowTest, TheBoardIsAsWideAsItsGrid)
{
    const QFont before = QApplication::font();
    QFont wide = before;
    // A font 1.3 times larger forces the top panel's controls to wrap.
    wide.setPointSizeF(before.pointSizeF() * 1.3);
    QApplication::setFont(wide);
    board = new TfrmFraMarket();
    board->Show();
    QCoreApplication::processEvents();
    const std::string formID = main.lastRecord().substr(4, 8);
    DeskDownloads::write("515", "010306001.6500001.7000001.6000001.6000000001250\r\n");
    deliver(board, cmTCPData, "0515" + formID + "093001" + "0000" + "515");
    deliver(board, cmFileDone, "0000515");
    QCoreApplication::processEvents();
    // Nine columns: the first three at their own widths, four at 60 and two at 66, plus nine grid
    // lines.
    const int grid = board->AllGrid->ColWidths(0) + board->AllGrid->ColWidths(1) +
                     board->AllGrid->ColWidths(2) + 4 * 60 + 2 * 66 +
                     9 * board->AllGrid->GridLineWidth();
    // The window may be no wider than the grid, its two frame edges and a vertical scroll bar.
    EXPECT_LE(board->width(), grid + 2 * board->AllGrid->frameWidth() +
                                  board->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // A lower btnChange shows the panel took a second row instead of widening.
    EXPECT_GT(board->btnChange->y(), board->btnAll->y());
    for (QWidget *w :
         {static_cast<QWidget *>(board->btnAll), static_cast<QWidget *>(board->btnSave),
          static_cast<QWidget *>(board->RadioGroup1), static_cast<QWidget *>(board->btnChange)})
        EXPECT_LE(w->geometry().right(), board->pnlTop->contentsRect().right())
            << w->objectName().toStdString();
    EXPECT_EQ(cutTexts(*board), "");
    // Restored here because the font is application-wide and later tests would inherit it.
    QApplication::setFont(before);
}

TEST_F(FraMarketWindowTest, TheDetailShowsEachContractsOwnDealsWithRoomForThem)
{
    board = new TfrmFraMarket();
    ASSERT_TRUE(board->registered());
    board->Show();
    const std::string formID = main.lastRecord().substr(4, 8);
    DeskDownloads::write("515", "010306001.6500001.7000001.6000001.6000000001250\r\n"
                                "010609001.7000001.7000001.7000001.6800000000100\r\n");
    deliver(board, cmTCPData, "0515" + formID + "093001" + "0000" + "515");
    deliver(board, cmFileDone, "0000515");
    // Two contracts with two deals each: the second must not keep the first's.
    const struct {
        const char *contract;
        std::string file;
        std::vector<std::string> times;
    } details[] = {
        {" 3x 6",
         "010306" + std::string("001.7000001.6000") + "        " + "001.6400001.6500" +
             "000002500" + "000000250" + "000000500" + "002" + "0931001.6600000000250" +
             "1002001.6700000000250",
         {"09:31", "10:02"}},
        {" 6x 9",
         "010609" + std::string("001.7200001.6200") + "        " + "001.6800001.6900" +
             "000001250" + "000000750" + "000001000" + "002" + "1115001.7100000000250" +
             "1340001.7300000000750",
         {"11:15", "13:40"}},
    };
    for (const auto &d : details) {
        SCOPED_TRACE(d.contract);
        // The query is sent straight through the engine, so no double click is needed to reach
        // each contract.
        board->engine().SendMarketQuery(MarketBoardEngine::Query::Detail, d.contract, "Taibor");
        DeskDownloads::write("518", d.file + "\r\n");
        deliver(board, cmTCPData, "0518" + formID + "093002" + "0000" + "518");
        deliver(board, cmFileDone, "0000518");
        QCoreApplication::processEvents();
        ASSERT_TRUE(board->pnlDetail->isVisibleTo(board));
        // A title row plus the two deals of this contract only; a leftover deal from the first
        // contract would make it four.
        ASSERT_EQ(board->DetailGrid->RowCount(), 3);
        // Deal times arrive as four digits, "0931" shown as "09:31".
        EXPECT_EQ(board->DetailGrid->Cells(1, 1), d.times[0]);
        EXPECT_EQ(board->DetailGrid->Cells(1, 2), d.times[1]);
        // A deal grid under 100 pixels high gets its room back.
        EXPECT_GE(board->DetailGrid->height(), 100);
    }
}

TEST_F(FraMarketWindowTest, TheIndexOrderButtonsStandWholeInTheTopPanel)
{
    board = new TfrmFraMarket();
    board->Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(board->RadioGroup1->isVisible());
    const QRect panel = board->pnlTop->rect();
    for (QRadioButton *r : board->radioItems) {
        SCOPED_TRACE(r->text().toStdString());
        // Each button's rectangle is mapped into the panel's coordinates so containment can be
        // checked against the panel rect.
        const QRect inPanel(r->mapTo(board->pnlTop, QPoint(0, 0)), r->size());
        EXPECT_TRUE(panel.contains(inPanel));
        // A button squeezed below its size hint would clip its text.
        EXPECT_GE(r->height(), r->sizeHint().height());
    }
    EXPECT_GE(board->RadioGroup1->height(), board->RadioGroup1->sizeHint().height());
}

TEST_F(FraMarketWindowTest, TheAutoTradeWindowAsksAndCounts)
{
    autoTrade = new TfrmFraAutoTrade();
    ASSERT_TRUE(autoTrade->registered());
    autoTrade->Show();
    EXPECT_EQ(autoTrade->Tag(), 505);
    // The interval's edit shows a typed interval whole.
    for (const char *interval : {"0.2", "10.25"}) {
        autoTrade->Edit1->setText(QString::fromLatin1(interval));
        EXPECT_EQ(cutTexts(*autoTrade), "") << interval;
    }
    autoTrade->Edit1->setText(QStringLiteral("0.2"));
    EXPECT_EQ(autoTrade->Caption(), QString::fromUtf8("FRA 自動交易測試"));
    ASSERT_EQ(main.records().size(), 1u);
    const std::string formID = main.lastRecord().substr(4, 8);
    // The first query goes out as soon as the window opens, stamped with the fixed clock's 093000.
    EXPECT_EQ(main.lastRecord(), "0511" + formID + "093000" + "0000" + "??????");

    DeskDownloads::write("512", "010306" + std::string("000040002001.6500005") +
                                    std::string(20, ' ') + "\r\n");
    deliver(autoTrade, cmTCPData, "0512" + formID + "093001" + "0000" + "512");
    deliver(autoTrade, cmFileDone, "0000512");
    EXPECT_EQ(autoTrade->Memo1->toPlainText(), QString::fromUtf8("報價筆數=1"));

    autoTrade->Edit1->setText(QStringLiteral("0"));
    // An interval of 0 is refused: the run does not start and an error box appears.
    autoTrade->Button1->click();
    EXPECT_EQ(autoTrade->Button1->text(), QString::fromUtf8("啟動"));
    EXPECT_EQ(boxes.shown().back().request.kind, MsgKind::Error);

    // Confirms the question Button3 asks before it sends the 1201.
    boxes.answer(mrYes);
    autoTrade->Button3->click();
    EXPECT_EQ(main.lastRecord().substr(0, 4), "1201");
    // lblT01 counts records sent, lblT20 replies received, each going from 0 to 1 here.
    EXPECT_EQ(autoTrade->lblT01->text(), QStringLiteral("1"));
    deliver(autoTrade, cmTCPData, "1220" + formID + "093002" + "0000");
    EXPECT_EQ(autoTrade->lblT20->text(), QStringLiteral("1"));

    autoTrade->Edit1->setText(QStringLiteral("0.5"));
    boxes.answer(mrYes);
    autoTrade->Button1->click();
    EXPECT_EQ(autoTrade->Button1->text(), QString::fromUtf8("停止"));
    // Starting a run resets the sent counter to 0.
    EXPECT_EQ(autoTrade->lblT01->text(), QStringLiteral("0"));
    // Closing ends the run.
    autoTrade->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window deletes itself on close, so the fixture's pointer is null and TearDown skips it.
    EXPECT_FALSE(autoTrade);
}

} // namespace
