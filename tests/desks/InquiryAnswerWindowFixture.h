// A desk's inquiry answer window as an MDI child of a test area, while the
// dealer is logged in (until the test ends), fed records as the main window
// dispatches them.
#ifndef KORZ_TESTS_INQUIRYANSWERWINDOWFIXTURE_H
#define KORZ_TESTS_INQUIRYANSWERWINDOWFIXTURE_H

#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Clock.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace korztest
{

template <class Window> class InquiryAnswerWindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        korz::setDeskLoggedIn([this] { return loggedIn; });
        area.resize(1300, 500);
        area.show();
        korz::Form::setMdiArea(&area);
        if (opensAtOnce)
            open();
    }
    // The window as the main window opens it for an arriving inquiry (or
    // from the menu).
    void open()
    {
        window = new Window();
        ASSERT_TRUE(window->registered());
        window->Show();
        settle();
    }
    void TearDown() override
    {
        loggedIn = false;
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
    std::string formID() const { return window->deskFrame().FormID(); }
    void receive(const std::string &rec)
    {
        korz::SendMessage(window->Handle(), korz::WM_DISPATCHDATA, korz::cmTCPData, rec);
        settle();
    }
    // Clicks a cell, as the dealer would.
    void clickCell(int col, int row)
    {
        korz::TNuGrid *g = window->grdInquiry;
        QApplication::setActiveWindow(window);
        g->setFocus();
        const korz::TRect r = g->CellRect(col, row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        settle();
    }
    // The widget that has the keys: the cell's editor while it is open.
    QWidget *keyTarget() const
    {
        korz::TNuGrid *g = window->grdInquiry;
        return g->InplaceEditor() && g->InplaceEditor()->isVisible()
                   ? static_cast<QWidget *>(g->InplaceEditor())
                   : static_cast<QWidget *>(g);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), k, mods);
        settle();
    }
    // Types into a cell through the grid, as the dealer would: the click
    // lands on that cell.
    void typeInto(int col, int row, const char *keys)
    {
        clickCell(col, row);
        EXPECT_EQ(window->grdInquiry->Col(), col);
        EXPECT_EQ(window->grdInquiry->Row(), row);
        for (const char *k = keys; *k; ++k) {
            QTest::keyClick(keyTarget(), *k);
            settle();
        }
    }
    QString shown(int col, int row = 1) const { return window->grdInquiry->CellText(col, row); }
    // A rate typed into the row's buy rate, Right, another rate: Right at the
    // end of the typed rate moves on (inside it, only the caret), so the
    // second lands in the sell rate, and Alt+S quotes both sides (rates
    // given in the desk's order).
    void rightMovesToTheSellRate(int row, const char *buy, const char *sell)
    {
        const korz::AnswerGrid &g = window->engine().grid();
        typeInto(g.rate(0), row, buy);
        // Inside the text Right moves the caret; at its end, the cell.
        key(Qt::Key_Left);
        key(Qt::Key_Right);
        EXPECT_EQ(window->grdInquiry->Col(), g.rate(0));
        key(Qt::Key_Right);
        EXPECT_EQ(window->grdInquiry->Col(), g.rate(1));
        for (const char *k = sell; *k; ++k) {
            QTest::keyClick(keyTarget(), *k);
            settle();
        }
        EXPECT_EQ(window->engine().cell(g.rate(0), row), buy);
        EXPECT_EQ(window->engine().cell(g.rate(1), row), sell);
        main.clear();
        key(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(main.records().size(), 2u);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    }

    bool opensAtOnce = true;
    LoggedInDealer env;
    MainStandIn main;
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
    korz::ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    QMdiArea area;
    QPointer<Window> window;
    bool loggedIn = true;
};

} // namespace korztest

#endif
