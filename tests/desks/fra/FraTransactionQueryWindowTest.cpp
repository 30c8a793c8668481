// The FRA deal query window on the offscreen platform: its records through
// WM_DISPATCHDATA, the selectors and the grid showing the engine, the mouse
// selections and the copy to the clipboard, cmPrint filling the print list,
// and the close notice.
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TFrmSort.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/main/PrintListPrinter.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Returns s cut or filled with spaces to exactly n characters, since resize also truncates;
// pad("0001", 20) gives "0001" and 16 spaces.
std::string pad(const std::string &s, size_t n)
{
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

// While it lives, it is installed as the file transfer queue and puts the previous one back on
// destruction. Downloads are only recorded by code, so a test sees which files the window asked
// for, while write() has already placed their contents in the download directory.
class NoTransfers : public FileTransferQueue
{
  public:
    NoTransfers() { old_ = setFileTransferQueue(this); }
    ~NoTransfers() override { setFileTransferQueue(old_); }
    // Nothing is fetched. The window goes on only when the test dispatches cmFileDone for that
    // code.
    void QueueDownload(const std::string &, const std::string &code, const std::string &,
                       char) override
    {
        asked.push_back(code);
    }
    void QueueUpload(const std::string &, const std::string &, const std::string &) override {}
    std::vector<std::string> asked;

  private:
    FileTransferQueue *old_ = nullptr;
};

class FraTransactionQueryWindowTest : public ::testing::Test
{
  protected:
    // UserTable, UserQuota and PrintList are pointed at fixture members, so they must be set
    // before the window is created and cleared in TearDown before those members are destroyed. The
    // UXX file holds one user line padded to 111 bytes. The 520 file holds one deal, which the
    // first test sees as the single data row with notional "5.0" and contract "3x6".
    void SetUp() override
    {
        env.user.UserName = big5("王大明");
        env.user.UserNumber = "10001";
        // Matches the scoped clock's date. The first test expects lblTradeDate to show 2026/12/14.
        env.ap->Today = "20261214";
        UserTable = &users;
        UserQuota = &quota;
        PrintList = &printList;
        write("UXX",
              pad(pad("0001", 20) + "10001" + pad("dealer1", 16) + pad(big5("王大明"), 10), 111) +
                  "\r\n");
        write("520", "0001Q0001" + pad(big5("王大明"), 10) + std::string(8, ' ') +
                         "093000  0306B   001.8500   5.00 0002" + std::string(10, ' ') +
                         "T0007000001" + pad("Taibor", 15) + "\r\n");
        area.resize(1000, 500);
        area.show();
        Form::setMdiArea(&area);
        window = new TfrmFraTransactionQuery();
        ASSERT_TRUE(window->registered());
        window->Show();
    }
    // Deferred deletes are flushed after Close so the form is really gone and the QPointer is null
    // before the MDI area and the globals are cleared.
    void TearDown() override
    {
        if (window)
            window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        UserTable = nullptr;
        UserQuota = nullptr;
        PrintList = nullptr;
    }
    // An ASSERT in this void helper only leaves the helper, as gtest does with fatal assertions
    // outside the test body. The file is closed when f goes out of scope.
    void write(const std::string &code, const std::string &bytes)
    {
        QFile f(QString::fromStdString(env.ap->GetDownLoadDir() + code));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    void dispatch(int code, const std::string &text)
    {
        SendMessage(window->Handle(), WM_DISPATCHDATA, code, text);
    }
    // Layout: function code, "0000", the frame's key, the time 093000, a four-character error
    // field, then the body. loadDeals always passes "0000" as the error field, and the first test
    // then expects the success text in pnlInfo.
    std::string reply(const char *fn, const char *error, const char *body) const
    {
        return std::string(fn) + "0000" + window->deskFrame().Key() + "093000" + error + body;
    }
    // The user list is replied to and completed before the deals. This matches the order {"UXX",
    // "520"} that the first test expects from the transfer queue.
    void loadDeals()
    {
        dispatch(cmTCPData, reply("0594", "0000", "UXX"));
        dispatch(cmFileDone, "0000UXX");
        dispatch(cmTCPData, reply("0521", "0000", "520"));
        dispatch(cmFileDone, "0000520");
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0))};
    NoTransfers transfers;
    TUserTable users;
    TUserQuota quota;
    std::vector<std::string> printList;
    QMdiArea area;
    QPointer<TfrmFraTransactionQuery> window;
};

} // namespace

