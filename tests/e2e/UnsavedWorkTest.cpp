// Typed work is never dropped without a word: every window that holds an add
// or modify not declared, or values typed and not sent, asks its own question
// on its close (Ctrl+F4), on "系統登出" and on "結束", first of all questions.
// No keeps the user logged in with the work as typed, and the window that was
// active is active again with the keys; Yes goes on. A forced logout asks
// nothing and logs what it dropped. Every window of the main menu's table is
// either driven here or named with the reason it holds no such work.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBpRange.h"
#include "admin/TfrmBrokerGRP.h"
#include "admin/TfrmQuota.h"
#include "admin/TfrmUserMaintain.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/session/TFIXMSG.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/common/TDeskInquiryAnswerForm.h"
#include "desks/common/TDeskInquiryForm.h"
#include "desks/common/TDeskQuoteForm.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/Big5Text.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace korz;

namespace
{

using korztest::waitFor;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kQuestionEnd = u("\r\n關閉視窗將放棄這些變更，是否關閉？");

// What the windows posted to themselves on the way, delivered.
void runPosted()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Keys into the widget; into a grid's editor once it opened. A character
// without a key of its own comes as the key event an input method gives.
void type(QWidget *w, const QString &keys)
{
    for (QChar k : keys) {
        QWidget *to = w;
        if (auto *g = qobject_cast<TMyCustomGrid *>(w))
            if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
                to = g->InplaceEditor();
        if (k.unicode() < 0x80) {
            QTest::keyClicks(to, QString(k));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QApplication::sendEvent(to, &press);
            QApplication::sendEvent(to, &release);
        }
        runPosted();
    }
}

// A click on a grid's cell, as the dealer makes it.
void click(TMyCustomGrid *g, int col, int row)
{
    g->setFocus();
    const TRect r = g->CellRect(col, row);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    runPosted();
}

// A window that holds typed work, and how a dealer gives it some.
struct WorkWindow {
    const char *className;
    const char *menuItem; // a rate index's sub-menu: its first index
    const char *headline; // the window's question's first line
    bool closeAsks;       // its own close asks (else it keeps the work)
    // Types the change into the window's widgets.
    std::function<void(Form &)> change;
    // The change still shows.
    std::function<bool(Form &)> kept;
};

// A menu window that holds no typed work in the rule's sense, and why.
struct NoWork {
    const char *className;
    const char *why;
};

const NoWork kNoWork[] = {
    {"TfrmFraTrade", "trades through its confirmation dialog, whose close is its cancel"},
    {"TfrmIrsTrade", "as the FRA trade window"},
    {"TfrmForTrade", "as the FRA trade window"},
    {"TfrmOptTrade", "as the FRA trade window"},
    {"TfrmFraTransactionQuery", "query conditions only"},
    {"TfrmIrsTransactionQuery", "query conditions only"},
    {"TfrmForTransactionQuery", "query conditions only"},
    {"TfrmOptTransactionQuery", "query conditions only"},
    {"TfrmFraMarket", "a board; its favourites and columns are stored at its close"},
    {"TfrmIrsMarket", "a board, as the FRA board"},
    {"TfrmForMarket", "a board, as the FRA board"},
    {"TfrmOptMarket", "a board, as the FRA board"},
    {"TIrsPublicMarketOuoteFrm", "shows the market's public quotes, nothing typed"},
    {"TfrmReports", "report conditions only"},
    {"TfrmBroadcast", "shows announcements, nothing typed"},
    {"TFrmBondQuery", "query conditions only"},
    {"TFrmBrokerQuery", "query conditions only"},
    {"TfrmOpenDateQuery", "query conditions only"},
    {"TfrmOptCalculator", "the terms of a question to the host; nothing it holds is declared"},
    {"TfrmBondMarket", "a board"},
    {"TfrmFixSetup", "its close is its cancel (close without writing); opens only logged out"},
};

class UnsavedWorkAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        registerFraWindows();
        registerIrsWindows();
        registerBondForwardWindows();
        registerBondOptionWindows();
        MainWindowAtGateway::SetUp();
    }

    std::string command(const std::string &line) { return gw().gw.command(line); }
    static std::string weeksAhead(int weeks)
    {
        return QDate::currentDate().addDays(7 * weeks).toString("yyyyMMdd").toStdString();
    }

    // The window the item opens, once open.
    Form *open(const WorkWindow &t)
    {
        QAction *item = nullptr;
        if (!waitFor([&] {
                item = main->Menu().item(t.menuItem);
                return item && item->isEnabled();
            }))
            return nullptr;
        if (QMenu *sub = item->menu()) {
            if (sub->actions().isEmpty())
                return nullptr;
            sub->actions().front()->trigger();
        } else {
            item->trigger();
        }
        Form *w = nullptr;
        waitFor([&] {
            for (Form *f : Form::mdiChildren())
                if (f->metaObject()->className() == std::string("korz::") + t.className)
                    w = f;
            return w != nullptr;
        });
        runPosted();
        return w;
    }

    // A quote window's row keyed as its grid hands keys over, then a rate
    // typed into the side's cell and left in the editor.
    static WorkWindow quoteWindow(const char *cls, const char *item, int row, int rateCol,
                                  std::vector<const char *> keys, const char *rate)
    {
        return {cls,
                item,
                "報價尚未送出！",
                true,
                [=](Form &f) {
                    auto &w = static_cast<TDeskQuoteForm &>(f);
                    for (size_t k = 0; k < keys.size(); ++k)
                        korztest::editQuoteCell(w.engine(), int(k), row, keys[k]);
                    click(w.DataGrid, rateCol, row);
                    type(w.DataGrid, u(rate));
                },
                [=](Form &f) {
                    auto &w = static_cast<TDeskQuoteForm &>(f);
                    return w.DataGrid->Editing() && w.DataGrid->RxEditor()->text() == u(rate);
                }};
    }

    // An inquiry window's amount typed.
    static WorkWindow inquiryWindow(const char *cls, const char *item)
    {
        return {cls, item, "詢價單尚未送出！", true,
                [](Form &f) {
                    auto &w = static_cast<TDeskInquiryForm &>(f);
                    w.edtMoney->setFocus();
                    w.edtMoney->selectAll();
                    type(w.edtMoney, u("7"));
                },
                [](Form &f) {
                    return static_cast<TDeskInquiryForm &>(f).edtMoney->text().contains('7');
                }};
    }

    // An inquiry from korzgw's inquirer, and a rate typed on it, not sent.
    WorkWindow answerWindow(const char *cls, const char *item, std::string ask, const char *rate)
    {
        return {cls, item, "報價尚未送出！", false,
                [=](Form &f) {
                    auto &w = static_cast<TDeskInquiryAnswerForm &>(f);
                    const std::string asked = command(ask);
                    ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
                    ASSERT_TRUE(waitFor([&] { return w.engine().inquiries().size() == 1; }))
                        << logText();
                    click(w.grdInquiry, w.engine().grid().rate(0), 1);
                    type(w.grdInquiry, u(rate));
                },
                [=](Form &f) {
                    auto &w = static_cast<TDeskInquiryAnswerForm &>(f);
                    return w.engine().cell(w.engine().grid().rate(0), 1) == rate;
                }};
    }

    std::vector<WorkWindow> workWindows()
    {
        const std::string forDate = weeksAhead(2), optDate = weeksAhead(4);
        return {
            // 修改 the FRA quote group 銀行同業 and move 0002 into it.
            {"TfrmBrokerGRP", "mnuBrokerGrp", "組合已變更！尚未申報", true,
             [](Form &f) {
                 BrokerGroupPage *p = static_cast<TfrmBrokerGRP &>(f).page(0);
                 QLineEdit *box = p->cboGroup->lineEdit();
                 box->setFocus();
                 box->selectAll();
                 type(box, u("銀行同業"));
                 QTest::keyClick(box, Qt::Key_Return);
                 QTest::mouseClick(p->buttons[size_t(GroupButton::Modify)], Qt::LeftButton);
                 const QList<QListWidgetItem *> dealer =
                     p->lstAll->findItems("0002", Qt::MatchStartsWith);
                 ASSERT_EQ(dealer.size(), 1);
                 QTest::mouseClick(p->lstAll->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   p->lstAll->visualItemRect(dealer.front()).center());
                 QTest::mouseClick(p->moves[0], Qt::LeftButton);
             },
             [](Form &f) {
                 BrokerGroupPage *p = static_cast<TfrmBrokerGRP &>(f).page(0);
                 return !p->lstSelected->findItems("0002", Qt::MatchStartsWith).isEmpty() &&
                        p->buttons[size_t(GroupButton::Send)]->isEnabled();
             }},
            // dealer1's FRA quota typed, not declared.
            {"TfrmQuota", "mnuQuota", "額度已變更！尚未申報", true,
             [](Form &f) {
                 auto &w = static_cast<TfrmQuota &>(f);
                 ASSERT_TRUE(waitFor([&] {
                     return !w.engine().busy() &&
                            w.engine().page(QuotaEngine::kTraderPage).rowCount() > 3;
                 }));
                 w.TraderGrid->setFocus();
                 w.TraderGrid->GotoCell(3, kQuotaFirstRow);
                 type(w.TraderGrid, u("60"));
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                 runPosted();
             },
             [](Form &f) {
                 return static_cast<TfrmQuota &>(f).TraderGrid->Cells(3, kQuotaFirstRow) ==
                        "60.0";
             }},
            // A user's name changed in 修改.
            {"TfrmUserMaintain", "mnuUserMaintain", "使用者資料已變更！尚未申報", true,
             [](Form &f) {
                 auto &w = static_cast<TfrmUserMaintain &>(f);
                 ASSERT_TRUE(
                     waitFor([&] { return w.engine().state() == UserState::Browsing; }));
                 QTest::mouseClick(w.btnUserModify, Qt::LeftButton);
                 w.edtName->setFocus();
                 w.edtName->end(false);
                 type(w.edtName, u("X"));
             },
             [](Form &f) {
                 return static_cast<TfrmUserMaintain &>(f).edtName->text().endsWith('X');
             }},
            // A company range typed by the manager; its own close sends it.
            {"TfrmBpRange", "mnuBpRange", "公司報價範圍已變更！尚未送出", false,
             [](Form &f) {
                 auto &w = static_cast<TfrmBpRange &>(f);
                 ASSERT_TRUE(waitFor([&] { return !w.engine().rangeList().empty(); }));
                 w.edtCompany[0]->setFocus();
                 w.edtCompany[0]->selectAll();
                 type(w.edtCompany[0], u("7"));
             },
             [](Form &f) { return static_cast<TfrmBpRange &>(f).edtCompany[0]->text() == "7"; }},
            inquiryWindow("TfrmFraInquiry", "mnuFraInquiry"),
            inquiryWindow("TfrmIrsInquiry", "mnuIRSInquiry"),
            inquiryWindow("TfrmForInquiry", "mnuForInquiry"),
            inquiryWindow("TfrmOptInquiry", "mnuOptInquiry"),
            quoteWindow("TfrmFraQuote", "mnuFraQuote", 1, 4, {"3x6", "**** - 全市場"}, "1.66"),
            quoteWindow("TfrmIrsQuote", "mnuIRSQuote", 2, 4, {"02", "**** - 全市場"}, "1.82"),
            quoteWindow("TfrmForQuote", "mnuForQuote", 2, 4, {"A140101", "**** - 全市場"}, "1.23"),
            quoteWindow("TfrmOptQuote", "mnuOptQuote", 2, 6,
                        {"A140101", "1.50", "01週", "**** - 全市場"}, "18.6"),
            answerWindow("TfrmFraInquiryC", "mnuFraInquiryC", "fra-ask manager1 01 0306 5", "1.66"),
            answerWindow("TfrmIrsInquiryC", "mnuIRSInquiryC", "irs-ask manager1 01 0206 3", "1.82"),
            answerWindow("TfrmForInquiryC", "mnuForInquiryC",
                         "for-ask manager1 A140101 " + forDate + " 5", "1.23"),
            answerWindow("TfrmOptInquiryC", "mnuOptInquiryC",
                         "opt-ask manager1 A140101 " + optDate + " 1.50 P V 5", "18.6"),
        };
    }

    // The login's files that the desk windows are made from.
    void filesIn()
    {
        for (const char *code : {"512", "532", "552", "572"})
            ASSERT_TRUE(waitFor([&] { return fileDownloaded(code); })) << code << logText();
        ASSERT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); }));
    }

    bool loggedIn() { return main->LoggedIn && main->FixMsg && main->FixMsg->Connected(); }
};

} // namespace

