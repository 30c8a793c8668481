// The inquiry windows' 詢價對象 list opens on any key typed into it, but the
// main window's keys stay the main window's. The dealer clicked into the
// list, closed it with Esc and typed Ctrl+F6: the Ctrl alone dropped the
// list, which then kept every Ctrl+F6; after Ctrl+Tab it stayed open over
// the next window, and Down, Return typed there picked another counterparty
// in the hidden inquiry.
#include "DealerKeys.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "desks/bondforward/TfrmForInquiry.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "desks/common/TDeskInquiryForm.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "platform/Clock.h"
#include "platform/widgets/Form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class InquiryTargetList : public ::testing::Test
{
  protected:
    InquiryTargetList()
    {
        const std::vector<TBrkGRPRec> groups = {{"****", big5("主要報價商"), "0002,0004"},
                                                {"0002", big5("大華證券"), "0002"},
                                                {"0004", big5("南山銀行"), "0004"}};
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0004=" + big5("南山銀行")};
        env.fra.InquiryGroups = env.irs.InquiryGroups = env.bf.InquiryGroups =
            env.opt.InquiryGroups = groups;
    }
    void SetUp() override
    {
        setDeskLoggedIn([] { return true; });
        env.user.Password = "pass1111";
        area.resize(1200, 700);
        area.show();
        Form::setMdiArea(&area);
    }
    void TearDown() override
    {
        setDeskLoggedIn([] { return false; });
        Form::setMdiArea(nullptr);
        setDeskLoggedIn({});
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }

    LoggedInDealer env;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
};

} // namespace

TEST_F(InquiryTargetList, NeverTakesTheMainWindowsKeys)
{
    struct Desk {
        const char *name;
        std::function<TDeskInquiryForm *()> open;
    } const desks[] = {
        {"FRA", [] { return new TfrmFraInquiry; }},
        {"IRS", [] { return new TfrmIrsInquiry; }},
        {"bond forward", [] { return new TfrmForInquiry; }},
        {"bond option", [] { return new TfrmOptInquiry; }},
    };
    struct Key {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool closes;
    } const keys[] = {
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, false},
        {"Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, false},
        {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, true},
    };
    for (const Desk &d : desks) {
        for (const Key &k : keys) {
            SCOPED_TRACE(std::string(d.name) + " " + k.what);
            QPointer<TDeskInquiryForm> next = d.open(), left = d.open();
            for (Form *f : {next.data(), left.data()})
                f->Show();
            QApplication::setActiveWindow(&area);
            settle();
            ASSERT_EQ(area.activeSubWindow(), left->frame());
            const QPointer<QComboBox> targets = left->cboBrokerName;
            const int chosen = targets->currentIndex();
            const auto listOpen = [&] { return targets && targets->view()->isVisible(); };

            // Clicked into, the list drops; Esc closes it.
            QTest::mouseClick(targets, Qt::LeftButton);
            EXPECT_TRUE(listOpen());
            typeKey(&area, Qt::Key_Escape);
            EXPECT_FALSE(listOpen());
            ASSERT_EQ(QApplication::focusWidget(), targets);

            // Ctrl, Shift or Alt alone is no key typed into it.
            for (Qt::Key alone : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt})
                typeKey(&area, alone);
            EXPECT_FALSE(listOpen()) << "a modifier alone dropped the list";

            typeKey(&area, k.key, k.mods);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(listOpen()) << "the list took the key";
            EXPECT_EQ(bool(left), !k.closes);
            EXPECT_EQ(area.activeSubWindow(), next->frame());
            EXPECT_TRUE(next->isAncestorOf(QApplication::focusWidget()));
            // Looking at the next window.
            typeKey(&area, Qt::Key_Down);
            typeKey(&area, Qt::Key_Return);
            EXPECT_FALSE(listOpen());
            if (targets)
                EXPECT_EQ(targets->currentIndex(), chosen);

            for (Form *f : {next.data(), left.data()})
                delete f;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
