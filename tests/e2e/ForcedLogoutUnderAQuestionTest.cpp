// A forced logout while a question or any other nested loop is open:
// records go on while a box, a dialog or a drag is up, and korzgw's reset of
// the terminal logs the dealer out there, closing the window the question or
// the loop is for. What runs after it runs on no freed window (the sanitizer
// suite), the logout runs once, nothing more is asked, and the closed window
// writes, sends and shows nothing.
#include "FraInquiryDriving.h"
#include "MainWindowLogin.h"
#include "ScriptedFileDialogs.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmQuota.h"
#include "components/nugrid/TNuGrid.h"
#include "components/print/TfrmPreview.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/main/WindowGroupStore.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "platform/Big5Text.h"
#include "platform/ModalWait.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class ForcedLogoutUnderAQuestion : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        registerFraWindows();
        registerIrsWindows();
        MainWindowAtGateway::SetUp();
    }
    void ctrlF4()
    {
        QApplication::setActiveWindow(main.get());
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    }

    // The quota window with dealer1's FRA quota typed as 60, not declared.
    Form *quotaChanged()
    {
        main->MenuItem("mnuQuota")->trigger();
        TfrmQuota *w = nullptr;
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmQuota *>(f))
                w = q;
        if (!w || !waitFor([&] {
                return !w->engine().busy() && w->engine().queue().empty() &&
                       w->engine().page(QuotaEngine::kTraderPage).rowCount() > 3;
            }))
            return nullptr;
        const QuotaPage &p = w->engine().page(QuotaEngine::kTraderPage);
        for (int r = kQuotaFirstRow; r < p.rowCount(); ++r)
            if (p.cell(1, r).compare(0, 7, "dealer1") == 0)
                w->TraderGrid->GotoCell(3, r);
        w->TraderGrid->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        return p.changed() ? w : nullptr;
    }

    // The first window a desk menu's item opens (a rate index's, in its
    // sub-menu), once there.
    template <class Window> Window *openDeskWindow(const char *item)
    {
        QAction *a = nullptr;
        if (!waitFor([&] {
                a = main->Menu().item(item);
                return a && a->isEnabled();
            }))
            return nullptr;
        if (QMenu *sub = a->menu()) {
            if (sub->actions().isEmpty())
                return nullptr;
            a = sub->actions().front();
        }
        a->trigger();
        Window *w = nullptr;
        waitFor([&] {
            for (Form *f : Form::mdiChildren())
                if (auto *x = qobject_cast<Window *>(f))
                    w = x;
            return w != nullptr;
        });
        return w;
    }

    // The FRA market board once its files are shown: a download the logout
    // cut would be the board's own error.
    Form *marketShown()
    {
        auto *w = openDeskWindow<TfrmFraMarket>("mnuFraMarket");
        return w && waitFor([w] { return w->engine().buttonsEnabled(); }) ? w : nullptr;
    }
    // The FRA trade board of Taibor once its quotes may be picked.
    Form *tradeShown()
    {
        auto *w = openDeskWindow<TfrmFraTrade>("mnuFraTrade");
        return w && waitFor([w] { return w->engine().selectionEnabled(); }) ? w : nullptr;
    }

    // The IRS and the FRA inquiry window, each with an amount typed and not
    // sent; the FRA one is active, so the logout asks about it first.
    Form *twoInquiriesTyped()
    {
        const auto typeAmount = [](TDeskInquiryForm *w) {
            w->edtMoney->setFocus();
            w->edtMoney->selectAll();
            QTest::keyClicks(w->edtMoney, QStringLiteral("7"));
            return !w->UnsavedWorkLine().isEmpty();
        };
        TfrmIrsInquiry *irs = openDeskWindow<TfrmIrsInquiry>("mnuIRSInquiry");
        if (!irs || !typeAmount(irs))
            return nullptr;
        TfrmFraInquiry *fra = korztest::openFraInquiry(*main, QStringLiteral("Taibor"));
        if (!fra || !typeAmount(fra))
            return nullptr;
        fra->BringToFront();
        return fra;
    }

    // An FRA inquiry korzgw accepted.
    Form *inquiryAccepted()
    {
        TfrmFraInquiry *w = korztest::openFraInquiry(*main, QStringLiteral("Taibor"));
        if (!w)
            return nullptr;
        korztest::askMainQuoters(*w);
        const QPointer<TfrmFraInquiry> alive(w);
        return waitFor([&] { return alive && alive->engine().inquiryAccepted(); }) ? w : nullptr;
    }

    // The inquiry answer window with its buy quote dealt, the buy rate's cell
    // current: a key typed there is refused with a box.
    Form *answerDealt()
    {
        using E = InquiryAnswerEngine;
        const std::string asked = gw().gw.command("fra-ask dealer1 01 0306 5");
        if (asked.rfind("OK ", 0) != 0)
            return nullptr;
        QPointer<TfrmFraInquiryC> w;
        const auto state = [&](const char *utf8) {
            return waitFor([&] {
                for (Form *f : Form::mdiChildren())
                    if (auto *a = qobject_cast<TfrmFraInquiryC *>(f))
                        w = a;
                return w && w->engine().inquiries().size() == 1 &&
                       (!utf8 ||
                        w->grdInquiry->CellText(E::cBuyState, 1) == QString::fromUtf8(utf8));
            });
        };
        if (!state(nullptr))
            return nullptr;
        w->engine().setCell(E::cBuyRate, 1, "1.65");
        w->grdInquiry->SetCells(E::cBuyRate, 1, "1.65");
        QTest::mouseClick(w->buttonsOfRow(1).quote, Qt::LeftButton);
        if (!state("已報價"))
            return nullptr;
        const std::string ticket = w->engine().quotes()[0].QuoteTicket;
        if (gw().gw.command("fra-take " + asked.substr(3) + " " + ticket).rfind("OK ", 0) != 0 ||
            !state("成交"))
            return nullptr;
        QApplication::setActiveWindow(main.get());
        w->grdInquiry->SetCol(E::cBuyRate);
        w->grdInquiry->SetRow(1);
        w->grdInquiry->setFocus();
        return w;
    }

    int logouts() const
    {
        int n = 0;
        for (const auto &l : log->lines)
            n += l.first == big5("FIX 連線中斷完成");
        return n;
    }
    // What the windows sent, or tried to, once the link was down (the
    // logout's own list of the work it dropped aside).
    std::string sentAfterTheLogout() const
    {
        std::string sent;
        bool down = false;
        for (const auto &l : log->lines) {
            down = down || l.first == big5("FIX 連線中斷完成");
            if (down && l.first.find(big5("送出")) != std::string::npos &&
                l.first.rfind(big5("登出放棄 "), 0) != 0)
                sent += fromBig5(l.first).toStdString() + "\n";
        }
        return sent;
    }
};

} // namespace