// Each window in turn: a change, then its close, "系統登出" and "結束", each
// answered No while the box takes the activation from the main window, which
// gets it back afterwards; then Yes, which goes on to the next question; then
// its close with Yes.
TEST_F(UnsavedWorkAtGateway, EveryWindowAsksItsQuestionFirstAndNoKeepsTheWorkAndTheKeys)
{
    const std::vector<WorkWindow> windows = workWindows();
    // Every window the main menu opens is driven here, or holds no typed work.
    std::set<std::string> listed;
    for (const NoWork &n : kNoWork)
        listed.insert(n.className);
    for (const WorkWindow &t : windows)
        EXPECT_TRUE(listed.insert(t.className).second) << t.className << " is listed twice";
    for (const ChildWindowEntry &e : childWindowTable())
        EXPECT_EQ(listed.count(e.className), 1u)
            << e.className << " opens from the menu and is neither driven nor without work";

    logIn("0001", "manager1", "boss1111");
    filesIn();
    main->activateWindow();
    for (const WorkWindow &t : windows) {
        SCOPED_TRACE(t.className);
        const QPointer<Form> w = open(t);
        ASSERT_TRUE(w) << logText();
        w->BringToFront();
        ASSERT_NO_FATAL_FAILURE(t.change(*w));
        ASSERT_TRUE(t.kept(*w));
        const QString question = u(t.headline) + kQuestionEnd;

        struct Way {
            const char *what;
            std::function<void()> run;
            bool asks;
        };
        const Way ways[] = {
            {"Ctrl+F4",
             [&] { QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier); },
             t.closeAsks},
            {"系統登出", [&] { main->MenuItem("mnuLogin")->trigger(); }, true},
            {"結束", [&] { main->MenuItem("mnuExit")->trigger(); }, true},
        };
        for (const Way &way : ways) {
            if (!way.asks)
                continue;
            SCOPED_TRACE(way.what);
            w->BringToFront();
            boxes.clear();
            boxes.answer(mrNo);
            // The box takes the activation, and the window manager gives it
            // back to the main window once the box has gone.
            boxes.onShow([](const MessageBoxRequest &) { QApplication::setActiveWindow(nullptr); });
            way.run();
            boxes.onShow({});
            QApplication::setActiveWindow(main.get());
            runPosted();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(w);
            ASSERT_EQ(boxes.count(), 1) << shownText();
            EXPECT_EQ(boxes.shown()[0].request.text, question);
            EXPECT_TRUE(loggedIn());
            EXPECT_TRUE(t.kept(*w));
            EXPECT_EQ(Form::mdiArea()->activeSubWindow(), w->frame());
            EXPECT_TRUE(w->isAncestorOf(main->focusWidget()))
                << (main->focusWidget() ? main->focusWidget()->metaObject()->className() : "");
        }

        // Yes goes on to the logout's or the exit's own question; No to that
        // leaves the keys where they were too.
        for (const auto &[item, next] : {std::pair{"mnuLogin", "確定登出系統？"},
                                         std::pair{"mnuExit", "確定離開 嶧川交易系統 ？"}}) {
            SCOPED_TRACE(item);
            w->BringToFront();
            boxes.clear();
            boxes.answer(mrYes).answer(mrNo);
            boxes.onShow([](const MessageBoxRequest &) { QApplication::setActiveWindow(nullptr); });
            main->MenuItem(item)->trigger();
            boxes.onShow({});
            QApplication::setActiveWindow(main.get());
            runPosted();
            ASSERT_TRUE(w);
            ASSERT_EQ(boxes.count(), 2) << shownText();
            EXPECT_EQ(boxes.shown()[0].request.text, question);
            EXPECT_EQ(boxes.shown()[1].request.text, u(next));
            EXPECT_TRUE(loggedIn());
            EXPECT_EQ(Form::mdiArea()->activeSubWindow(), w->frame());
            EXPECT_TRUE(w->isAncestorOf(main->focusWidget()))
                << (main->focusWidget() ? main->focusWidget()->metaObject()->className() : "");
        }

        // Its close: asked, Yes closes it; or, keeping the work, asks nothing.
        w->BringToFront();
        boxes.clear();
        if (t.closeAsks)
            boxes.answer(mrYes);
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        runPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(boxes.count(), t.closeAsks ? 1 : 0) << shownText();
        if (t.closeAsks) {
            EXPECT_TRUE(!w || !Form::mdiChildren().contains(w.data()));
        } else if (w && Form::mdiChildren().contains(w.data())) {
            // Minimised with its work: the typed rate taken back.
            EXPECT_EQ(w->WindowState(), Form::State::Minimized);
            auto &a = static_cast<TDeskInquiryAnswerForm &>(*w);
            a.engine().setCell(a.engine().grid().rate(0), 1, std::string());
        }
    }
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}

