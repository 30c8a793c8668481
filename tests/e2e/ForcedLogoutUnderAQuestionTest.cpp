// A forced logout while a question is open: records go on while a box is up,
// and korzgw's reset of the terminal logs the dealer out there, closing the
// window the question is about. Answering it afterwards runs on no freed
// window (the sanitizer suite), the logout runs once, nothing more is asked
// and the closed window sends nothing.
#include "FraInquiryDriving.h"
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmQuota.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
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
    // What the windows sent, or tried to, once the link was down.
    std::string sentAfterTheLogout() const
    {
        std::string sent;
        bool down = false;
        for (const auto &l : log->lines) {
            down = down || l.first == big5("FIX 連線中斷完成");
            if (down && l.first.find(big5("送出")) != std::string::npos)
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
