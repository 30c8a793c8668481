// The quote range and announcements windows against korzgw: manager1 sets
// his firm's FRA company range and reads it back in a new window; an
// announcement added with korzgw's "announce" shows in the open window, and
// an urgent one opens the closed window. The company range holds the FRA
// quote window's quotes of the manager's firm at korzgw.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBpRange.h"
#include "admin/TfrmBroadcast.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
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
    template <class Window> void close(Window *w)
    {
        w->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        korztest::settle();
    }
    // The user's personal FRA range, set in the quote range window as he
    // would: typed, then Enter.
    void setPersonalFraRange(const char *range)
    {
        TfrmBpRange *w = openFromMenu<TfrmBpRange>("mnuBpRange");
        ASSERT_NE(w, nullptr) << logText();
        BpRangeEngine &e = w->engine();
        ASSERT_TRUE(waitFor([&] { return !e.firmItems().empty(); })) << logText();
        e.EditPersonal(0, range);
        e.EnterPersonal(0);
        close(w);
    }
    // The FRA quote window of Taibor, as its menu item opens it.
    TfrmFraQuote *openFraQuoteWindow()
    {
        registerFraWindows();
        QMenu *menu = main->Menu().menu("mnuFraQuote");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == "Taibor")
                a->trigger();
        return open<TfrmFraQuote>();
    }
    static void editQuote(TfrmFraQuote &w, int col, int row, const char *text)
    {
        editQuoteCell(w.engine(), col, row, text);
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

// manager1 sets firm 0001's FRA range to 5: with the personal range 20 each,
// dealer1's FRA buy 10 bp from the sample book's best sell (1.70) is
// answered 0048 and asked about, dealer2's (firm 0002) goes into the book.
TEST_F(QuoteRangesAtGateway, TheCompanyRangeHoldsTheQuotesOfItsOwnFirmOnly)
{
    logIn("0001", "manager1", "boss1111");
    TfrmBpRange *w = openFromMenu<TfrmBpRange>("mnuBpRange");
    ASSERT_NE(w, nullptr) << logText();
    ASSERT_TRUE(waitFor([&] { return !w->engine().firmItems().empty(); })) << logText();
    w->engine().EditCompany(0, "5");
    w->engine().EnterCompany(0);
    ASSERT_TRUE(waitFor([&] { return w->engine().status() == big5("修改公司報價範圍成功"); }))
        << shownText();
    close(w);

    const struct {
        const char *firm, *user, *password;
        bool asked; // korzgw's 0048
    } dealers[] = {
        {"0001", "dealer1", "pass1111", true},
        {"0002", "dealer2", "pass2222", false},
    };
    for (const auto &d : dealers) {
        SCOPED_TRACE(d.user);
        boxes.answer(mrYes); // the logout's question
        main->Logout();
        ASSERT_TRUE(waitFor([&] { return !main->FixMsg->Connected(); }));
        main->MenuItem("mnuLogin")->trigger();
        logIn(d.firm, d.user, d.password);
        setPersonalFraRange("20");
        TfrmFraQuote *q = openFraQuoteWindow();
        ASSERT_NE(q, nullptr) << logText();
        const int before = boxes.count();
        if (d.asked)
            boxes.answer(mrNo);
        editQuote(*q, 0, 1, "3x6");
        editQuote(*q, 1, 1, "**** - 全市場");
        editQuote(*q, 3, 1, "1");
        editQuote(*q, 4, 1, "1.60");
        const QuoteGridModel &m = q->engine().model();
        if (d.asked) {
            ASSERT_TRUE(waitFor([&] {
                return boxes.count() > before && q->engine().inputEnabled();
            })) << logText();
            EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("確定以 1.600 申報 ?")))
                << shownText();
            EXPECT_TRUE(m.side(1, 0).ticket.empty());
        } else {
            ASSERT_TRUE(waitFor([&] { return !m.side(1, 0).ticket.empty(); })) << logText();
            EXPECT_EQ(boxes.count(), before) << shownText();
        }
        const std::string book = command("fra-book 01 0306");
        EXPECT_EQ(book.find(std::string(d.user) + " 001.6000") != std::string::npos, !d.asked)
            << book;
    }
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