// A forced logout (the host's, a lost link) asks nothing, closes every window
// and logs, one line each, the work it dropped.
TEST_F(UnsavedWorkAtGateway, AForcedLogoutAsksNothingAndLogsWhatItDropped)
{
    logIn("0001", "manager1", "boss1111");
    filesIn();
    const std::vector<WorkWindow> windows = workWindows();
    std::vector<QPointer<Form>> opened;
    for (const WorkWindow &t : windows) {
        SCOPED_TRACE(t.className);
        opened.emplace_back(open(t));
        ASSERT_TRUE(opened.back()) << logText();
        opened.back()->BringToFront();
        ASSERT_NO_FATAL_FAILURE(t.change(*opened.back()));
    }
    // A quote window's edit ends when another window comes forward (as the
    // windows opened after it do): the others still hold their work.
    std::vector<std::string> dropped;
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].kept(*opened[i]))
            dropped.push_back(big5("登出放棄 ") + toBig5(opened[i]->Caption()) + big5("：") +
                              big5(windows[i].headline));
    EXPECT_GE(dropped.size(), windows.size() - 4);
    boxes.clear();
    main->ForcedLogout = true;
    main->Logout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.count(), 0) << shownText();
    EXPECT_FALSE(main->LoggedIn);
    for (const std::string &line : dropped) {
        bool logged = false;
        for (const auto &l : log->lines)
            logged = logged || (l.second == 1 && l.first.rfind(line, 0) == 0);
        EXPECT_TRUE(logged) << fromBig5(line).toStdString() << "\n" << logText();
    }
}
