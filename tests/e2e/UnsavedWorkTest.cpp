// Typed work is never dropped without a word: every window that holds an add
// or modify not declared, or values typed and not sent, asks its own question
// on its close (Ctrl+F4), on "系統登出" and on "結束", first of all questions.
// No keeps the user logged in with the work as typed, and the window that was
// active is active again with the keys; Yes goes on. Work taken back to what
// the host holds is none and is not asked about. A forced logout asks nothing
// and logs what it dropped. Every kind of work each window reports is made
// here (UnsavedWorkRows), and every other window of the program is named
// with the reason it holds no such work.
#include "MainWindowLogin.h"
#include "UnsavedWorkRows.h"
#include "WindowsWithoutWork.h"
#include "admin/AdminWindows.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/session/TFIXMSG.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/common/TDeskInquiryAnswerForm.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace korz;
using korztest::runPosted;
using korztest::WorkRow;

namespace
{

using korztest::waitFor;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kQuestionEnd = u("\r\n關閉視窗將放棄這些變更，是否關閉？");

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
    korztest::WorkContext context()
    {
        return {[this](const std::string &line) { return command(line); },
                [this] { return logText(); }};
    }

    // The window the item opens, once open (one already open comes forward).
    Form *open(const korztest::WorkRow &t)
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

// Every window of the program is driven in the typed-work table or named with
// the reason it holds no typed work, and a window named so holds none.
TEST(UnsavedWorkWindows, EveryWindowIsDrivenOrHoldsNoTypedWorkForAReason)
{
    std::set<std::string> listed;
    for (const korztest::NoWorkWindow &n : korztest::noWorkWindows()) {
        EXPECT_TRUE(listed.insert(n.className).second) << n.className << " is listed twice";
        EXPECT_FALSE(n.holdsWork) << n.className << " is listed without work (" << n.why
                                  << ") but holds some";
    }
    std::set<std::string> driven;
    for (const WorkRow &r : korztest::workRows())
        driven.insert(r.className);
    for (const std::string &c : driven)
        EXPECT_TRUE(listed.insert(c).second) << c << " is driven and listed without work";
    const std::vector<std::string> windows =
        korztest::windowClassesInSources(std::string(KORZ_SOURCE_DIR) + "/client");
    for (const std::string &c : windows)
        EXPECT_EQ(listed.count(c), 1u) << c << " is a window, neither driven nor without work";
    for (const std::string &c : listed)
        EXPECT_NE(std::find(windows.begin(), windows.end(), c), windows.end())
            << c << " is listed but is no window of the sources";
    // The main menu's windows among them.
    for (const ChildWindowEntry &e : childWindowTable())
        EXPECT_EQ(listed.count(e.className), 1u) << e.className;
}

// Each kind of work of each window in turn: made, it is reported as that
// kind, kept through a resize, and asked about by "系統登出", whose No keeps
// it; taken back to what the host holds, it is none, and "系統登出" asks only
// its own question. Every kind each window can report has its row.
TEST_F(UnsavedWorkAtGateway, EveryKindOfWorkIsAskedAboutAndNoneOnceTakenBack)
{
    logIn("0001", "manager1", "boss1111");
    filesIn();
    main->activateWindow();
    korztest::WorkContext ctx = context();
    std::map<std::string, std::set<WorkKind>> declared, made;
    const auto logoutAnsweredNo = [&] {
        boxes.clear();
        boxes.answer(mrNo);
        main->MenuItem("mnuLogin")->trigger();
        runPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const WorkRow &t : korztest::workRows()) {
        SCOPED_TRACE(std::string(t.className) + ": " + t.how);
        const QPointer<Form> w = open(t);
        ASSERT_TRUE(w) << logText();
        w->BringToFront();
        auto *held = dynamic_cast<HoldsUnsavedWork *>(w.data());
        ASSERT_NE(held, nullptr);
        const std::vector<WorkKind> kinds = held->WorkKinds();
        declared[t.className].insert(kinds.begin(), kinds.end());
        made[t.className].insert(t.kind);
        EXPECT_EQ(held->UnsavedWorkLine(), QString());

        ASSERT_NO_FATAL_FAILURE(t.make(ctx, *w));
        ASSERT_TRUE(t.kept(*w));
        HoldsUnsavedWork::Work work = held->UnsavedWork();
        EXPECT_EQ(work.headline, u(t.headline));
        EXPECT_EQ(work.kinds, std::vector<WorkKind>{t.kind});
        // A refresh of the window ends nothing.
        w->frame()->resize(w->frame()->size() + QSize(16, 8));
        runPosted();
        EXPECT_TRUE(t.kept(*w));

        logoutAnsweredNo();
        ASSERT_TRUE(w);
        ASSERT_EQ(boxes.count(), 1) << shownText();
        EXPECT_EQ(boxes.shown()[0].request.text, u(t.headline) + kQuestionEnd);
        EXPECT_TRUE(loggedIn());
        EXPECT_TRUE(t.kept(*w));

        ASSERT_NO_FATAL_FAILURE(t.undo(ctx, *w));
        EXPECT_EQ(held->UnsavedWorkLine(), QString());
        logoutAnsweredNo();
        ASSERT_TRUE(w);
        ASSERT_EQ(boxes.count(), 1) << shownText();
        EXPECT_EQ(boxes.shown()[0].request.text, u("確定登出系統？"));
        EXPECT_TRUE(loggedIn());

        // Closed for the next row; a quote window's, kept open, ends its edit.
        if (t.endsWhenLeft) {
            if (auto *g = w->findChild<TMyCustomGrid *>())
                if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
                    QTest::keyClick(g->InplaceEditor(), Qt::Key_Escape);
            runPosted();
            continue;
        }
        boxes.clear();
        boxes.answer(mrYes).answer(mrYes);
        w->BringToFront();
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        runPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(made, declared) << "every kind a window can report has its row";
    EXPECT_TRUE(loggedIn());
}

// Each window in turn: a change, then its close, "系統登出" and "結束", each
// answered No while the box takes the activation from the main window, which
// gets it back afterwards; then Yes, which goes on to the next question; then
// its close with Yes.
TEST_F(UnsavedWorkAtGateway, EveryWindowAsksItsQuestionFirstAndNoKeepsTheWorkAndTheKeys)
{
    const std::vector<WorkRow> windows = korztest::firstRowOfEachWindow();
    logIn("0001", "manager1", "boss1111");
    filesIn();
    main->activateWindow();
    korztest::WorkContext ctx = context();
    for (const WorkRow &t : windows) {
        SCOPED_TRACE(t.className);
        const QPointer<Form> w = open(t);
        ASSERT_TRUE(w) << logText();
        w->BringToFront();
        ASSERT_NO_FATAL_FAILURE(t.make(ctx, *w));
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
            for (const AnswerInquiry &inq : a.engine().inquiries())
                a.engine().setCell(a.engine().grid().rate(0), inq.Row, std::string());
            EXPECT_EQ(a.UnsavedWorkLine(), QString());
        }
    }
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();
}

// A forced logout (the host's, a lost link) asks nothing, closes every window
// and logs, one line each, the work it dropped: that of every window, but the
// quote windows', whose edit ended when the windows opened after them came
// forward, save the one brought forward last.
TEST_F(UnsavedWorkAtGateway, AForcedLogoutAsksNothingAndLogsWhatItDropped)
{
    logIn("0001", "manager1", "boss1111");
    filesIn();
    korztest::WorkContext ctx = context();
    const std::vector<WorkRow> windows = korztest::firstRowOfEachWindow();
    std::vector<QPointer<Form>> opened;
    for (const WorkRow &t : windows) {
        SCOPED_TRACE(t.className);
        opened.emplace_back(open(t));
        ASSERT_TRUE(opened.back()) << logText();
        opened.back()->BringToFront();
        ASSERT_NO_FATAL_FAILURE(t.make(ctx, *opened.back()));
        ASSERT_TRUE(t.kept(*opened.back()));
    }
    // Back to the first quote window, whose work is typed again.
    const auto quote = std::find_if(windows.begin(), windows.end(),
                                    [](const WorkRow &t) { return t.endsWhenLeft; });
    ASSERT_NE(quote, windows.end());
    const QPointer<Form> last = opened[size_t(quote - windows.begin())];
    last->BringToFront();
    runPosted();
    ASSERT_NO_FATAL_FAILURE(quote->make(ctx, *last));
    std::vector<std::string> dropped, notHeld;
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i].className);
        const bool holds = !windows[i].endsWhenLeft || opened[i] == last;
        EXPECT_EQ(windows[i].kept(*opened[i]), holds);
        const std::string line = big5("登出放棄 ") + toBig5(opened[i]->Caption()) + big5("：") +
                                 big5(windows[i].headline);
        (holds ? dropped : notHeld).push_back(line);
    }
    boxes.clear();
    main->ForcedLogout = true;
    main->Logout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.count(), 0) << shownText();
    EXPECT_FALSE(main->LoggedIn);
    const auto logged = [&](const std::string &line) {
        for (const auto &l : log->lines)
            if (l.second == 1 && l.first.rfind(line, 0) == 0)
                return true;
        return false;
    };
    for (const std::string &line : dropped)
        EXPECT_TRUE(logged(line)) << fromBig5(line).toStdString() << "\n" << logText();
    for (const std::string &line : notHeld)
        EXPECT_FALSE(logged(line)) << fromBig5(line).toStdString() << "\n" << logText();
}
