// The trading quota window with its real widgets: its grids loaded from the
// host's files, quotas typed into the cells, the declaration with an editor
// still open, the rights, closing with pending changes and the test pop-up.
#include "admin/TfrmQuota.h"
#include "../desks/DeskTestSupport.h"
#include "AdminQuerySupport.h"
#include "EditWordGestures.h"
#include "QuotaTestLines.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "core/main/PrintListPrinter.h"
#include "core/objects/TUserQuota.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/common/frame/DeskTestMenu.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

const std::string kAmyLine = traderLine("0001", "00001", "amy", "Amy", {50000, 20000}, {30000});
const std::string kDealer2 = dealerLine("0002", {50000}, {40000});

class QuotaWindow : public ::testing::Test
{
  protected:
    QuotaWindow()
    {
        env.ap->BrokerList = {"0002=" + big5("大華證券")};
        env.ap->ErrMsgList = {"01220005=" + big5("主機忙碌中")};
        env.user.IsManager = true;
        UserQuota = &userQuota;
        setDeskTestMenuEnabled([this] { return testMenu; });
        setDeskLoggedIn([] { return true; });
    }
    ~QuotaWindow() override
    {
        if (window)
            delete window.data();
        setDeskTestMenuEnabled({});
        setDeskLoggedIn({});
        UserQuota = nullptr;
    }
    TfrmQuota &open()
    {
        window = new TfrmQuota;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        // The first query is posted by the constructor.
        QCoreApplication::sendPostedEvents();
        return *window;
    }
    void dispatch(int code, const std::string &text)
    {
        SendMessage(window->Handle(), WM_DISPATCHDATA, code, text);
    }
    std::string mark(const std::string &code) { return code + "0" + window->deskFrame().Key(); }
    void arrives(const std::string &code, const std::vector<std::string> &lines)
    {
        dispatch(cmTCPData, "0122" + mark(code) + "1011120000");
        dispatch(cmTCPData, "0115" + mark(code) + "1011120000" + code);
        QueryEnvironment::write(env.ap->GetDownLoadDir() + code, crlfLines(lines));
        dispatch(cmFileDone, "0000" + code + "0FileName");
    }
    TfrmQuota &queried()
    {
        TfrmQuota &w = open();
        arrives("025", {kDealer2});
        arrives("022", {kAmyLine});
        main.clear();
        return w;
    }
    // Types into the grid's cell as the dealer does: the cell made current,
    // then the keys into whatever has the focus (the grid, then its editor).
    void type(TRCGrid *g, int col, int row, const char *keys)
    {
        g->GotoCell(col, row);
        g->setFocus();
        QWidget *f = QApplication::focusWidget();
        QTest::keyClicks(f ? f : g, QString::fromUtf8(keys));
    }
    void enter()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
    }

    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12))};
    LoggedInDealer env;
    MainStandIn main;
    QueryFiles files;
    ScriptedMessageBoxes boxes;
    TUserQuota userQuota;
    bool testMenu = false;
    QPointer<TfrmQuota> window;
};

} // namespace

