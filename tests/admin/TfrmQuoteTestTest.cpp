// The quote load generator's window with its runs on their own threads:
// intervals typed into its edits, "開始" answered Yes by script, the counts
// moving on injected ticks, "結束" and closing the window stopping the runs.
#include "admin/TfrmQuoteTest.h"
#include "QuoteLoadFixture.h"
#include "admin/engine/QuoteLoadHub.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace korz;
using namespace korztest;

namespace
{

// Each test gets a shown window over its own ini: SetUp writes the ini before the window is built,
// and TearDown closes the window and then waits for every worker to end.
class QuoteLoadWindowTest : public QuoteLoadFixture
{
  protected:
    void SetUp() override
    {
        QuoteLoadFixture::SetUp();
        setDeskLoggedIn([] { return true; });
        // The panel text the start test expects, "[1] 1x4,1.6,全市場,B", takes the first FRA bond,
        // the first FRA price and the group from these lines.
        testIni({"FraBondSelected|Bond|1x4,3x6", "FraPriceSelected|Price|1.6,1.7",
                 "IrsBondSelected|Bond|03,05", "IrsPriceSelected|Price|1.8,1.9",
                 "ForBondSelected|Bond|A140101,A140102", "ForPriceSelected|Price|1.2,1.3",
                 "OptBondSelected|Bond|A140101,A140102", "OptPriceSelected|Price|19,20",
                 "GroupSelected|Group|全市場"});
        window = new TfrmQuoteTest;
        window->show();
        // The hub is held apart from the window, so workers can still be counted and ticked after
        // the window is deleted and the QPointer goes null.
        hub = window->engine().hub();
        // Once ticks are in use, a run gets past its first send only when the test calls tick.
        hub->useTicks();
    }
    void TearDown() override
    {
        // A test may already have closed the window; the deferred delete then removes it before
        // the workers are counted.
        if (window)
            window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every run gone before the next test's environment.
        if (hub)
            QTRY_COMPARE_WITH_TIMEOUT(hub->workers(), 0, 10000);
        setDeskLoggedIn({});
        QuoteLoadFixture::TearDown();
    }
    // Types into the product's interval and presses its "開始" with the space bar.
    void start(int product, const char *interval)
    {
        // The edits, starts, ends, counts and panels arrays are indexed by product number, 1 to 4
        // in these tests.
        QLineEdit *edit = window->edits[size_t(product)];
        edit->setFocus();
        // Ctrl+A selects the edit's starting "1", so the typed interval replaces it instead of
        // being added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(interval));
        QTest::keyClick(window->starts[size_t(product)], Qt::Key_Space);
    }
    QString count(int product) const { return window->counts[size_t(product)]->text(); }
    QString panel(int product) const { return window->panels[size_t(product)]->text(); }

    MainStandIn main;
    QPointer<TfrmQuoteTest> window;
    std::shared_ptr<QuoteLoadHub> hub;
};

} // namespace

TEST_F(QuoteLoadWindowTest, TheWindowAsTheTestMenuOpensIt)
{
    EXPECT_EQ(window->Tag(), 9999);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("frmQuoteTest"));
    const char *edits[] = {"edit1", "Edit2", "Edit3", "Edit4"};
    const char *counts[] = {"lblCount1", "lblCount2", "lblcount3", "lblcount4"};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(window->edits[size_t(p)]->objectName(), edits[p - 1]);
        EXPECT_EQ(window->edits[size_t(p)]->text(), "1");
        EXPECT_EQ(window->edits[size_t(p)]->maxLength(), 5);
        EXPECT_EQ(window->counts[size_t(p)]->objectName(), counts[p - 1]);
        EXPECT_EQ(panel(p), QString::fromUtf8("申報訊息"));
    }
}

TEST_F(QuoteLoadWindowTest, StartAsksFirstAndTheCountMovesOnTicksUntilEnd)
{
    // The Yes is scripted before start, because the "開始" press shows its question box
    // synchronously.
    boxes.answer(mrYes);
    start(1, "0.05");
    ASSERT_EQ(boxes.count(), 1);
    // The interval 0.05 shows as 50 in the question.
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("50")));
    // The first send comes at start without any tick; the tick after it brings the count to 2.
    QTRY_COMPARE(count(1), QStringLiteral("1"));
    EXPECT_EQ(panel(1), QString::fromUtf8("[1] 1x4,1.6,全市場,B"));
    hub->tick();
    QTRY_COMPARE(count(1), QStringLiteral("2"));
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.records()[1].substr(0, 4), "1001");

    QTest::keyClick(window->ends[1], Qt::Key_Space);
    QTRY_COMPARE(panel(1), QString::fromUtf8("測試結束共[2]筆"));
    QTRY_COMPARE(hub->workers(), 0);
    EXPECT_EQ(main.records().size(), 2u);
}

TEST_F(QuoteLoadWindowTest, AnIntervalThatIsNoNumberGivesTheBoxAndSendsNothing)
{
    // No answer is scripted here: the only box is the error for "abc", and no question is ever
    // asked.
    start(2, "abc");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown().at(0).request.kind, MsgKind::Error);
    EXPECT_EQ(hub->workers(), 0);
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(count(2), QStringLiteral("0"));
}

TEST_F(QuoteLoadWindowTest, ClosingWhileFourRunsSendEndsThemAndNoneTouchesTheWindow)
{
    for (int p = 1; p <= 4; ++p) {
        // Each of the four starts asks its own question, so each needs its own Yes.
        boxes.answer(mrYes);
        start(p, "0.1");
    }
    for (int p = 1; p <= 4; ++p)
        QTRY_COMPARE(count(p), QStringLiteral("1"));
    EXPECT_EQ(hub->workers(), 4);
    const size_t before = main.records().size();
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Ticks after the close find no window: the runs end without a record.
    hub->tick(8);
    QTRY_COMPARE(hub->workers(), 0);
    EXPECT_EQ(main.records().size(), before);
    EXPECT_EQ(boxes.unscripted(), 0);
}
