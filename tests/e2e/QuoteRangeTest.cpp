// The quote range and announcements windows against korzgw: manager1 sets
// his firm's FRA company range and reads it back in a new window; an
// announcement added with korzgw's "announce" shows in the open window, and
// an urgent one opens the closed window.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBpRange.h"
#include "admin/TfrmBroadcast.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class QuoteRangesAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    template <class Window> Window *open() const
    {
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<Window *>(f))
                if (w->registered())
                    return w;
        return nullptr;
    }
    template <class Window> Window *openFromMenu(const char *item)
    {
        QAction *a = nullptr;
        if (!waitFor([&] {
                a = main->Menu().item(item);
                return a && a->isEnabled();
            }))
            return nullptr;
        a->trigger();
        Window *w = nullptr;
        waitFor([&] { return (w = open<Window>()) != nullptr; });
        return w;
    }
    template <class Window> void close(Window *w)
    {
        w->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        korztest::settle();
    }
    static bool hasSerial(const BroadcastEngine &e, const char *serial)
    {
        for (const Announcement &a : e.rows())
            if (a.serial == serial)
                return true;
        return false;
    }
};

} // namespace

TEST_F(QuoteRangesAtGateway, AManagerSetsHisFirmsFraRangeAndReadsItBack)
{
    logIn("0001", "manager1", "boss1111");
    TfrmBpRange *w = openFromMenu<TfrmBpRange>("mnuBpRange");
    ASSERT_NE(w, nullptr) << logText();
    BpRangeEngine &e = w->engine();
    ASSERT_TRUE(waitFor([&] { return !e.firmItems().empty(); })) << logText();
    EXPECT_EQ(e.firmItems().size(), 5u);
    EXPECT_EQ(e.firmText().substr(0, 4), "0001");
    EXPECT_EQ(e.company()[0], "0");
    EXPECT_FALSE(e.companyReadOnly());
    e.EditCompany(0, "5");
    e.EnterCompany(0);
    ASSERT_TRUE(waitFor([&] { return e.status() == big5("修改公司報價範圍成功"); }))
        << fromBig5(e.status()).toStdString() << "\n"
        << shownText();
    close(w);

    w = openFromMenu<TfrmBpRange>("mnuBpRange");
    ASSERT_NE(w, nullptr);
    BpRangeEngine &again = w->engine();
    ASSERT_TRUE(waitFor([&] { return !again.firmItems().empty(); }));
    EXPECT_EQ(again.company(), (RangeTexts{"5", "0", "0", "0"}));
    // Another firm's ranges are not his to set.
    again.ChooseFirm(again.firmItems()[1]);
    again.EditCompany(0, "7");
    again.EnterCompany(0);
    ASSERT_TRUE(waitFor([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("設定報價範圍錯誤！\r\n僅能設定本公司之報價範圍"));
    close(w);
}

TEST_F(QuoteRangesAtGateway, AnnouncementsShowInTheOpenWindowAndAnUrgentOneOpensIt)
{
    logIn("0001", "dealer1", "pass1111");
    // The sample's urgent announcement opened the window at the login.
    TfrmBroadcast *w = nullptr;
    ASSERT_TRUE(waitFor([&] { return (w = open<TfrmBroadcast>()) != nullptr; })) << logText();
    ASSERT_TRUE(waitFor([&] { return hasSerial(w->engine(), "0004"); }));

    EXPECT_EQ(command("announce 0009 06 FRA 20260302 新公告 第二行"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return hasSerial(w->engine(), "0009"); })) << logText();
    EXPECT_EQ(w->engine().rows().front().serial, "0009");
    EXPECT_EQ(w->engine().rows().front().subject.substr(0, 6), big5("新公告"));

    close(w);
    ASSERT_EQ(open<TfrmBroadcast>(), nullptr);
    EXPECT_EQ(command("announce 0010 99 - 20260302 緊急"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return (w = open<TfrmBroadcast>()) != nullptr; })) << logText();
    ASSERT_TRUE(waitFor([&] { return hasSerial(w->engine(), "0010"); }));
}
