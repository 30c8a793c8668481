// korzgw's bursts of the host's notices at a logged-in dealer with the
// announcements window open: each file a notice names is fetched once at a
// time and once more after a burst, the window never finds its file emptied
// (no "無公告資料" box), and the dealer stays logged in.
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

    // The fetches of the file with this code that have ended.
    size_t fetches(const std::string &code) const
    {
        const std::string text = logText(), line = " Code=" + code + " ";
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }
    size_t bulletinFetches() const { return fetches("003"); }
    // Whether the burst's last copy (numbered COUNT in its window key) came.
    bool burstArrived(const std::string &record, int count) const
    {
        char key[9];
        std::snprintf(key, sizeof key, "%08d", count);
        return log->contains(record.substr(0, 4) + key + record.substr(12));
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

TEST_F(NoticeBurstAtGateway, NoticedFilesAreFetchedOnceAtATimeAndNeverEmptied)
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
    const struct {
        const char *what, *record, *code;
    } notices[] = {
        {"announcements", "0597000000000000", "003"},
        {"traded option bonds", "0584000000000930000000584", "584"},
    };
    for (const auto &n : notices) {
        SCOPED_TRACE(n.what);
        const size_t before = fetches(n.code);
        ASSERT_EQ(control.command(std::string("hold ") + n.code), "OK");
        ASSERT_EQ(control.command(std::string("burst dealer2 100 ") + n.record), "OK 100");
        ASSERT_TRUE(waitFor([&] { return burstArrived(n.record, 100); })) << logText();
        ASSERT_TRUE(waitFor([&] { return control.command("waiting") == "OK 1"; }));
        EXPECT_EQ(control.command(std::string("release ") + n.code), "OK 1");
        ASSERT_TRUE(waitFor([&] { return fetches(n.code) >= before + 2; })) << logText();
        korztest::settle();
        EXPECT_EQ(fetches(n.code), before + 2);
    }

    // Bursts as fast as korzgw sends them, fetches ending meanwhile: a
    // notice costs the main thread a lookup, so the dealer keeps up with
    // korzgw as with any record (a client that fetched once per notice fell
    // behind on its message port until korzgw dropped it).
    for (int count : {100, 1000, 20000}) {
        SCOPED_TRACE(count);
        log->lines.clear();
        ASSERT_EQ(control.command("burst dealer2 " + std::to_string(count) + " 0597000000000000"),
                  "OK " + std::to_string(count));
        ASSERT_TRUE(waitFor([&] { return burstArrived("0597000000000000", count); })) << logText();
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

// A fetch under way when korzgw cuts the dealer off (another login of his)
// ends with his file channel, and the notices folded behind it with it: the
// next login fetches the announcements again.
TEST_F(NoticeBurstAtGateway, AFetchCutByALogoutHoldsBackNoFetchOfTheNextLogin)
{
    korztest::GatewayProcess &control = gw().gw;
    logIn("0002", "dealer2", "pass2222");
    ASSERT_TRUE(waitFor([&] { return bulletinFetches() == 1; })) << logText();
    ASSERT_EQ(control.command("hold 003"), "OK");
    ASSERT_EQ(control.command("burst dealer2 3 0597000000000000"), "OK 3");
    ASSERT_TRUE(waitFor([&] { return control.command("waiting") == "OK 1"; }));

    ASSERT_EQ(control.command("notice 0204 0001 dealer2"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return main->LoginState == 0; })) << logText();
    EXPECT_EQ(bulletinFetches(), 1u);
    ASSERT_EQ(control.command("release 003").compare(0, 3, "OK "), 0);
    log->lines.clear();
    main->MenuItem("mnuLogin")->trigger();
    logIn("0002", "dealer2", "pass2222");
    ASSERT_TRUE(waitFor([&] { return bulletinFetches() == 1; })) << logText();
}