TEST_F(QuotaWindow, OpensOnTheDealerFileThenTheTradersAndShowsBoth)
{
    TfrmQuota &w = open();
    EXPECT_EQ(w.Caption(), u("交易額度"));
    EXPECT_EQ(w.Tag(), 96);
    EXPECT_EQ(w.TraderGrid->ColCount(), 21);
    EXPECT_EQ(w.BrokerGrid->ColCount(), 19);
    EXPECT_EQ(w.TraderGrid->FixedRows(), 2);
    EXPECT_EQ(main.records(), std::vector<std::string>{"0121" + mark("025") + "1011120000025" +
                                                       std::string(100, ' ')});
    EXPECT_FALSE(w.sbQuery->isEnabled());

    arrives("025", {kDealer2});
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.records()[1].substr(0, 18), "0121" + mark("022") + "101112");
    arrives("022", {kAmyLine});

    EXPECT_EQ(w.BrokerGrid->Cells(0, 2), big5("0002 大華證券"));
    EXPECT_EQ(w.BrokerGrid->Cells(1, 2), "5.0");
    EXPECT_EQ(w.BrokerGrid->Cells(2, 2), "(4.0)");
    EXPECT_EQ(w.TraderGrid->Cells(3, 2), "5.0");
    EXPECT_EQ(w.TraderGrid->Cells(4, 2), "(3.0)");
    EXPECT_EQ(w.TraderGrid->Cells(7, 2), "0");
    EXPECT_EQ(userQuota.Lines, std::vector<std::string>{kAmyLine});
    for (QToolButton *b : {w.sbQuery, w.sbApply, w.sbImport, w.sbExport, w.sbPrint})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(QuotaWindow, ATypedQuotaTurnsRedBlinksAndHoldsThePage)
{
    TfrmQuota &w = queried();
    type(w.TraderGrid, 3, 2, "7.5");
    enter();
    EXPECT_EQ(w.TraderGrid->Cells(3, 2), "7.5");
    EXPECT_EQ(w.TraderGrid->CellFont(3, 2).Color(), clRed);
    EXPECT_EQ(w.engine().page(QuotaEngine::kTraderPage).lines()[0], kAmyLine.substr(0, 27));
    EXPECT_TRUE(w.engine().blinking());
    const qint64 plain = w.sbApply->icon().cacheKey();
    w.tmrApplyTimer();
    EXPECT_NE(w.sbApply->icon().cacheKey(), plain);
    EXPECT_EQ(w.pnlInfo->text(), u("額度已變更！尚未申報！"));
    w.tmrApplyTimer();
    EXPECT_EQ(w.sbApply->icon().cacheKey(), plain);
    EXPECT_EQ(w.pnlInfo->text(), "");

    // The dealer page waits for the declaration, asked for by a click on
    // its tab or by the program: the trader page stays, behind the box too.
    QTabBar *tabs = w.PageControl1->tabBar();
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); },
        [&] { w.PageControl1->setCurrentIndex(1); }};
    for (const auto &ask : ways) {
        boxes.clear();
        int underTheBox = -1;
        bool dealerShown = true;
        boxes.onShow([&](const MessageBoxRequest &) {
            underTheBox = w.PageControl1->currentIndex();
            dealerShown = w.BrokerGrid->isVisible();
        });
        ask();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(underTheBox, 0);
        EXPECT_FALSE(dealerShown);
        EXPECT_EQ(w.PageControl1->currentIndex(), 0);
        EXPECT_TRUE(w.TraderGrid->isVisible());
        EXPECT_EQ(boxes.lastText(), u("請先完成交易員額度修改！\r\n才能切換到券商額度頁"));
    }
}

// Leaving the grid with a typed quota compares it, as the end of an edit
// does: the cell turns red and the change waits for its declaration.
TEST_F(QuotaWindow, LeavingTheGridComparesTheTypedQuota)
{
    TfrmQuota &w = queried();
    type(w.TraderGrid, 3, 2, "7.5");
    ASSERT_TRUE(w.TraderGrid->RxEditor()->isVisible());
    w.sbQuery->setFocus();
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(QApplication::focusWidget(), w.TraderGrid->RxEditor());
    EXPECT_EQ(w.TraderGrid->CellFont(3, 2).Color(), clRed);
    EXPECT_TRUE(w.engine().page(QuotaEngine::kTraderPage).changed());
    EXPECT_TRUE(w.engine().blinking());
}

// Every word gesture on a quota in a cell's editor takes all of it, so that
// a quota typed next replaces it (not only the digits on one side of the
// point). Ctrl+Delete is refused in these numeric cells.
TEST_F(QuotaWindow, EveryWordGestureTakesTheWholeQuotaAndTypingReplacesIt)
{
    const struct {
        int page; // a page with changes is not left: one window for each
        TRCGrid *TfrmQuota::*grid;
        int col;
    } cells[] = {{0, &TfrmQuota::TraderGrid, 3}, {1, &TfrmQuota::BrokerGrid, 1}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.page);
        delete window.data();
        TfrmQuota &w = queried();
        w.PageControl1->setCurrentIndex(c.page);
        TRCGrid *grid = w.*c.grid;
        type(grid, c.col, 2, "1234.5");
        expectWordGesturesTypeOver(
            [&]() -> QLineEdit * {
                TRxInplaceEdit *edit = grid->RxEditor();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QStringLiteral("1234.5"));
                return edit;
            },
            QStringLiteral("1234.5"), QStringLiteral("7.5"),
            [&] { return QString::fromStdString(grid->Cells(c.col, 2)); },
            CtrlDelete::LeavesTheValue);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    }
}