TEST_F(FraTransactionQueryWindowTest, TheDealsOfTheDayInTheGrid)
{
    EXPECT_EQ(window->Tag(), 105);
    EXPECT_EQ(window->Caption(), QString::fromUtf8("遠期利率協定-成交狀況查詢)"));
    // Before any reply the window has already sent a 0593 request, and the query button stays
    // disabled until the files are loaded.
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0593");
    EXPECT_FALSE(window->cmdQuery->isEnabled());
    loadDeals();
    EXPECT_EQ(transfers.asked, (std::vector<std::string>{"UXX", "520"}));
    EXPECT_EQ(main.lastRecord().substr(22), "000110001");
    EXPECT_TRUE(window->cmdQuery->isEnabled());
    EXPECT_EQ(window->cboTraderName->currentText().right(5), QStringLiteral("10001"));
    {
        // The whole line, number included, stands in the box.
        QComboBox *c = window->cboTraderName;
        // Pending layout is processed first so that the style's edit-field rectangle reflects the
        // combo's final size. The test then checks that the whole text, ending in the user number,
        // fits in that field.
        QCoreApplication::processEvents();
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        EXPECT_GE(field.width(), c->fontMetrics().horizontalAdvance(c->currentText()));
        EXPECT_LT(c->geometry().right(), window->cmdQuery->geometry().left());
    }
    TRoseColoredGrid *g = window->ShowGrid;
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(1, 0), big5("名目本金"));
    EXPECT_EQ(g->Cells(1, 1), "5.0");
    EXPECT_EQ(g->Cells(6, 1), "3x6");
    EXPECT_EQ(g->AlignCol(1), taRightJustify);
    EXPECT_EQ(window->totals[0]->text(), QStringLiteral("      5.0"));
    EXPECT_EQ(window->lblTradeDate->text(), QStringLiteral("2026/12/14"));
    EXPECT_EQ(window->lblLimit->text(), QString::fromUtf8("0 億元"));
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("成交狀況查詢成功！"));
    EXPECT_GT(g->ColWidths(8), 6); // 買賣別 sized to its text
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FraTransactionQueryWindowTest, MouseSelectionsCopyAndPrint)
{
    loadDeals();
    TRoseColoredGrid *g = window->ShowGrid;
    struct Case {
        int col, row;
        TGridRect selected;
    } cases[] = {
        {0, 0, {0, 1, 11, 1}}, // every data cell
        {3, 0, {3, 1, 3, 1}},  // a column
        {0, 1, {0, 1, 11, 1}}, // a row
    };
    for (const Case &c : cases) {
        // Each case starts from the single cell (5,1) so that no selection carries over from the
        // case before.
        g->SetSelection(TGridRect{5, 1, 5, 1});
        window->ShowGridMouseDown(c.col, c.row);
        const TGridRect s = g->Selection();
        EXPECT_EQ(std::vector<int>({s.Left, s.Top, s.Right, s.Bottom}),
                  std::vector<int>(
                      {c.selected.Left, c.selected.Top, c.selected.Right, c.selected.Bottom}))
            << c.col << "," << c.row;
    }
    window->ShowGridMouseDown(3, 0);
    dispatch(cmCopy, std::string());
    // The clipboard text is turned back into Big5 to compare it with the engine's copy of the same
    // one-column rectangle. The copy begins with the column header followed by CRLF.
    const std::string copied = toBig5(QApplication::clipboard()->text());
    EXPECT_EQ(copied, window->engine().CopyText(DealSelection{3, 1, 3, 1}));
    EXPECT_NE(copied.find(big5("交易員\r\n") + big5("王大明")), std::string::npos);

    dispatch(cmPrint, std::string());
    EXPECT_EQ(printList, window->engine().PrintLines());
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmPrint).size(), 1u);
}

TEST_F(FraTransactionQueryWindowTest, TheSortButtonAsksForTheKeys)
{
    loadDeals();
    bool shown = false;
    // The zero timer fires inside the event loop that runs while the sort dialog is shown. It
    // finds the visible dialog, picks the tenth key and presses OK, so the click below can return.
    // If no dialog appears, shown stays false.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFrmSort *>(w); d && d->isVisible()) {
                shown = true;
                // The keys offered: "無" and nine columns.
                EXPECT_EQ(d->CboFirstKey->count(), 10);
                d->CboFirstKey->setCurrentIndex(9); // 成交編號
                QTest::mouseClick(d->BtnOK, Qt::LeftButton);
            }
    });
    QTest::mouseClick(window->BtnSort, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->engine().sortSpec(), "b123456789a,000000");
    EXPECT_EQ(window->ShowGrid->Cells(1, 0), big5("成交編號"));
    EXPECT_EQ(window->ShowGrid->Cells(1, 1), "000001");
}

