// A desk's inquiry window as the active MDI child of a test area, while the
// dealer is logged in (until the test ends), fed records as the main window
// dispatches them; its confirmation dialogs are closed at the end.
#ifndef KORZ_TESTS_INQUIRYWINDOWFIXTURE_H
#define KORZ_TESTS_INQUIRYWINDOWFIXTURE_H

#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Clock.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korztest
{

// A desk's test sets its inquiry groups (and what else its window reads) in
// its constructor, before the window opens.
template <class Window, class Dialog> class InquiryWindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        korz::setDeskLoggedIn([] { return true; });
        env.user.Password = "pass1111";
        area.resize(areaWidth, 600);
        area.show();
        korz::Form::setMdiArea(&area);
        window = open();
        ASSERT_TRUE(window);
        area.activateWindow();
        QApplication::setActiveWindow(&area);
        area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(window->frame()));
    }
    // A window as the main window opens it from the menu; null when it
    // refused to open.
    Window *open()
    {
        auto *w = new Window();
        if (!w->registered())
            return nullptr;
        prepare(*w);
        w->Show();
        settle();
        return w;
    }
    // What the main window gives a new window before it shows.
    virtual void prepare(Window &) {}
    void TearDown() override
    {
        korz::setDeskLoggedIn([] { return false; });
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dialog *>(w))
                d->Close();
        for (auto &w : others)
            if (w)
                w->Close();
        if (window)
            window->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        korz::Form::setMdiArea(nullptr);
        korz::setDeskLoggedIn({});
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    void receive(const std::string &rec)
    {
        korz::SendMessage(window->Handle(), korz::WM_DISPATCHDATA, korz::cmTCPData, rec);
        settle();
    }
    std::string formId() const { return window->deskFrame().FormID(); }
    // The confirmation dialog that opened (the last one), null when none did.
    Dialog *openDialog() const
    {
        Dialog *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<Dialog *>(w); c && c->registered())
                found = c;
        return found;
    }

    int areaWidth = 1000;
    LoggedInDealer env;
    MainStandIn main;
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
    korz::ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<Window> window;
    // Further windows a test opened, closed with it.
    std::vector<QPointer<korz::Form>> others;
};

} // namespace korztest

#endif