// The dealer editor takes eight integer digits (twelve digits of 10 000
// yuan in the change file); an emptied trader cell is refused.
TEST_F(QuotaWindow, TheEditorsKeepToWhatAChangeFileHolds)
{
    TfrmQuota &w = queried();
    type(w.TraderGrid, 3, 2, "1");
    w.TraderGrid->RxEditor()->SetText("");
    QTest::keyClick(w.TraderGrid->RxEditor(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.TraderGrid->RxEditor()->isVisible());
    w.TraderGrid->EndEdit(true);
    EXPECT_FALSE(w.engine().page(QuotaEngine::kTraderPage).changed());

    w.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(w.PageControl1->currentIndex(), 1);
    // A ninth digit moves the point: never nine integer digits.
    type(w.BrokerGrid, 1, 2, "123456789");
    EXPECT_EQ(w.BrokerGrid->RxEditor()->text(), "1234567.8");
    // Nor through a text put into the editor whole.
    w.BrokerGrid->RxEditor()->SetText("123456789");
    enter();
    EXPECT_TRUE(w.BrokerGrid->RxEditor()->isVisible());
    EXPECT_FALSE(w.engine().page(QuotaEngine::kDealerPage).changed());
    w.BrokerGrid->RxEditor()->SetText("12345678");
    enter();
    EXPECT_EQ(w.engine().page(QuotaEngine::kDealerPage).cell(1, 2), "12345678.0");
    EXPECT_TRUE(w.engine().page(QuotaEngine::kDealerPage).changed());
}

TEST_F(QuotaWindow, DeclaringWithAnOpenEditorEndsTheEditAndDeclaresIt)
{
    TfrmQuota &w = queried();
    type(w.TraderGrid, 5, 2, "3");
    ASSERT_TRUE(w.TraderGrid->RxEditor()->isVisible());
    QTest::mouseClick(w.sbApply, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(w.TraderGrid->RxEditor()->isVisible());
    ASSERT_EQ(files.uploads.size(), 1u);
    EXPECT_EQ(files.uploads[0].FileCode, "020");
    std::ifstream f(files.uploads[0].LocalPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "000100001amy     Amy       "
                     "000000050000000000030000000000000000000000000000"
                     "000000000000000000000000000000000000000000000000"
                     "000000000000\r\n");
    EXPECT_FALSE(w.sbApply->isEnabled());
}

// A quota nobody touched is declared as it is stored, not as the rounded
// text it shows (52 500 shows as 5.3); one the dealer typed is taken as typed.
TEST_F(QuotaWindow, AnUntouchedQuotaIsDeclaredAsStored)
{
    const std::string stored = traderLine("0001", "00001", "amy", "Amy", {52500, 20000});
    const std::string imported = traderLine("0001", "00001", "amy", "Amy", {52345, 20000});
    const struct {
        const char *name;
        char how;        // c current cell, e its editor opened, i imported, t typed
        const char *fra; // the FRA quota declared
    } cases[] = {
        {"the current cell", 'c', "000000052500"},
        {"its editor opened, nothing typed", 'e', "000000052500"},
        {"an exact amount imported", 'i', "000000052345"},
        {"typed over", 't', "000000054000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        files.uploads.clear();
        TfrmQuota &w = open();
        arrives("025", {kDealer2});
        arrives("022", {stored});
        ASSERT_EQ(w.TraderGrid->Cells(3, 2), "5.3");
        if (c.how == 'i') {
            const std::string file = env.ap->GetDownLoadDir() + "import.txt";
            QueryEnvironment::write(file, crlfLines({imported}));
            ScriptedFileDialogs dialogs;
            dialogs.answer(QString::fromStdString(file));
            QTest::mouseClick(w.sbImport, Qt::LeftButton);
            EXPECT_EQ(w.TraderGrid->Cells(3, 2), "5.2");
        }
        // Another quota changed, so that the declaration has a line to send.
        type(w.TraderGrid, 5, 2, "3");
        enter();
        if (w.TraderGrid->RxEditor()->isVisible())
            w.TraderGrid->EndEdit(true);
        if (c.how == 't') {
            type(w.TraderGrid, 3, 2, "5.4");
            enter();
            w.TraderGrid->EndEdit(true);
        }
        w.TraderGrid->GotoCell(3, 2);
        if (c.how == 'e') {
            w.TraderGrid->StartEdit();
            ASSERT_TRUE(w.TraderGrid->RxEditor()->isVisible());
        }
        QTest::mouseClick(w.sbApply, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(files.uploads.size(), 1u);
        std::ifstream f(files.uploads[0].LocalPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.substr(27, 24), std::string(c.fra) + "000000030000");
        delete window.data();
    }
}

// The title "利率交換" spans every IRS column, every quota stands right in
// its cell, and the printout names the whole firm and keeps its date apart.
TEST_F(QuotaWindow, TheIrsTitleSpansItsColumnsAndThePrintHeaderIsWhole)
{
    env.user.BrokerName = big5("台灣第一銀行");
    env.user.UserName = big5("林經理");
    std::vector<std::string> printed;
    PrintList = &printed;
    TfrmQuota &w = open();
    arrives("025", {kDealer2});
    arrives("022", {traderLine("0001", "00001", "amy", "Amy", {0, 0, 0, 0, 0, 0, 0, 0, 12345000}),
                    traderLine("0001", "00002", "bob", "Bob", {0, 0, 0, 0, 0, 0, 0, 0, 50000})});
    TRCGrid *g = w.TraderGrid;
    ASSERT_EQ(g->Cells(19, 3), "5.0");
    const QImage img = g->viewport()->grab().toImage();
    // No line between 5Y and 5Y以上 under the one title.
    const TRect over = g->CellRect(19, 0);
    const QColor line = img.pixelColor(over.Left - 1, (over.Top + over.Bottom) / 2);
    EXPECT_NE(line, QColor(Qt::black));
    // Bob's 5Y以上 quota in the right part of its cell, none in the left.
    const TRect cell = g->CellRect(19, 3);
    const auto dark = [&](int from, int to) {
        int n = 0;
        for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
            for (int x = from; x < to; ++x)
                n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    const int third = cell.Width() / 3;
    EXPECT_EQ(dark(cell.Left + 1, cell.Left + third), 0);
    EXPECT_GT(dark(cell.Right - third, cell.Right - 1), 0);

    QTest::mouseClick(w.sbPrint, Qt::LeftButton);
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[2], std::string(105, ' ') + big5("交易商: 台灣第一銀行") + " " +
                              big5("  交易員: 林經理 列表日期:2026/03/02"));
    PrintList = nullptr;
}

TEST_F(QuotaWindow, WithoutTheRightsOnlyQueryExportAndPrint)
{
    env.user.IsManager = false;
    env.user.IsRiskOfficer = false;
    TfrmQuota &w = queried();
    EXPECT_TRUE(w.sbQuery->isEnabled());
    EXPECT_TRUE(w.sbExport->isEnabled());
    EXPECT_TRUE(w.sbPrint->isEnabled());
    EXPECT_FALSE(w.sbApply->isEnabled());
    EXPECT_FALSE(w.sbImport->isEnabled());
    type(w.TraderGrid, 3, 2, "7");
    EXPECT_FALSE(w.TraderGrid->RxEditor() && w.TraderGrid->RxEditor()->isVisible());
    EXPECT_EQ(w.TraderGrid->Cells(3, 2), "5.0");

    // The risk officer's right is enough.
    delete window.data();
    env.user.IsRiskOfficer = true;
    TfrmQuota &r = queried();
    EXPECT_TRUE(r.sbApply->isEnabled());
    EXPECT_TRUE(r.sbImport->isEnabled());
}

TEST_F(QuotaWindow, ClosingWithPendingChangesAsksFirst)
{
    TfrmQuota &w = queried();
    type(w.TraderGrid, 3, 2, "7.5");
    enter();
    boxes.answer(mrNo);
    w.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(w.TraderGrid->Cells(3, 2), "7.5");

    boxes.answer(mrYes);
    w.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(boxes.count(), 2);
}

// The undeclared changes are the window's unsaved work, named by row for the
// log of a logout that drops them; what an editor still open holds counts,
// also for its own close. Asked, No keeps the window and the typed quota.
TEST_F(QuotaWindow, UndeclaredChangesAreItsUnsavedWorkAnOpenEditorsToo)
{
    const struct {
        int page;
        const char *keys;
        bool enter;
        bool ownClose; // asked by its own close, else by the logout's question
        const char *work;
    } cases[] = {
        {QuotaEngine::kTraderPage, "7.5", true, false,
         "額度已變更！尚未申報 交易員額度：0001 amy Amy FRA=7.5"},
        {QuotaEngine::kTraderPage, "7.5", false, false,
         "額度已變更！尚未申報 交易員額度：0001 amy Amy FRA=7.5"},
        {QuotaEngine::kTraderPage, "7.5", false, true, nullptr},
        {QuotaEngine::kDealerPage, "7", true, false,
         "額度已變更！尚未申報 交易商額度：0002 大華證券 FRA=7.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.work ? c.work : "own close") + (c.enter ? " entered" : ""));
        if (window)
            delete window.data();
        boxes.clear();
        TfrmQuota &w = queried();
        EXPECT_EQ(w.UnsavedWorkLine(), QString());
        w.PageControl1->setCurrentIndex(c.page);
        TRCGrid *g = w.grid(c.page);
        type(g, c.page == QuotaEngine::kTraderPage ? 3 : 1, 2, c.keys);
        if (c.enter)
            enter();
        else
            ASSERT_TRUE(g->RxEditor()->isVisible());
        if (c.work)
            EXPECT_EQ(w.UnsavedWorkLine(), u(c.work));
        boxes.answer(mrNo);
        if (c.ownClose)
            w.Close();
        else
            EXPECT_FALSE(w.MayLoseUnsavedWork());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(),
                  u("額度已變更！尚未申報\r\n關閉視窗將放棄這些變更，是否關閉？"));
        EXPECT_EQ(g->Cells(c.page == QuotaEngine::kTraderPage ? 3 : 1, 2),
                  c.enter ? (c.page == QuotaEngine::kTraderPage ? "7.5" : "7.0") : c.keys);
        EXPECT_TRUE(w.engine().page(c.page).changed());
    }
}

TEST_F(QuotaWindow, TheTestPopUpOnlyWhileTheTestMenuIsEnabledAndItAsks)
{
    TfrmQuota &w = queried();
    emit w.PageControl1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(w.PopupMenu1, nullptr);

    testMenu = true;
    emit w.PageControl1->customContextMenuRequested(QPoint(5, 5));
    ASSERT_NE(w.PopupMenu1, nullptr);
    w.PopupMenu1->hide();
    const QList<QAction *> items = w.PopupMenu1->actions();
    ASSERT_EQ(items.size(), int(QuotaEngine::TestItems().size()));
    EXPECT_EQ(items[6]->text(), u("上傳 103 回應"));
    boxes.answer(mrNo);
    items[6]->trigger();
    EXPECT_TRUE(main.records().empty());
    boxes.answer(mrYes);
    items[6]->trigger();
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"0105" + w.deskFrame().FormID() + "1011120000023"});

    // Disabled again: the pop-up is gone.
    testMenu = false;
    emit w.PageControl1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(w.PopupMenu1, nullptr);
}
