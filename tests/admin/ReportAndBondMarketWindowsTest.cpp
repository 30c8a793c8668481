// The report window and the bond market display on the offscreen platform:
// opened as the main window opens them, fed through WM_DISPATCHDATA, the
// grid's rows and states, the buttons typed and clicked, the bond market's
// visibility menu, favourites and its CSV file.
#include "AdminQuerySupport.h"
#include "CsvEncodingScope.h"
#include "LogRecorder.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "admin/TfrmBondMarket.h"
#include "admin/TfrmReports.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/Spreadsheet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// The window reacts inside this call, so each test can check the result right after it.
void deliverTo(Form &w, int code, const std::string &text)
{
    SendMessage(w.Handle(), WM_DISPATCHDATA, code, text);
}

// Builds one line of the report list file 099: the code, the Big5 title padded to 30 and the file
// name padded to 15. For "101" this gives 3 + 30 + 15 = 48 characters.
std::string reportListLine(const std::string &code, const char *title, const std::string &name)
{
    std::string t = big5(title);
    t.resize(30, ' ');
    std::string n = name;
    n.resize(15, ' ');
    return code + t + n;
}

class ReportAndBondMarketWindowsTest : public ::testing::Test
{
  protected:
    // Each test gets its own user folder and MDI area. The launchers only record the path they are
    // given and return starts, so no program runs; setting starts to false makes them fail.
    void SetUp() override
    {
        env.ap->UserDir = env.dir.path().toStdString() + "/Users/dealer1/";
        QDir().mkpath(QString::fromStdString(env.ap->UserDir));
        area.resize(1000, 700);
        area.show();
        Form::setMdiArea(&area);
        setSpreadsheetLauncher([this](const std::string &path, OpenerFailed) {
            opened.push_back(path);
            return starts;
        });
        setFolderLauncher([this](const std::string &folder, OpenerFailed) {
            opened.push_back(folder);
            return starts;
        });
    }
    void TearDown() override
    {
        // Deferred deletions run while the area is still set. The launchers then return to their
        // defaults, so no later test calls lambdas that hold this fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setSpreadsheetLauncher({});
        setFolderLauncher({});
    }

    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    ScriptedMessageBoxes boxes;
    // A Wednesday.
    ScopedClock clock{QDateTime(QDate(2024, 5, 8), QTime(9, 30, 0))};
    QMdiArea area;
    // Paths handed to either launcher, in call order.
    std::vector<std::string> opened;
    // What both launchers report; false makes them fail as if the program could not start.
    bool starts = true;
};

