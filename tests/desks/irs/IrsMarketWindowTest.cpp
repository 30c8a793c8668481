// The IRS market board and automatic trade windows on the offscreen
// platform: the board's two quote sets under their merged titles, the
// caption-bar buttons clicked with the mouse, a double click on a 5億 price,
// the board saved as CSV from its title row, and the automatic trade
// window's query, book and shot.
#include "CsvEncodingScope.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/ColorButton.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "core/products/TIrs.h"
#include "core/text/CommandCodes.h"
#include "desks/irs/TfrmIrsAutoTrade.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "platform/Clock.h"
#include "platform/Spreadsheet.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class IrsMarketWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IrsObj = &irs;
        area.resize(1100, 700);
        area.show();
        Form::setMdiArea(&area);
        setSpreadsheetLauncher([this](const std::string &path, OpenerFailed) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override
    {
        for (QPointer<Form> f : {QPointer<Form>(board), QPointer<Form>(autoTrade)})
            if (f)
                f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setSpreadsheetLauncher({});
        IrsObj = nullptr;
    }
    void deliver(Form *f, int code, const std::string &text)
    {
        SendMessage(f->Handle(), WM_DISPATCHDATA, code, text);
    }
    // The board with index 01 tenor 5 in both quote sets and index 02 tenor 2
    // in the 3億 set.
    std::string loadBoard()
    {
        board = new TfrmIrsMarket();
        EXPECT_TRUE(board->registered());
        board->Show();
        const std::string formID = main.lastRecord().substr(4, 8);
        DeskDownloads::write("515", "010503001.6500001.7000001.6000001.6000000001250\r\n"
                                    "010505001.7000001.8000001.6500001.6800000000500\r\n"
                                    "020203001.5000001.5000001.5000000.0000000000300\r\n");
        deliver(board, cmTCPData, "0535" + formID + "093001" + "0000" + "515");
        deliver(board, cmFileDone, "0000515");
        return formID;
    }
    void clickWidget(TWidget *w)
    {
        QMdiSubWindow *sub = w->captionWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_FALSE(w->ButtonRect().isEmpty());
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, w->ButtonRect().center());
        // The button's click comes after the release, as a posted call.
        QCoreApplication::processEvents();
    }

    LoggedInDealer env;
    TIrs irs;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmIrsMarket> board;
    QPointer<TfrmIrsAutoTrade> autoTrade;
    std::vector<std::string> opened;
};

