// The pick combo of the four desks' trade windows ("選擇契約", "選擇年限",
// "選擇債券" in the board's menu): Esc typed into it, its list down or
// closed, leaves it for the board, and where it floats over the board a
// right click on it shows the board's menu rather than its text's.
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "platform/widgets/Form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class TradeWindowCombo : public ::testing::Test
{
  public:
    void SetUp() override
    {
        setDeskLoggedIn([] { return true; });
        area.resize(1400, 600);
        area.show();
        Form::setMdiArea(&area);
    }
    void TearDown() override
    {
        setDeskLoggedIn([] { return false; });
        if (window)
            window->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setDeskLoggedIn({});
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    void open(TDeskTradeForm *w)
    {
        window = w;
        ASSERT_TRUE(w->registered());
        if (w->FutherContentLbl)
            w->FutherContentLbl->setText("Taibor");
        w->Show();
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
        settle();
        QApplication::setActiveWindow(&area);
        area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->frame()));
        settle();
    }
    // The pick item of the menu of a right click on the board: the combo
    // shows with its list down.
    void pickFromTheMenu()
    {
        TNuGrid *g = window->TradeInfoGrid;
        const TRect rc = g->CellRect(1, 1);
        QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        ASSERT_TRUE(window->popBondMenu->isVisible());
        QTest::mouseClick(window->popBondMenu, Qt::LeftButton, {},
                          window->popBondMenu->actionGeometry(window->mnuSelectBond).center());
        settle();
        ASSERT_TRUE(window->CboBond->isVisible());
        ASSERT_TRUE(window->CboBond->view()->isVisible());
    }
    // The pop-up a right click on the widget shows (closed at once, so that
    // a menu that runs its own loop ends too), or null.
    static QWidget *rightClickMenu(QWidget *on)
    {
        QPointer<QWidget> shown;
        QTimer::singleShot(0, on, [&shown] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        const QPoint at = on->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, on->mapToGlobal(at));
        QApplication::sendEvent(on, &e);
        QCoreApplication::processEvents();
        return shown;
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    QMdiArea area;
    QPointer<TDeskTradeForm> window;
};

} // namespace

TEST_F(TradeWindowCombo, EscLeavesItAndARightClickOnItShowsTheBoardsMenu)
{
    struct Desk {
        const char *name;
        std::function<TDeskTradeForm *()> make;
        bool floats; // over the board; else in the window's top panel, always shown
    };
    const Desk desks[] = {
        {"fra", [] { return new TfrmFraTrade(); }, true},
        {"irs", [] { return new TfrmIrsTrade(); }, true},
        {"bond forward", [] { return new TfrmForTrade(); }, true},
        {"bond option", [] { return new TfrmOptTrade(); }, false},
    };
    for (const Desk &d : desks) {
        SCOPED_TRACE(d.name);
        open(d.make());
        QComboBox *combo = window->CboBond;
        for (const bool listDown : {true, false}) {
            SCOPED_TRACE(listDown ? "list down" : "list closed");
            pickFromTheMenu();
            if (!listDown)
                combo->hidePopup();
            QTest::keyClick(listDown ? static_cast<QWidget *>(combo->view()) : combo->lineEdit(),
                            Qt::Key_Escape);
            settle();
            EXPECT_FALSE(combo->view()->isVisible());
            EXPECT_EQ(combo->isVisible(), !d.floats);
            EXPECT_TRUE(window->TradeInfoGrid->hasFocus());
        }
        if (d.floats) {
            pickFromTheMenu();
            combo->hidePopup();
            EXPECT_EQ(rightClickMenu(combo->lineEdit()), window->popBondMenu);
            EXPECT_TRUE(combo->isVisible()); // its menu's pick moves it there
        }
        window->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