TEST_F(ReportAndBondMarketWindowsTest, ReportsOfTheDayListedDownloadedAndMade)
{
    QPointer<TfrmReports> window = new TfrmReports;
    TfrmReports &w = *window;
    w.Show();
    EXPECT_EQ(w.Tag(), 98);
    EXPECT_EQ(w.Caption(), QString::fromUtf8("報表查詢"));
    EXPECT_EQ(w.cboWeek->currentText(), QString::fromUtf8("星期三"));
    ASSERT_EQ(main.records.size(), 1u);
    // Showing the window sends the 0591 query at once, ending in weekday 3 from the Wednesday
    // clock. The query button waits for the reply.
    EXPECT_EQ(main.records[0], "0591" + w.deskFrame().FormID() + "093000" + "0000" + "3");
    EXPECT_FALSE(w.btnQuery->isEnabled());
    EXPECT_EQ(w.panInfo->text(), QString::fromUtf8("今日報表查詢中...."));
    EXPECT_EQ(w.minimumWidth(), w.maximumWidth());

    // A 0592 reply with 0000 leads to list file 099, which is written into the weekday's folder
    // before cmFileDone names it.
    deliverTo(w, cmTCPData, "0592" + w.deskFrame().FormID() + "093001" + "0000");
    const std::string folder = env.ap->GetReportsDir() + "3/";
    QueryEnvironment::write(folder + "099",
                            reportListLine("101", "交易彙總表", "KORZ101.txt") + "\r\n" +
                                reportListLine("103", "成交明細表", "KORZ103.txt") + "\r\n");
    deliverTo(w, cmFileDone, "0000099");
    // Rows 1 and 2 hold reports 101 and 103 below the title row. Column 3 is the status, 未完成 in
    // bold red until that report's data file has arrived.
    ASSERT_EQ(w.grdList->RowCount(), 3);
    EXPECT_EQ(fromBig5(w.grdList->Cells(1, 1)), QString::fromUtf8("交易彙總表"));
    EXPECT_EQ(fromBig5(w.grdList->Cells(3, 1)), QString::fromUtf8("未完成"));
    EXPECT_EQ(w.grdList->FontCell(3, 1).Color(), clRed);
    EXPECT_TRUE(w.grdList->FontCell(3, 1).HasStyle(fsBold));
    // Each cmFileDone names a report code. The open button stays disabled after 101 and becomes
    // enabled only once 103, the last listed report, is done too.
    QueryEnvironment::write(folder + "KORZ101.data", "x");
    deliverTo(w, cmFileDone, "0000101");
    EXPECT_FALSE(w.btnOpen->isEnabled());
    QueryEnvironment::write(folder + "KORZ103.data", "x");
    deliverTo(w, cmFileDone, "0000103");
    EXPECT_EQ(fromBig5(w.grdList->Cells(3, 2)), QString::fromUtf8("完成"));
    EXPECT_EQ(w.grdList->FontCell(3, 2).Color(), clBlue);
    EXPECT_FALSE(w.grdList->FontCell(3, 2).HasStyle(fsBold));
    EXPECT_TRUE(w.btnOpen->isEnabled());
    // The width stays fixed to the columns.
    EXPECT_EQ(w.minimumWidth(), w.maximumWidth());
    EXPECT_EQ(w.width(), w.minimumWidth());

    // "製作" by a double click on a listed row starts the generator workbook.
    const std::string generator = env.ap->GetExeDir() + "KORZGen.xls";
    QueryEnvironment::write(generator, "xls");
    // Row 2 holds report 103, and the double click aims at the centre of its cell in column 1.
    w.grdList->SetRow(2);
    const TRect cell = w.grdList->CellRect(1, 2);
    QTest::mouseDClick(w.grdList->viewport(), Qt::LeftButton, {},
                       QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    // Only the generator workbook is opened, not the report itself.
    EXPECT_EQ(opened, std::vector<std::string>{generator});
    // "開啟" on the dated workbook.
    QueryEnvironment::write(folder + "KORZ20240508.xls", "xls");
    QTest::mouseClick(w.btnExcel, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], folder + "KORZ20240508.xls");

    // Choosing Tuesday downloads Tuesday's reports.
    w.cboWeek->setFocus();
    // Up moves from Wednesday to Tuesday. This queries weekday 2 and disables the combo until the
    // reply, and the list shrinks to two rows.
    QTest::keyClick(w.cboWeek, Qt::Key_Up);
    EXPECT_EQ(w.engine().weekday(), 2);
    EXPECT_EQ(main.records.back().substr(22), "2");
    EXPECT_FALSE(w.cboWeek->isEnabled());
    EXPECT_EQ(w.grdList->RowCount(), 2);
    EXPECT_EQ(boxes.count(), 0);

    const WindowHandle handle = w.Handle();
    w.Close();
    // Closing notifies the main window with this window's handle.
    EXPECT_EQ(main.notices.back(), "310:98," + std::to_string(handle));
}

// "開啟" whose spreadsheet program or folder opener cannot be started says
// so in a box naming what it could not open, and in the message log.
TEST_F(ReportAndBondMarketWindowsTest, AnOpenerThatCannotStartIsToldAndLogged)
{
    // In both cases the launcher fails. With the workbook present, 開啟 opens it; without it, the
    // window asks, Yes is answered, and the folder is opened.
    const std::string folder = env.ap->GetReportsDir() + "3/";
    const std::string workbook = folder + "KORZ20240508.xls";
    const struct {
        const char *name;
        bool workbook; // else the folder is offered
        std::string opened, box;
    } cases[] = {
        {"the workbook", true, workbook, "以Excel開啟檔案[" + workbook + "]失敗(ErrorCode=31)."},
        {"the folder", false, folder, "無法開啟資料夾[" + folder + "]：無法執行 xdg-open"},
    };
    starts = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TfrmReports> window = new TfrmReports;
        window->Show();
        deliverTo(*window, cmTCPData, "0592" + window->deskFrame().FormID() + "093001" + "0001");
        QFile::remove(QString::fromStdString(workbook));
        if (c.workbook)
            QueryEnvironment::write(workbook, "xls");
        opened.clear();
        boxes.clear();
        // A fresh recorder per case, so the single error it counts belongs to this case.
        LogRecorder log;
        boxes.answer(mrYes);
        QTest::mouseClick(window->btnExcel, Qt::LeftButton);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.lastText().toStdString(), c.box);
        // The box's text is also written to the log, in Big5.
        EXPECT_TRUE(log.contains(big5(c.box.c_str())));
        EXPECT_EQ(log.count(1), 1);
        window->Close();
    }
}

