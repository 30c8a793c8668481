// The sizes the desks' windows open at, each desk's own: the deal query's
// height and the trade confirmation's client size, widened only where a
// text would be cut.
#include "CutTexts.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/TfrmForTransactionQuery.h"
#include "desks/bondoption/TOptConTrdFrm.h"
#include "desks/bondoption/TfrmOptTransactionQuery.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"
#include "platform/widgets/DialogCaption.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class DeskWindowSizes : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The login check always answers true, so every form opens as it does for a logged-in
        // dealer.
        setDeskLoggedIn([] { return true; });
    }
    void TearDown() override
    {
        setDeskLoggedIn({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(DeskWindowSizes, TheDealQueryOpensAtItsDesksHeight)
{
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    // The query forms open as subwindows of this 1200 x 900 area; it is unset at the end so no
    // later test finds it.
    Form::setMdiArea(&area);
    const struct {
        std::function<TDeskDealQueryForm *()> make;
        int height;
        int rowHeight; // the grid's default
    } cases[] = {
        {[] { return new TfrmFraTransactionQuery(); }, 330, 24},
        {[] { return new TfrmIrsTransactionQuery(); }, 330, 24},
        {[] { return new TfrmForTransactionQuery(); }, 200, 18},
        {[] { return new TfrmOptTransactionQuery(); }, 200, 21},
    };
    for (const auto &c : cases) {
        QPointer<TDeskDealQueryForm> w = c.make();
        SCOPED_TRACE(w->Caption().toStdString());
        w->Show();
        // Caption and borders included; a few pixels more where the rows
        // at this font need them.
        EXPECT_EQ(w->frame()->height(), std::max(c.height, w->frame()->minimumSizeHint().height()));
        EXPECT_LE(w->frame()->height(), c.height + 5);
        // The title row and the first row in view.
        const TRoseColoredGrid &g = *w->ShowGrid;
        EXPECT_EQ(g.DefaultRowHeight(), c.rowHeight);
        // Column 0 of row 1 stands for the first row under the title row; a rect with its bottom
        // above its top means the row is not shown.
        const TRect first = g.CellRect(0, 1);
        EXPECT_TRUE(first.Bottom > first.Top &&
                    first.Top + g.RowHeights(1) <= g.viewport()->height())
            << "row 1 out of view";
        w->Close();
        // Each form is deleted before the next case opens, so only one form is in the area at a
        // time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Form::setMdiArea(nullptr);
}

TEST_F(DeskWindowSizes, TheTradeConfirmationOpensAtItsFormsClientSize)
{
    const std::pair<std::function<TDeskForm *()>, QSize> cases[] = {
        {[] { return new TFraConTrdFrm(); }, {311, 200}},
        {[] { return new TIrsConTrdFrm(); }, {314, 220}},
        {[] { return new TForConTrdFrm(); }, {314, 220}},
        {[] { return new TOptConTrdFrm(); }, {321, 239}},
    };
    for (const auto &[make, client] : cases) {
        QPointer<TDeskForm> w = make();
        SCOPED_TRACE(w->Caption().toStdString());
        w->show();
        // Events are processed so the caption bar is laid out before its size hint is read.
        QCoreApplication::processEvents();
        auto *bar = w->findChild<DialogCaption *>();
        ASSERT_TRUE(bar);
        // The client area lies below the dialog's own caption bar.
        EXPECT_EQ(w->width(), client.width());
        const int caption = bar->sizeHint().height();
        // For the option form, a 321 x 239 client under a caption bar 20 pixels high expects a
        // height of 259.
        EXPECT_EQ(w->height(), std::max(client.height() + caption, w->minimumSizeHint().height()));
        // An empty result means no text in the form is cut.
        EXPECT_EQ(cutTexts(*w), "");
        w->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
