// The quote load generator against korzgw: opened from the hidden test menu,
// a run of each product started from its panel, every record answered by
// the desk's quote market and its quotes in korzgw's books.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmQuoteTest.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TOpt.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class QuoteLoadAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        // The variable is set before the base SetUp builds the main window, so the hidden test
        // menu is there; TearDown clears it only after the base teardown, so it does not carry
        // over into later tests.
        qputenv("KORZ_TEST_MENU", "1");
        MainWindowAtGateway::SetUp();
    }
    void TearDown() override
    {
        MainWindowAtGateway::TearDown();
        qunsetenv("KORZ_TEST_MENU");
    }
    // Registers the four desks' windows and the admin windows, then triggers the test menu's "N1"
    // item if it exists. Returns the first generator among the MDI children, or nullptr if the
    // item or the window is absent.
    TfrmQuoteTest *openGenerator()
    {
        registerFraWindows();
        registerIrsWindows();
        registerBondForwardWindows();
        registerBondOptionWindows();
        registerAdminWindows();
        if (QAction *item = main->Menu().item("N1"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *w = qobject_cast<TfrmQuoteTest *>(f))
                return w;
        return nullptr;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    static int occurrences(const std::string &text, const std::string &part)
    {
        // The search resumes one character after each match, so overlapping matches count: "aa"
        // occurs twice in "aaa".
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // The replies of a function code to the generator's key, by error code.
    int replies(const std::string &code, const std::string &key, const std::string &error)
    {
        // For example, replies("1020", key, "0000") counts log lines holding "==>[0000]10200000"
        // followed by the key.
        return occurrences(logText(), "==>[" + error + "]" + code + "0000" + key);
    }
};

TEST_F(QuoteLoadAtGateway, EachProductsRunIsAnsweredAndBooked)
{
    logIn("0001", "dealer1", "pass1111");
    // The run is started only after the trade bond list has arrived, which is not before login
    // completes.
    ASSERT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); })) << logText();
    // One instrument a product, every quote within the quote ranges of the
    // sample books.
    const struct {
        const char *section, *key, *value;
    } ini[] = {
        {"FraBondSelected", "Bond", "3x6"},     {"FraPriceSelected", "Price", "1.68"},
        {"IrsBondSelected", "Bond", "02"},      {"IrsPriceSelected", "Price", "1.82"},
        {"ForBondSelected", "Bond", "A140101"}, {"ForPriceSelected", "Price", "1.22"},
        {"OptBondSelected", "Bond", "A140101"}, {"OptPriceSelected", "Price", "17.5"},
        {"GroupSelected", "Group", "全市場"},
    };
    // Every value is written in Big5 before the generator opens; "全市場" would not match otherwise.
    for (const auto &e : ini)
        ASSERT_TRUE(WriteAppIni("APPDIR", "Test.ini", e.section, e.key, big5(e.value)));

    TfrmQuoteTest *w = openGenerator();
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_EQ(w->Tag(), 9999);
    const std::string key = w->deskFrame().Key();
    // Panels are numbered from 1. Ctrl+A makes the typed 0.05 replace the edit's text, and the Yes
    // is queued before Space presses the start button, so the start's question finds its answer.
    for (int p = 1; p <= 4; ++p) {
        QLineEdit *edit = w->edits[size_t(p)];
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("0.05"));
        boxes.answer(mrYes);
        QTest::keyClick(w->starts[size_t(p)], Qt::Key_Space);
    }
    // Index 0 is unused. FRA, IRS and bond forward each send 4 records; options send 12, spread
    // over terms 01 to 04 below.
    const int expected[] = {0, 4, 4, 4, 12};
    for (int p = 1; p <= 4; ++p)
        ASSERT_TRUE(waitFor([&] {
            return w->panels[size_t(p)]->text() ==
                   QString::fromUtf8("測試結束共[%1]筆").arg(expected[p]);
        })) << p
            << " " << w->panels[size_t(p)]->text().toStdString() << logText() << shownText();
    // The function codes follow the panels' order, and each record must come back with error code
    // 0000.
    const char *codes[] = {"", "1020", "2020", "3020", "4020"};
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(waitFor([&] { return replies(codes[p], key, "0000") == expected[p]; }))
            << codes[p] << " " << replies(codes[p], key, "0000") << logText();
    // Every box shown during the runs was answered by a scripted reply.
    EXPECT_EQ(boxes.unscripted(), 0) << shownText();

    EXPECT_EQ(occurrences(command("fra-book 01 0306"), "dealer1"), 4)
        << command("fra-book 01 0306");
    EXPECT_EQ(occurrences(command("irs-book 01 02"), "dealer1"), 4) << command("irs-book 01 02");
    EXPECT_EQ(occurrences(command("for-book A140101"), "dealer1"), 4)
        << command("for-book A140101");
    int options = 0;
    // The 12 option quotes are summed across the four term books.
    for (const char *term : {"01", "02", "03", "04"})
        options += occurrences(command(std::string("opt-book A140101 ") + term), "dealer1");
    EXPECT_EQ(options, 12) << command("opt-book A140101 01");

    // Closing the window leaves the quotes in the books.
    w->Close();
    // Deferred deletes are delivered so the window is really gone before the book is read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(occurrences(command("fra-book 01 0306"), "dealer1"), 4);
}

} // namespace