// An opener that starts but ends without opening anything (xdg-open exits 3
// when nothing can open the file): "開啟"'s workbook and folder and the bond
// market's "存檔列印" each show their box once the real opener has ended.
TEST_F(ReportAndBondMarketWindowsTest, AnOpenerThatEndsWithoutOpeningIsTold)
{
    // A script named xdg-open that exits 3 is put first on PATH, so it is the one run once the
    // launchers are reset to their defaults.
    QTemporaryDir bin;
    {
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    setSpreadsheetLauncher({});
    setFolderLauncher({});
    // The box comes only after the started process ends, so events are processed in 20 ms slices
    // for up to 10 s. Any count but one yields "no one box" and fails the comparison.
    const auto boxAfterTheOpener = [this] {
        QElapsedTimer waited;
        waited.start();
        while (boxes.count() == 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return boxes.count() == 1 ? boxes.lastText().toStdString() : std::string("no one box");
    };

    const std::string folder = env.ap->GetReportsDir() + "3/";
    const std::string workbook = folder + "KORZ20240508.xls";
    for (bool withWorkbook : {true, false}) {
        QPointer<TfrmReports> window = new TfrmReports;
        window->Show();
        deliverTo(*window, cmTCPData, "0592" + window->deskFrame().FormID() + "093001" + "0001");
        QFile::remove(QString::fromStdString(workbook));
        if (withWorkbook)
            QueryEnvironment::write(workbook, "xls");
        boxes.clear();
        if (!withWorkbook)
            boxes.answer(mrYes); // open the folder
        QTest::mouseClick(window->btnExcel, Qt::LeftButton);
        // Without the workbook the window first asks whether to open the folder. That question is
        // cleared, so only the opener's box is counted.
        const int asked = withWorkbook ? 0 : 1;
        ASSERT_EQ(boxes.count(), asked);
        boxes.clear();
        // The workbook's box has the same text as when the program cannot start; the folder's box
        // gives exit code 3.
        EXPECT_EQ(boxAfterTheOpener(), withWorkbook
                                           ? "以Excel開啟檔案[" + workbook + "]失敗(ErrorCode=31)."
                                           : "無法開啟資料夾[" + folder + "]：xdg-open 結束碼 3");
        window->Close();
    }

    QPointer<TfrmBondMarket> board = new TfrmBondMarket;
    board->Show();
    // btnSaveClick takes the name from the scripted dialog and adds .csv. After the file is
    // written it runs the opener and reports its failure.
    const std::string name = fileDialogFolder() + "bonds";
    ScriptedFileDialogs dialogs;
    dialogs.answer(QString::fromStdString(name));
    boxes.clear();
    board->btnSaveClick();
    EXPECT_EQ(boxAfterTheOpener(), "Excel開啟檔案[" + name + ".csv]失敗，請檢查Excel執行環境！");
    board->Close();
    // PATH is restored so later tests find the usual programs.
    qputenv("PATH", path);
}

TEST_F(ReportAndBondMarketWindowsTest, BondMarketShowsItsGridMenuAndCsv)
{
    // Six flags, one per grid column; the fourth, F, hides column 3. The menu covers only columns
    // 2 to 5, so item i is column i + 2, and item 1, 最高, is unchecked.
    WriteAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Visibility", "T,T,T,F,T,T");
    QPointer<TfrmBondMarket> window = new TfrmBondMarket;
    TfrmBondMarket &w = *window;
    w.Show();
    EXPECT_EQ(w.Tag(), 82);
    EXPECT_EQ(w.Caption(),
              QString::fromUtf8("債券現貨交易行情揭示（成交單位︰億元） 【顯示全部】"));
    EXPECT_FALSE(w.RadioGroup1->isVisibleTo(&w));
    EXPECT_FALSE(w.RxLabel2->isVisibleTo(&w));
    EXPECT_TRUE(w.detailButtons.empty());
    ASSERT_EQ(w.visibilityItems.size(), 4u);
    const char *const items[] = {"最近", "最高", "最低", "累計成交"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.visibilityItems[size_t(i)]->text(), QString::fromUtf8(items[i]));
    EXPECT_FALSE(w.visibilityItems[1]->isChecked());
    // Width -1 marks a hidden column, and row 0 is hidden the same way.
    EXPECT_EQ(w.AllGrid->ColWidths(3), -1);
    EXPECT_EQ(w.AllGrid->RowHeights(0), -1);
    const std::vector<int> widths{20, 86, 80, -1, 80, 80};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(w.AllGrid->ColWidths(c), widths[size_t(c)]) << c;

    // The form ID is the eight characters after the four-character function of the first request.
    const std::string formID = main.records.at(0).substr(4, 8);
    env.writeDownload("586", "A14010101.5123001.4900001.50000000050000\r\n"
                             "A14010201.2000001.1000000.00000000000000\r\n");
    // 0587 names file 586, written beforehand. Each line is one bond, and the bonds fill rows 2
    // and 3 after hidden row 0 and title row 1.
    deliverTo(w, cmTCPData, "0587" + formID + "093001" + "0000" + "586");
    deliverTo(w, cmFileDone, "0000586");
    ASSERT_EQ(w.AllGrid->RowCount(), 4);
    EXPECT_EQ(w.AllGrid->Cells(1, 2), "A140101");
    EXPECT_EQ(w.AllGrid->Cells(5, 2), "5.0");
    // A140102's zero in that column is shown as "-".
    EXPECT_EQ(w.AllGrid->Cells(2, 3), "-");
    // A 0588 record updates one bond's row in place, here A140102's column 2, to 1.210.
    deliverTo(w, cmTCPData,
              "0588" + std::string("00000000") + "093002" + "0000" +
                  "A14010201.5234001.1000001.21000000100000");
    EXPECT_EQ(w.AllGrid->Cells(2, 3), "1.210");

    // A favourite by a double click on its bond: bold.
    const TRect cell = w.AllGrid->CellRect(1, 3);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    // The first click selects the cell, and the double click marks its bond as a favourite.
    QTest::mouseClick(w.AllGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.AllGrid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(w.AllGrid->FontCell(1, 3).HasStyle(fsBold));

    // The CSV: every cell, the hidden row and column included.
    const std::string name = fileDialogFolder() + "bonds";
    ScriptedFileDialogs dialogs;
    // Two answers are given because the second save also asks for a name.
    dialogs.answer(QString::fromStdString(name)).answer(QString::fromStdString(name));
    // The CSV is written in Big5, so the title row is compared as Big5 bytes.
    CsvEncodingScope big5File("Big5");
    w.btnSaveClick();
    ASSERT_EQ(opened, std::vector<std::string>{name + ".csv"});
    QFile f(QString::fromStdString(name + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              ",,,,,\r\n" + big5("選,債券代號,最近利率(%),最高利率(%),最低利率(%),累計成交(億)") +
                  "\r\n,A140101,1.5000,1.5123,1.4900,5.0\r\n,A140102,1.210,1.523,1.100,10.0\r\n");
    f.close();
    // An existing file: the question names it; No keeps it.
    boxes.answer(mrNo);
    w.btnSaveClick();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("是否覆蓋該檔【") +
                                    QString::fromStdString(name + ".csv") +
                                    QString::fromUtf8("】？"));
    // No keeps the file, so nothing is opened a second time.
    EXPECT_EQ(opened.size(), 1u);

    const WindowHandle handle = w.Handle();
    w.Close();
    EXPECT_EQ(main.notices.back(), "310:82," + std::to_string(handle));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // By the time the window has been deleted, the favourite is stored in Group.ini.
    EXPECT_EQ(ReadAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Favorites", ""),
              "A140102");
}

// The display logs its query, the settings it read and the rows it shows.
TEST_F(ReportAndBondMarketWindowsTest, BondMarketLogsItsQuerySettingsAndRows)
{
    // Here the fifth flag is F and A140102 is a favourite; both settings are logged as read.
    WriteAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Visibility", "T,T,F,T,T,T");
    WriteAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Favorites", "A140102");
    LogRecorder log;
    QPointer<TfrmBondMarket> window = new TfrmBondMarket;
    TfrmBondMarket &w = *window;
    w.Show();
    ASSERT_EQ(main.records.size(), 1u);
    EXPECT_TRUE(log.has("Market_Visibility=T,T,F,T,T,T", 0));
    EXPECT_TRUE(log.has("Market_Favorites=A140102", 0));
    // The request is logged after a Big5 prefix, exactly as it was sent.
    EXPECT_TRUE(log.has(big5("債券交易行情揭示 C -> S :") + main.records[0], 0));

    const std::string formID = main.records[0].substr(4, 8);
    env.writeDownload("586", "A14010101.5123001.4900001.50000000050000\r\n"
                             "A14010201.2000001.1000000.00000000000000\r\n"
                             "A14010301.2000001.1000000.00000000000000\r\n");
    deliverTo(w, cmTCPData, "0587" + formID + "093001" + "0000" + "586");
    deliverTo(w, cmFileDone, "0000586");
    // Logged with every line in, before the favourites' filter.
    EXPECT_TRUE(log.has("allgrid.RowCount = 5 ", 0));
    // Two header rows and the one favourite remain: the 5 logged rows minus the two other bonds.
    EXPECT_EQ(w.AllGrid->RowCount(), 3);
    deliverTo(w, cmTCPData,
              "0588" + std::string("00000000") + "093002" + "0000" +
                  "A14010401.5234001.1000001.21000000100000");
    // The update is logged in the same way, with its own row count.
    EXPECT_TRUE(log.has("allgrid.RowCount = 4 ", 0));
    w.Close();
}

// The display lays itself out again for a new bond's row, as when its
// snapshot came: a size the dealer gave it goes, so that every row is in
// view without a bar's room under the last, in an area that holds them, and
// the last row is whole at the end of the rows in one that does not.
TEST_F(ReportAndBondMarketWindowsTest, BondMarketFitsItsRowsAgainForANewBond)
{
    // Gives codes A140110 to A140114 for n from 0 to 4, each a distinct bond.
    const auto bond = [](int n) {
        return "A1401" + std::to_string(10 + n) + "01.5123001.4900001.50000000050000";
    };
    const struct {
        const char *what;
        QSize area;
        QSize dealers; // the dealer's change of the fitted size
    } cases[] = {
        {"made higher and wider", {1000, 700}, {40, 60}},
        {"made lower and narrower", {1000, 700}, {-30, -40}},
        {"an area lower than its rows", {1000, 160}, {0, 0}},
    };
    // Each case opens its own window in the resized area and clears the records, so the form ID
    // comes from this window's request.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        area.resize(c.area);
        main.records.clear();
        QPointer<TfrmBondMarket> window = new TfrmBondMarket;
        TfrmBondMarket &w = *window;
        w.Show();
        std::string lines;
        for (int n = 0; n < 4; ++n)
            lines += bond(n) + "\r\n";
        env.writeDownload("586", lines);
        deliverTo(w, cmTCPData,
                  "0587" + main.records.at(0).substr(4, 8) + "093001" + "0000" + "586");
        deliverTo(w, cmFileDone, "0000586");
        QWidget *f = w.frame();
        // The dealer's resize after the snapshot is what the next new row must discard.
        f->resize(f->size() + c.dealers);
        QCoreApplication::processEvents();

        // bond(4) is a fifth bond, making 7 rows with the hidden row and the title row.
        deliverTo(w, cmTCPData, "0588" + std::string("00000000") + "093002" + "0000" + bond(4));
        QCoreApplication::processEvents();
        TRCGrid &g = *w.AllGrid;
        ASSERT_EQ(g.RowCount(), 7);
        g.setFocus();
        // Ctrl+End scrolls to the last row, index 6.
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const TRect cell = g.CellRect(1, 6);
        // The space left in the viewport below row 6; a negative value means the row is cut.
        const int room = g.viewport()->height() - (cell.Top + g.RowHeights(6));
        EXPECT_TRUE(cell.Bottom > cell.Top && room >= 0) << "the last row cut";
        // With a scroll bar some space may stay under the last row, but less than one row. Without
        // a bar there may be at most a grid line, meaning the window fits its rows exactly.
        if (g.verticalScrollBar()->isVisible())
            EXPECT_LT(room, g.RowHeights(6) + g.GridLineWidth());
        else
            EXPECT_LE(room, g.GridLineWidth()) << "room under the last row";
        // The width fits as well, so no horizontal bar appears.
        EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
        w.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
