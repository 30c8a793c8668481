// A desk's quote window as an MDI child of a test area, as in the main
// window, its placement kept in the test's own registry; keys go to the
// focused widget (the grid's editor once one is open).
#ifndef KORZ_TESTS_QUOTEWINDOWFIXTURE_H
#define KORZ_TESTS_QUOTEWINDOWFIXTURE_H

#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "platform/Clock.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/FormPlacement.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace korztest
{

template <class Window> class QuoteWindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        korz::FormPlacement::setRegistryFile(QString::fromStdString(env.dir.path().toStdString()) +
                                             QStringLiteral("/registry.ini"));
        area.resize(areaWidth, 600);
        area.show();
        korz::Form::setMdiArea(&area);
        openWindow();
    }
    void openWindow()
    {
        window = new Window();
        ASSERT_TRUE(window->registered());
        prepare(*window);
        window->Show();
        QApplication::setActiveWindow(window);
        grid()->setFocus();
        settle();
    }
    // What the main window gives the new window before it shows.
    virtual void prepare(Window &) {}
    void closeWindow()
    {
        if (window) {
            window->PrepareClose();
            window->Close();
        }
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override
    {
        closeWindow();
        korz::Form::setMdiArea(nullptr);
        korz::FormPlacement::setRegistryFile(QString());
    }
    korz::TRoseColoredGrid *grid() const { return window->DataGrid; }
    QWidget *target() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : grid();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    void type(const char *text)
    {
        QTest::keyClicks(target(), QString::fromUtf8(text));
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(target(), k, m);
        settle();
    }
    std::string cell(int c, int r) const { return grid()->Cells(c, r); }

    int areaWidth = 1000;
    QMdiArea area;
    LoggedInDealer env;
    MainStandIn main;
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
    korz::ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    Window *window = nullptr;
};

} // namespace korztest

#endif
