// The dealer group window against korzgw: a quote group declared and offered
// by a newly opened FRA quote window; the firm's bond forward suspended list
// fetched, refused with a line of the dealer's own firm, declared and kept
// by korzgw across a restart, and emptied.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBrokerGRP.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class BrokerGroupsAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        registerFraWindows();
        MainWindowAtGateway::SetUp();
    }
    TfrmBrokerGRP *groupWindow()
    {
        main->MenuItem("mnuBrokerGrp")->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmBrokerGRP *>(f))
                return w;
        return nullptr;
    }
    TfrmFraQuote *quoteWindow()
    {
        QMenu *menu = main->Menu().menu("mnuFraQuote");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == "Taibor")
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmFraQuote *>(f))
                return q;
        return nullptr;
    }
    // The bond forward list of the special tab once its exchange has ended.
    std::vector<std::string> suspendedList(TfrmBrokerGRP &w)
    {
        const SuspendedListEngine &s = w.engine().special();
        EXPECT_TRUE(waitFor([&] { return s.state() == SuspendedState::Idle; })) << logText();
        std::vector<std::string> codes;
        for (const std::string &e : s.selected)
            codes.push_back(e.substr(0, 4));
        return codes;
    }
    int dealerRow(TfrmBrokerGRP &w, const char *code)
    {
        const std::vector<std::string> &all = w.engine().special().all;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].compare(0, 4, code) == 0)
                return int(i);
        return -1;
    }
    void logOut()
    {
        boxes.answer(mrYes); // "確定登出系統？"
        main->MenuItem("mnuLogin")->trigger();
        korztest::settle();
    }
};

} // namespace

TEST_F(BrokerGroupsAtGateway, ADeclaredQuoteGroupIsOfferedByANewlyOpenedQuoteWindow)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmBrokerGRP *w = groupWindow();
    ASSERT_NE(w, nullptr) << logText();
    GroupTabEngine &quote = w->engine().tab(0);
    ASSERT_EQ(quote.all.size(), 4u); // the FRA firms
    quote.Add();
    quote.SetNameText("Top2");
    quote.AddSelected({1, 3});
    quote.Declare();
    EXPECT_EQ(quote.status, big5("新增組合〔Top2〕資料成功！"));
    const std::string ini = korztest::readFileBytes(plixAP->UserDir + "Group.ini");
    EXPECT_NE(ini.find("Top2=2,0002,0004"), std::string::npos) << ini;

    TfrmFraQuote *q = quoteWindow();
    ASSERT_NE(q, nullptr) << logText();
    const PartyBroker *party = q->engine().partyByName("Top2");
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->members, (std::vector<std::string>{"0002", "0004"}));

    // The group goes to korzgw in the profile at logout.
    logOut();
    const std::string stored = korztest::archiveFiles(storedProfile("dealer1"))["Group.ini"];
    EXPECT_NE(stored.find("Top2=2,0002,0004"), std::string::npos) << stored;
    EXPECT_EQ(boxes.count(), 1) << shownText();
}

TEST_F(BrokerGroupsAtGateway, TheSuspendedListIsDeclaredAndOutlivesARestartOfKorzgw)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmBrokerGRP *w = groupWindow();
    ASSERT_NE(w, nullptr) << logText();
    w->pnlFraClick(2); // bond forward
    w->PageControl->setCurrentIndex(3);
    EXPECT_EQ(suspendedList(*w), std::vector<std::string>{"0005"});
    SuspendedListEngine &s = w->engine().special();
    EXPECT_EQ(s.selected[0], "0005 - " + big5("中興綜合證券"));

    // The dealer's own firm is no counterparty: one rejected line.
    s.Modify();
    s.AddSelected({dealerRow(*w, "0001"), dealerRow(*w, "0002")});
    s.Declare();
    ASSERT_TRUE(waitFor([&] { return s.state() == SuspendedState::Idle; })) << logText();
    EXPECT_EQ(s.status, big5("修改「暫停交易對象名單」失敗 0020")) << logText();
    // The 0106 as received: file 030, ErrorCount 1.
    EXPECT_NE(logText().find(w->deskFrame().FormID()), std::string::npos);
    EXPECT_NE(logText().find("0020030"
                             "00000"
                             "00001"),
              std::string::npos)
        << logText();
    EXPECT_NE(korztest::readFileBytes(gw().root() + "korzgw.log").find("refused: 1 rejected lines"),
              std::string::npos);

    // Without it the list is taken; OK fetches it again.
    s.Modify();
    int own = -1;
    for (size_t i = 0; i < s.selected.size(); ++i)
        if (s.selected[i].compare(0, 4, "0001") == 0)
            own = int(i);
    s.RemoveSelected({own});
    boxes.answer(mrOk); // "修改「暫停交易對象名單」成功！ 是否重新查詢 "
    s.Declare();
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; })) << logText();
    EXPECT_EQ(suspendedList(*w), (std::vector<std::string>{"0002", "0005"}));
    EXPECT_EQ(s.status, big5("查詢 「暫停交易對象名單」 成功"));

    logOut();
    ASSERT_TRUE(gw().restart()) << gw().error();
    korztest::writeGatewayFixIni(program, gw());
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    w = groupWindow();
    ASSERT_NE(w, nullptr);
    w->pnlFraClick(2);
    w->PageControl->setCurrentIndex(3);
    EXPECT_EQ(suspendedList(*w), (std::vector<std::string>{"0002", "0005"}));
}

// The firm lifts its last suspension: the emptied list is declared, and
// fetched again as the empty list it now is.
TEST_F(BrokerGroupsAtGateway, TheLastSuspensionIsLifted)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmBrokerGRP *w = groupWindow();
    ASSERT_NE(w, nullptr) << logText();
    w->pnlFraClick(2); // bond forward
    w->PageControl->setCurrentIndex(3);
    ASSERT_EQ(suspendedList(*w), std::vector<std::string>{"0005"});
    SuspendedListEngine &s = w->engine().special();
    s.Modify();
    s.RemoveAll();
    boxes.answer(mrOk); // "修改「暫停交易對象名單」成功！ 是否重新查詢 "
    s.Declare();
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; })) << logText() << s.status;
    EXPECT_EQ(suspendedList(*w), std::vector<std::string>());
    EXPECT_EQ(s.status, big5("查詢 「暫停交易對象名單」 成功")) << logText();
}