// The user's deals as they come: each shows its row where the order puts it
// (a listed one moved to its new place), the rows numbered, the totals on;
// a column widens by the new texts alone and never narrows; the grid shows
// what the window's tables hold.
TEST_F(FraTransactionQueryWindowTest, OwnDealsShowTheirRowsAndWidenByTheirTexts)
{
    // Builds a deal with the same field layout as the SetUp record. notional takes seven
    // characters, such as "  10.00", and number takes six digits.
    auto line = [](const char *notional, char side, const char *number) {
        return "0001Q0001" + pad(big5("王大明"), 10) + std::string(8, ' ') + "093000  0306" +
               side + "   001.8500" + notional + " 0002" + std::string(10, ' ') + "T0007" +
               number + pad("Taibor", 15);
    };
    // Replaces the SetUp file with three deals: 10 B, 2.5 S and 10 S.
    write("520", line("  10.00", 'B', "000001") + "\r\n" + line("   2.50", 'S', "000002") +
                     "\r\n" + line("  10.00", 'S', "000003") + "\r\n");
    loadDeals();
    TRoseColoredGrid *g = window->ShowGrid;
    ASSERT_EQ(g->RowCount(), 4);
    auto widthOf = [&](const std::string &text) {
        // Width of the text in the grid's cell font, right aligned, plus a 4-pixel margin.
        const QFontMetrics fm(g->CellFont(1, 1).ToQFont());
        return fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, fromBig5(text)).width() + 4;
    };
    // The notional column (first by the window's order) narrowed by hand: a
    // deal of 5 億 widens it to its own text, not to the listed 10.0.
    g->SetColWidths(1, 3);
    // A pushed deal of 5 B. The column is expected at the width of "5.0", not "10.0", so only the
    // new row's text is measured.
    dispatch(cmTCPData, "052200000000101500"
                        "0000" +
                            line("   5.00", 'B', "000004"));
    EXPECT_EQ(g->ColWidths(1), widthOf("5.0"));
    // The order's first key, the notional, descending as a number.
    const std::vector<std::string> notional = {"10.0", "10.0", "5.0", "2.5"};
    for (size_t r = 0; r < notional.size(); ++r)
        EXPECT_EQ(g->Cells(1, int(r) + 1), notional[r]) << r;
    // totals[0] sums the B deals: 10 + 5 = 15.0.
    EXPECT_EQ(window->totals[0]->text(), QStringLiteral("     15.0"));
    // A listed deal again, now of 12 億: it moves to the top; then a new one
    // that sorts last; the widths stay what they were or grow.
    std::vector<int> before;
    for (int c = 0; c < g->ColCount(); ++c)
        before.push_back(g->ColWidths(c));
    // Deal 000002 arrives again as 12 S and replaces its row instead of adding one. With 000005
    // added, there are 5 data rows plus the header, which gives 6.
    dispatch(cmTCPData, "052200000000101500"
                        "0000" +
                            line("  12.00", 'S', "000002"));
    dispatch(cmTCPData, "052200000000101500"
                        "0000" +
                            line("   1.00", 'B', "000005"));
    const DealQueryEngine::Table &shown = window->engine().shown();
    ASSERT_EQ(g->RowCount(), int(shown.size()));
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1][1], "12.0");
    EXPECT_EQ(shown[5][1], "1.0");
    for (size_t r = 0; r < shown.size(); ++r)
        for (size_t c = 0; c < shown[r].size(); ++c)
            EXPECT_EQ(g->Cells(int(c), int(r)), shown[r][c]) << r << "," << c;
    for (int c = 0; c < g->ColCount(); ++c) {
        EXPECT_GE(g->ColWidths(c), before[size_t(c)]) << c;
        for (int r = 0; r < g->RowCount(); ++r)
            EXPECT_GE(g->ColWidths(c), widthOf(g->Cells(c, r)) - (r == 0 ? 100 : 0)) << c;
    }
    // Buys 10 + 5 + 1 = 16.0. Sells 10 + 12 = 22.0, now that deal 000002 counts at 12 instead of
    // 2.5.
    EXPECT_EQ(window->totals[0]->text(), QStringLiteral("     16.0"));
    EXPECT_EQ(window->totals[1]->text(), QStringLiteral("     22.0"));
}

TEST_F(FraTransactionQueryWindowTest, ClosingTellsTheMainWindow)
{
    // The handle is captured before Close because the window is deleted afterwards.
    const std::string handle = std::to_string(window->Handle());
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // A single close notice is expected, made of the window's Tag (105) and its handle.
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose),
              (std::vector<std::string>{"105," + handle}));
}
