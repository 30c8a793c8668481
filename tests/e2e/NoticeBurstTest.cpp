// korzgw's bursts of the host's notices at a logged-in dealer with the
// announcements window open: the announcements are fetched once at a time
// and once more after a burst, the window never finds its file emptied (no
// "無公告資料" box), and the dealer stays logged in.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBroadcast.h"
#include "core/main/TfrmMain.h"
#include "core/session/TFIXMSG.h"

#include <QAction>
#include <QPointer>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class NoticeBurstAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }

    // The fetches of the announcements that have ended.
    size_t bulletinFetches() const
    {
        const std::string text = logText();
        size_t n = 0;
        for (size_t at = text.find(" Code=003 "); at != std::string::npos;
             at = text.find(" Code=003 ", at + 1))
            ++n;
        return n;
    }
    // Whether the burst's last copy (numbered COUNT in its window key) came.
    bool burstArrived(int count) const
    {
        char key[9];
        std::snprintf(key, sizeof key, "%08d", count);
        return log->contains(std::string("0597") + key + "0000");
    }
    bool loggedIn()
    {
        return main->LoginState == 3 && main->FixMsg && main->FixMsg->Connected() &&
               gw().gw.command("users").find("dealer2") != std::string::npos;
    }
    size_t emptyBoxes() const
    {
        size_t n = 0;
        for (const auto &b : boxes.shown())
            n += b.request.text.contains(QString::fromUtf8("無公告資料"));
        return n;
    }
};

} // namespace

TEST_F(NoticeBurstAtGateway, AnnouncementsAreFetchedOnceAtATimeAndNeverEmptied)
{
    korztest::GatewayProcess &control = gw().gw;
    logIn("0002", "dealer2", "pass2222");
    ASSERT_TRUE(waitFor([&] { return bulletinFetches() == 1; })) << logText();
    main->MenuItem("mnuAnnouncement0")->trigger();
    QPointer<TfrmBroadcast> board;
    ASSERT_TRUE(waitFor([&] {
        for (Form *f : Form::mdiChildren())
            if ((board = qobject_cast<TfrmBroadcast *>(f)))
                return !board->engine().rows().empty();
        return false;
    })) << logText();

    // 100 notices while korzgw holds the fetch they start: one fetch waits
    // there, the other notices fold into one more after it.
    ASSERT_EQ(control.command("hold 003"), "OK");
    ASSERT_EQ(control.command("burst dealer2 100 0597000000000000"), "OK 100");
    ASSERT_TRUE(waitFor([&] { return burstArrived(100); })) << logText();
    ASSERT_TRUE(waitFor([&] { return control.command("waiting") == "OK 1"; }));
    EXPECT_EQ(control.command("release 003"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return bulletinFetches() >= 3; })) << logText();
    korztest::settle();
    EXPECT_EQ(bulletinFetches(), 3u);

    // Bursts as fast as korzgw sends them, fetches ending meanwhile: a
    // notice costs the main thread a lookup, so the dealer keeps up with
    // korzgw as with any record (a client that fetched once per notice fell
    // behind on its message port until korzgw dropped it).
    for (int count : {100, 1000, 20000}) {
        SCOPED_TRACE(count);
        log->lines.clear();
        ASSERT_EQ(control.command("burst dealer2 " + std::to_string(count) + " 0597000000000000"),
                  "OK " + std::to_string(count));
        ASSERT_TRUE(waitFor([&] { return burstArrived(count); })) << logText();
        // Until the fetch under way at the burst's end and the one folded
        // after it are done.
        size_t seen = 0;
        ASSERT_TRUE(waitFor([&] {
            const size_t now = bulletinFetches();
            if (now > 0 && now == seen)
                return true;
            seen = now;
            korztest::settle();
            return false;
        })) << "still fetching";
        EXPECT_LE(bulletinFetches(), size_t(count) / 2) << "a fetch per notice";
    }
    EXPECT_EQ(emptyBoxes(), 0u) << shownText();
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->engine().rows().empty());
    EXPECT_TRUE(loggedIn()) << logText();
}