TEST_F(IrsMarketWindowTest, TwoQuoteSetsUnderTheirTitlesAndTheCsvFromRowZero)
{
    const std::string formID = loadBoard();
    EXPECT_EQ(board->Tag(), 206);
    EXPECT_EQ(board->Caption(), QString::fromUtf8("利率交換-成交行情 【顯示全部】"));
    // The hidden "全部" beside "總覽", a detail button per quote set, no "明細".
    EXPECT_FALSE(board->btnAll->isVisibleTo(board));
    ASSERT_NE(board->btnPAll, nullptr);
    EXPECT_EQ(board->btnPAll->text(), QString::fromUtf8("總覽"));
    EXPECT_EQ(board->btn3->text(), QString::fromUtf8("3億明細"));
    EXPECT_EQ(board->btn5->text(), QString::fromUtf8("5億明細"));
    EXPECT_EQ(board->btnChange, nullptr);
    EXPECT_EQ(board->RxLabel2->text(), QString::fromUtf8("  成交單位︰億元  "));

    // Row 0: columns 0-2, 3-8 and 9-14 each one merged cell.
    ASSERT_EQ(board->AllGrid->ColCount(), 15);
    const struct {
        int col, first, last;
    } spans[] = {{0, 0, 2}, {2, 0, 2}, {3, 3, 8}, {8, 3, 8}, {9, 9, 14}, {14, 9, 14}};
    for (const auto &s : spans) {
        const TCellProperties &p = board->AllGrid->CellProps(s.col, 0);
        EXPECT_EQ(p.MergeFirstCol, s.first) << s.col;
        EXPECT_EQ(p.MergeLastCol, s.last) << s.col;
    }
    // The two lines of index 01 and tenor 5 fill one row; the sets' colours.
    ASSERT_EQ(board->AllGrid->RowCount(), 4);
    EXPECT_EQ(board->AllGrid->Cells(2, 2), "05");
    EXPECT_EQ(board->AllGrid->Cells(3, 2), "1.650");
    EXPECT_EQ(board->AllGrid->Cells(9, 2), "1.700");
    EXPECT_EQ(board->AllGrid->Cells(9, 3), "");
    EXPECT_EQ(board->AllGrid->ColorCell(3, 2), TColor(14548991));
    EXPECT_EQ(board->AllGrid->ColorCell(9, 2), TColor(16644588));
    // Three volumes of the detail in 億元; the deal grid's widths.
    int units = 0;
    for (const QLabel *l : board->pnlDetail->findChildren<QLabel *>())
        units += l->text() == QString::fromUtf8("億元");
    EXPECT_EQ(units, 3);
    std::vector<int> widths;
    for (int c = 0; c < board->DetailGrid->ColCount(); ++c)
        widths.push_back(board->DetailGrid->ColWidths(c));
    EXPECT_EQ(widths, (std::vector<int>{60, 70, 120, 120, 120}));

    // A double click on a 5億 price asks for the 5億 detail of the row.
    main.clear();
    const TRect cell = board->AllGrid->CellRect(10, 2);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(board->AllGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(board->AllGrid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(main.records().empty());
    EXPECT_EQ(main.lastRecord(), "0537" + formID + "093000" + "0000" + "050501");
    EXPECT_EQ(board->panBond->text(), QString::fromUtf8("[ Taibor ] 05年  5億"));
    deliver(board, cmTCPData, "0538" + formID + "093001" + "0002");
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    board->btnPAll->click();
    deliver(board, cmTCPData, "0535" + formID + "093001" + "0000" + "515");
    deliver(board, cmFileDone, "0000515");
    EXPECT_FALSE(board->pnlDetail->isVisibleTo(board));

    const std::string name = env.ap->GetExportsDir() + "irsboard";
    ScriptedFileDialogs dialogs;
    dialogs.answer(QString::fromStdString(name));
    korztest::CsvEncodingScope big5File("Big5");
    board->btnSaveClick();
    ASSERT_EQ(opened, std::vector<std::string>{name + ".csv"});
    QFile f(QString::fromStdString(name + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string titles = "最近,變動(bp),最高,最低,累計成交,前日收盤";
    const std::string expected =
        big5(",,,3億,,,,,,5億,,,,,") + "\r\n" +
        big5(("選,連結指標,契約年期," + titles + "," + titles).c_str()) + "\r\n" +
        ",Taibor,05,1.650,5.00,1.700,1.600,12.5,1.600,1.700,2.00,1.800,1.650,5.0,1.680\r\n" +
        // Without a close of the day before: no change and no close.
        ",Taibir02,02,1.500,-,1.500,1.500,3.0,-,,,,,,\r\n";
    EXPECT_EQ(f.readAll().toStdString(), expected);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(IrsMarketWindowTest, TheCaptionBarButtonsHideAndShowTheirQuoteSet)
{
    loadBoard();
    ASSERT_NE(board->wdg1, nullptr);
    ASSERT_NE(board->wdg5, nullptr);
    EXPECT_EQ(board->wdg1->Glyph(), QLatin1Char('u'));
    EXPECT_EQ(board->wdg5->Glyph(), QLatin1Char('y'));

    const struct {
        const char *what;
        TWidget *TfrmIrsMarket::*widget;
        int first;
        bool down;
        const char *hint;
    } clicks[] = {
        {"wdg1 hides 3億", &TfrmIrsMarket::wdg1, 3, true, "顯示3億"},
        {"wdg5 hides 5億", &TfrmIrsMarket::wdg5, 9, true, "顯示5億"},
        {"wdg1 shows 3億 again", &TfrmIrsMarket::wdg1, 3, false, "隱藏3億"},
        {"wdg5 shows 5億 again", &TfrmIrsMarket::wdg5, 9, false, "隱藏5億"},
    };
    for (const auto &c : clicks) {
        TWidget *w = board->*c.widget;
        clickWidget(w);
        EXPECT_EQ(w->Down(), c.down) << c.what;
        EXPECT_EQ(w->Hint(), QString::fromUtf8(c.hint)) << c.what;
        for (int col = c.first; col < c.first + 6; ++col) {
            EXPECT_EQ(board->AllGrid->ColWidths(col) == -1, c.down) << c.what << " " << col;
            EXPECT_EQ(board->visibilityItems[size_t(col - 3)]->isChecked(), !c.down)
                << c.what << " " << col;
        }
    }

    // The six 3億 items unticked one by one: the button goes down at the sixth
    // (also after the other set's button has been used in between).
    for (int item = 0; item < 6; ++item) {
        EXPECT_FALSE(board->wdg1->Down()) << item;
        board->visibilityItems[size_t(item)]->trigger();
    }
    EXPECT_TRUE(board->wdg1->Down());
    EXPECT_EQ(board->wdg1->Hint(), QString::fromUtf8("顯示3億"));
    EXPECT_FALSE(board->wdg5->Down());
}

TEST_F(IrsMarketWindowTest, TheAutoTradeWindowLogsItsTicketsAndSends2201)
{
    autoTrade = new TfrmIrsAutoTrade();
    ASSERT_TRUE(autoTrade->registered());
    autoTrade->Show();
    EXPECT_EQ(autoTrade->Tag(), 506);
    EXPECT_EQ(autoTrade->Caption(), QString::fromUtf8("Irs 自動交易測試"));
    ASSERT_EQ(main.records().size(), 1u);
    const std::string formID = main.lastRecord().substr(4, 8);
    EXPECT_EQ(main.lastRecord(), "0531" + formID + "093000" + "0000" + "??????");

    // A line of the all-quotes file: index, tenor, set, buy and sell entry.
    DeskDownloads::write("532", "010503" + std::string("000040002001.6500005") +
                                    std::string(20, ' ') + "\r\n");
    deliver(autoTrade, cmTCPData, "0532" + formID + "093001" + "0000" + "532");
    deliver(autoTrade, cmFileDone, "0000532");
    EXPECT_EQ(autoTrade->Memo1->toPlainText(), QString::fromUtf8("報價筆數=1"));

    // A change of tenor 5, set 3, sell side: an old ticket logged, not added.
    autoTrade->Memo1->clear();
    deliver(autoTrade, cmTCPData,
            "0533" + formID + "093002" + "0000" + "10503S01" + "2" + "000020002001.6600005" +
                "000420002001.6700005");
    EXPECT_EQ(autoTrade->Memo1->toPlainText(), QString::fromUtf8("Add QuoteNo=2\nAdd QuoteNo=42"));

    autoTrade->Memo1->clear();
    main.clear();
    boxes.answer(mrYes);
    autoTrade->Button3->click();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "2201");
    EXPECT_EQ(main.lastRecord().substr(33), "00004001.6500001");
    EXPECT_EQ(autoTrade->Memo1->toPlainText(), QString::fromUtf8("Trade QuoteNo=4"));
    deliver(autoTrade, cmTCPData, "2220" + formID + "093003" + "0000");
    EXPECT_EQ(autoTrade->lblT20->text(), QStringLiteral("1"));
}

} // namespace