// Each box a dealer may be answering when korzgw resets his terminal: a
// window's own close question (typed Ctrl+F4), a refusal of a key typed into
// a grid, the logout's questions and the exit's, and the relogin notice of a
// restored link. The reset is delivered while the box is up, and the event
// loop runs there as under a box on the screen; then the box is answered.
TEST_F(ForcedLogoutUnderAQuestion, IsTheOnlyLogoutAndNothingRunsOnTheWindowItClosed)
{
    struct Case {
        const char *what;
        const char *user, *password;
        std::function<Form *()> open; // the window the question is about, if any
        std::function<void()> ask;
        const char *question;
        int answer = mrYes;
        bool exits = false;
    };
    const Case cases[] = {
        {"the quota window's close", "manager1", "boss1111", [this] { return quotaChanged(); },
         [this] { ctrlF4(); }, "額度已變更！尚未申報\r\n關閉視窗將放棄這些變更，是否關閉？"},
        {"the inquiry window's close", "dealer1", "pass1111", [this] { return inquiryAccepted(); },
         [this] { ctrlF4(); }, "關閉此視窗將會刪除此詢價單,確定關閉視窗？"},
        {"a key the inquiry answer window refuses", "dealer1", "pass1111",
         [this] { return answerDealt(); },
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_1); }, "成交,不可修改！", mrOk},
        {"the logout", "dealer1", "pass1111", nullptr,
         [this] { main->MenuItem("mnuLogin")->trigger(); }, "確定登出系統？"},
        {"the quota window's question at the logout", "manager1", "boss1111",
         [this] { return quotaChanged(); }, [this] { main->MenuItem("mnuLogin")->trigger(); },
         "額度已變更！尚未申報\r\n關閉視窗將放棄這些變更，是否關閉？"},
        // The logout closed the other window too: it is asked nothing.
        {"the first of two windows' questions at the logout", "dealer1", "pass1111",
         [this] { return twoInquiriesTyped(); }, [this] { main->MenuItem("mnuLogin")->trigger(); },
         "詢價單尚未送出！\r\n關閉視窗將放棄這些變更，是否關閉？"},
        {"the relogin notice", "dealer1", "pass1111", nullptr,
         [this] {
             ASSERT_EQ(gw().gw.command("notice 0298 0001 dealer1"), "OK 1");
             ASSERT_TRUE(waitFor([this] { return boxes.count() > 0; }));
         },
         "系統已恢復連線，請重新登入！", mrOk},
        // Last: the program ends.
        {"the exit", "dealer1", "pass1111", nullptr,
         [this] { main->MenuItem("mnuExit")->trigger(); }, "確定離開 嶧川交易系統 ？", mrYes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logIn("0001", c.user, c.password);
        const QPointer<Form> window = c.open ? c.open() : nullptr;
        ASSERT_EQ(window.isNull(), !c.open) << logText();
        boxes.clear();
        log->lines.clear();
        bool reset = false;
        boxes.onShow([&](const MessageBoxRequest &r) {
            if (reset || r.text != QString::fromUtf8(c.question))
                return;
            reset = true;
            ASSERT_EQ(gw().gw.command("reset KORZT011"), "OK 1");
            // The box's own event loop: the logout closes the windows there.
            ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        boxes.answer(c.answer);
        c.ask();
        boxes.onShow({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reset);
        ASSERT_EQ(boxes.count(), 1) << shownText();
        EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8(c.question));
        EXPECT_FALSE(main->LoggedIn);
        EXPECT_EQ(logouts(), 1) << logText();
        EXPECT_EQ(sentAfterTheLogout(), "");
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(ends.count, c.exits ? 1 : 0);
        if (c.exits)
            expectedEnds = 1;
        else
            main->MenuItem("mnuLogin")->trigger();
    }
}

// Each kind of nested loop a dealer may be in when korzgw resets his
// terminal: a save and an open file dialog, a modal window, the drag of a
// board's detail row, the print preview and its PDF file dialog, the deal
// query's sort dialog and the window-group dialog. The reset is delivered
// once the loop runs (ModalWait::atNextLoop), where records arrive on the
// screen: the window the loop is for is released there and held until the
// loop has returned; the loop then answers nothing (a name the dealer typed
// into the dialog counts for nothing) and the window goes. One logout,
// nothing written, sent or shown for it. The client's context menus open no
// loop (a popup): one goes with its window.
TEST_F(ForcedLogoutUnderAQuestion, UnderEveryKindOfLoopTheWindowDoesNothingMore)
{
    struct Under {
        ScriptedFileDialogs dialogs;
        std::function<void()> logout; // delivers the reset; the loop is open
        std::string file;             // what the loop would have written
        std::string before;           // the file's text while the loop is open
        bool existed = false;         // and whether it was there
    };
    const auto exported = [](const char *name) { return plixAP->GetExportsDir() + name; };
    const auto answer = [](Under &u, const std::string &path) {
        u.file = path;
        u.dialogs.answer(QFile::decodeName(path.c_str()));
    };
    const auto writtenTo = [](const Under &u) {
        const bool there = QFile::exists(QFile::decodeName(u.file.c_str()));
        return there != u.existed || korztest::readFileBytes(u.file) != u.before
                   ? u.file + " written"
                   : std::string();
    };
    // A press on the detail grid's row and a move of more than 10 px.
    const auto dragRow = [](TSortGrid *g) {
        const TRect r = g->CellRect(0, 1);
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mousePress(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(0, 12);
        QMouseEvent move(QEvent::MouseMove, to, g->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &move);
    };
    struct Case {
        const char *what;
        const char *user, *password;
        std::function<Form *()> open; // the window the loop is for
        std::function<void(Form &, Under &)> run;
        std::function<std::string(const Under &)> leftBehind; // "" for nothing
        // Where the reset comes: in the loop of a ModalWait, in a loop Qt's
        // widget runs itself (the row delivers it), or after the action.
        enum { InAWait, InQtsLoop, After } at = InAWait;
    };
    const Case cases[] = {
        {"the quota window's 匯出, a save dialog", "manager1", "boss1111",
         [this] { return quotaShown(); },
         [&](Form &w, Under &u) {
             answer(u, exported("q1.txt"));
             QTest::mouseClick(static_cast<TfrmQuota &>(w).sbExport, Qt::LeftButton);
         },
         writtenTo},
        {"the quota window's 匯入, an open dialog", "manager1", "boss1111",
         [this] { return quotaShown(); },
         [&](Form &w, Under &u) {
             answer(u, exported("q0.txt"));
             QDir().mkpath(QFile::decodeName(plixAP->GetExportsDir().c_str()));
             korztest::writeFileBytes(u.file, "dealer1   0000000060\r\n");
             QTest::mouseClick(static_cast<TfrmQuota &>(w).sbImport, Qt::LeftButton);
         },
         [this](const Under &) {
             return logText().find("匯入") != std::string::npos ? "imported:\n" + logText() : "";
         }},
        {"a trade board's 記憶密碼, a modal window", "dealer1", "pass1111",
         [this] { return tradeShown(); },
         [](Form &w, Under &) { static_cast<TfrmFraTrade &>(w).mnuMemorizePassword->trigger(); },
         [](const Under &) {
             return UserData && UserData->RememberPassword ? "the password remembered" : "";
         }},
        {"the drag of a market board's detail row", "dealer1", "pass1111",
         [this] { return marketShown(); },
         [&](Form &w, Under &) { dragRow(static_cast<TfrmFraMarket &>(w).DetailGrid); },
         [](const Under &) { return std::string(); }},
        {"a trade board's context menu", "dealer1", "pass1111", [this] { return tradeShown(); },
         [](Form &w, Under &) {
             auto &board = static_cast<TfrmFraTrade &>(w);
             const TRect r = board.TradeInfoGrid->CellRect(1, 1);
             QTest::mousePress(board.TradeInfoGrid->viewport(), Qt::RightButton, Qt::NoModifier,
                               QPoint(r.Left + 2, r.Top + 2));
             ASSERT_TRUE(board.popBondMenu->isVisible());
         },
         [](const Under &) { return QApplication::activePopupWidget() ? "a menu still open" : ""; },
         Case::After},
        // Qt's own widgets run loops of their own, which guard their widget
        // themselves: freed there at once, as outside a wait, the window
        // takes the menu along and nothing of the client runs after it.
        {"a scroll bar's own context menu", "dealer1", "pass1111", [this] { return marketShown(); },
         [](Form &w, Under &u) {
             QScrollBar *bar = static_cast<TfrmFraMarket &>(w).AllGrid->verticalScrollBar();
             QTimer::singleShot(0, [&u] { u.logout(); });
             const QPoint at(2, 2);
             QContextMenuEvent menu(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
             QApplication::sendEvent(bar, &menu);
         },
         [](const Under &) { return QApplication::activePopupWidget() ? "a menu still open" : ""; },
         Case::InQtsLoop},
        {"the print preview", "manager1", "boss1111", [this] { return quotaShown(); },
         [](Form &w, Under &) {
             QTest::mouseClick(static_cast<TfrmQuota &>(w).sbPrint, Qt::LeftButton);
         },
         [](const Under &) {
             return QApplication::activeModalWidget() ? "a modal window still open" : "";
         }},
        {"the print preview's PDF file dialog", "manager1", "boss1111",
         [this] { return quotaShown(); },
         [&](Form &w, Under &u) {
             answer(u, exported("q1.pdf"));
             // In the preview's loop, 列印 asks for the PDF's name: the reset
             // comes in that dialog's loop.
             ModalWait::atNextLoop([&u] {
                 ModalWait::atNextLoop(u.logout);
                 auto *preview = qobject_cast<TfrmPreview *>(QApplication::activeModalWidget());
                 ASSERT_NE(preview, nullptr);
                 preview->btnPrint->click();
             });
             QTest::mouseClick(static_cast<TfrmQuota &>(w).sbPrint, Qt::LeftButton);
         },
         writtenTo},
        {"the deal query's sort dialog", "dealer1", "pass1111",
         [this]() -> Form * {
             auto *w = openDeskWindow<TfrmFraTransactionQuery>("mnuFraTransactionQuery");
             return w && waitFor([w] { return w->engine().queryEnabled(); }) ? w : nullptr;
         },
         [](Form &w, Under &) {
             QTest::mouseClick(static_cast<TfrmFraTransactionQuery &>(w).BtnSort, Qt::LeftButton);
         },
         [](const Under &) {
             return QApplication::activeModalWidget() ? "a modal window still open" : "";
         }},
        {"the window-group dialog", "dealer1", "pass1111", [this] { return marketShown(); },
         [this](Form &, Under &u) {
             u.file = plixAP->UserDir + WindowGroupStore::IndexFileName;
             main->MenuItem("mnuWinGrp")->trigger();
         },
         writtenTo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logIn("0001", c.user, c.password);
        const QPointer<Form> window = c.open();
        ASSERT_TRUE(window) << logText();
        Under under;
        boxes.clear();
        log->lines.clear();
        bool reset = false;
        under.logout = [&] {
            reset = true;
            under.before = korztest::readFileBytes(under.file);
            under.existed = QFile::exists(QFile::decodeName(under.file.c_str()));
            ASSERT_EQ(gw().gw.command("reset KORZT011"), "OK 1");
            ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
            // The loop's own deletions: the window, closed, is only held.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (c.at == Case::InAWait)
                EXPECT_TRUE(window && window->frame()->isHidden()) << "freed under its loop";
        };
        // A loop outside a wait would wait here for ever, the reset never
        // delivered: once one runs, the guard ends it and the row fails.
        bool outside = false;
        QTimer guard;
        guard.setInterval(0);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            QWidget *loop = QApplication::activeModalWidget();
            if (!loop)
                loop = QApplication::activePopupWidget();
            if (reset) {
                guard.stop();
            } else if (loop) {
                outside = true;
                loop->close();
            }
        });
        if (c.at == Case::InAWait) {
            ModalWait::atNextLoop(under.logout);
            guard.start();
        }
        c.run(*window, under);
        ModalWait::atNextLoop({});
        guard.stop();
        if (c.at == Case::After)
            under.logout();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(outside) << "a loop ran outside ModalWait";
        EXPECT_TRUE(reset);
        EXPECT_FALSE(main->LoggedIn);
        EXPECT_EQ(logouts(), 1) << logText();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(boxes.count(), 0) << shownText();
        EXPECT_EQ(sentAfterTheLogout(), "");
        EXPECT_EQ(c.leftBehind(under), "");
        // A row that failed to log out leaves the next one a clean start.
        if (main->LoggedIn) {
            gw().gw.command("reset KORZT011");
            waitFor([this] { return !main->LoggedIn; });
        }
        main->MenuItem("mnuLogin")->trigger();
    }
}
