/*
 * Tests the preview in two layers. PreviewModel holds the current page, the navigation state, the
 * painted page box and the status panels with their timer. TfrmPreview is the window whose
 * buttons, status bar and paint box follow that model. Model tests call its methods directly with
 * client sizes, while window tests build a finished recording, open the window on it and click
 * through QTest. The last tests drive the modal Preview call from a queued timer and check that
 * Esc closes the window.
 */
#include "PrintTestSupport.h"

#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "components/print/PreviewModel.h"
#include "components/print/TfrmPreview.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using korz::PreviewModel;

namespace
{

// The enabled flags of the four navigation controls, compared as a whole so a failure shows the
// full set.
struct NavState {
    bool first, prior, next, last;
    bool operator==(const NavState &o) const
    {
        return first == o.first && prior == o.prior && next == o.next && last == o.last;
    }
};

// Reads the flags from the model's own state.
NavState nav(const PreviewModel &m)
{
    return {m.firstEnabled(), m.priorEnabled(), m.nextEnabled(), m.lastEnabled()};
}

// Reads the same flags from the window's buttons, to check that they track the model.
NavState nav(const korz::TfrmPreview &f)
{
    return {f.btnFirst->isEnabled(), f.btnPrior->isEnabled(), f.btnNext->isEnabled(),
            f.btnLast->isEnabled()};
}

// Builds a recorder whose pages each hold their own number, then ends recording so the pages are
// finished before a preview opens.
std::unique_ptr<korz::TEkPrinter> recorderWithPages(int pages)
{
    auto rec = korztest::pdfRecorder();
    rec->BeginDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            rec->NewPage();
        rec->DrawText(QRect(rec->PrintingOffset(), QSize(9000, 0)),
                      QStringLiteral("page %1").arg(p));
    }
    rec->EndRecording();
    return rec;
}

// A4 in 1200-per-inch units, the size the recorder gives an A4 page.
const QSize kA4(9921, 14031);

} // namespace

TEST(PreviewModel, NavigationFollowsThePageShown)
{
    PreviewModel one(1, kA4);
    EXPECT_EQ(one.currentPage(), 1);
    // With one page every control is off, and panel 0 shows the page and the page count.
    EXPECT_EQ(nav(one), (NavState{false, false, false, false}));
    EXPECT_EQ(one.status(0), QString::fromUtf8("第1頁 / 共1頁"));

    PreviewModel m(3, kA4);
    EXPECT_EQ(nav(m), (NavState{false, false, true, true}));
    m.nextPage();
    EXPECT_EQ(nav(m), (NavState{true, true, true, true}));
    m.lastPage();
    EXPECT_EQ(m.currentPage(), 3);
    EXPECT_EQ(nav(m), (NavState{true, true, false, false}));
    EXPECT_EQ(m.status(0), QString::fromUtf8("第3頁 / 共3頁"));
    m.nextPage(); // past the end: stays
    EXPECT_EQ(m.currentPage(), 3);
    m.priorPage();
    EXPECT_EQ(m.currentPage(), 2);
    m.firstPage();
    EXPECT_EQ(m.currentPage(), 1);

    PreviewModel none(0, QSize()); // the job could not start: nothing to page to
    EXPECT_EQ(nav(none), (NavState{false, false, false, false}));
    EXPECT_EQ(none.status(0), QString());
}

TEST(PreviewModel, FullPageAndPageWidthLayouts)
{
    PreviewModel m(1, QSize(1000, 2000));
    // Full page in an 800-wide client with 530 of height: 15 above and below leaves 500 high, and
    // a 1:2 page is half that, 250 wide. Centred at 400, its left edge is 275.
    m.fullPage(800, 530);
    EXPECT_EQ(m.paintBox(), QRect(400 - 125, 15, 250, 500));
    PreviewModel landscape(1, QSize(2000, 1000));
    // At 500 high a landscape page would be 1000 wide, too wide for 800, so width decides: 800 −
    // 45 = 755, height 755 / 2 = 377, left (800 − 755) / 2 rounded to 23, top still 15.
    landscape.fullPage(800, 530);
    EXPECT_EQ(landscape.paintBox(), QRect(23, 15, 755, 377)) << "the whole page stays in view";
    // Page width spans 845 − 45 = 800 with left 15 and puts the top at 40 + 15 = 55; the height
    // follows the page's 1:2 ratio.
    m.pageWidth(40, 845);
    EXPECT_EQ(m.paintBox(), QRect(15, 55, 800, 1600));
    PreviewModel empty(0, QSize());
    empty.fullPage(800, 10); // no page size, a tiny window: no division by zero, no negative size
    EXPECT_EQ(empty.paintBox().size(), QSize(0, 0));
}

TEST(PreviewModel, ClicksZoomAroundThePointWithinBounds)
{
    PreviewModel m(1, QSize(1000, 2000));
    const QSize client(800, 600);
    m.fullPage(800, 430); // 200 x 400
    m.mouseDown(Qt::LeftButton, QPoint(100, 100), client);
    // The clicked point to the middle (300, 200), then 35 % larger to the left and up.
    EXPECT_EQ(m.paintBox(), QRect(300 - 35, 200 - 70, 235, 470));
    // Each left click grows the box by the same proportion: 235 to 276 wide and 470 to 552 high.
    m.mouseDown(Qt::LeftButton, QPoint(100, 100), client);
    EXPECT_EQ(m.paintBox().size(), QSize(235 + 41, 470 + 82));
    // A right click shrinks it by about the same step, 276 to 228 and 552 to 456, and places it at
    // (350, 250).
    m.mouseDown(Qt::RightButton, QPoint(50, 50), client);
    EXPECT_EQ(m.paintBox(), QRect(350, 250, 276 - 48, 552 - 96));
    const QRect before = m.paintBox();
    // Buttons other than left and right leave the box alone.
    m.mouseDown(Qt::MiddleButton, QPoint(1, 1), client);
    EXPECT_EQ(m.paintBox(), before);

    // Growth stops at kMaxBoxSide but ends within a quarter of it, so growth is not refused far
    // below the limit.
    for (int i = 0; i < 100; ++i)
        m.mouseDown(Qt::LeftButton, QPoint(10, 10), client);
    EXPECT_LE(m.paintBox().height(), PreviewModel::kMaxBoxSide);
    EXPECT_GT(m.paintBox().height(), PreviewModel::kMaxBoxSide * 3 / 4);
    // Shrinking stops at kMinBoxSide, and a box at its smallest must still grow on the next left
    // click.
    for (int i = 0; i < 100; ++i)
        m.mouseDown(Qt::RightButton, QPoint(10, 10), client);
    EXPECT_GE(m.paintBox().width(), PreviewModel::kMinBoxSide);
    const int smallest = m.paintBox().width();
    m.mouseDown(Qt::LeftButton, QPoint(10, 10), client);
    EXPECT_GT(m.paintBox().width(), smallest) << "the page can always grow again";
}

TEST(PreviewModel, StatusTimerClearsPanel1OnTheSixthTick)
{
    PreviewModel m(1, kA4);
    EXPECT_TRUE(m.timerActive()) << "runs from the window's creation";
    m.setStatus(1, QString::fromUtf8("列印完畢"));
    // Five ticks leave panel 1 as it is; the sixth clears it and stops the timer.
    for (int i = 0; i < 5; ++i)
        m.timerTick();
    EXPECT_EQ(m.status(1), QString::fromUtf8("列印完畢"));
    m.timerTick();
    EXPECT_EQ(m.status(1), QString());
    EXPECT_FALSE(m.timerActive());

    m.setStatus(1, QStringLiteral("x"));
    m.timerTick();
    EXPECT_EQ(m.status(1), QStringLiteral("x")) << "a stopped timer clears nothing";
    // startTimer restarts the count, so six more ticks are needed.
    m.startTimer();
    for (int i = 0; i < 6; ++i)
        m.timerTick();
    EXPECT_EQ(m.status(1), QString());
}

TEST(FrmPreview, ButtonsPageThroughTheRecordedPages)
{
    auto rec = recorderWithPages(3);
    // Opening the window hands its model to the recorder, which is how Print reports progress to
    // it.
    korz::TfrmPreview form(*rec);
    form.show();
    EXPECT_EQ(rec->preview(), &form.model());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(nav(form), (NavState{false, false, true, true}));
    // StatusBar1[0] mirrors panel 0 of the model.
    EXPECT_EQ(form.StatusBar1[0]->text(), QString::fromUtf8("第1頁 / 共3頁"));
    QTest::mouseClick(form.btnNext, Qt::LeftButton);
    EXPECT_EQ(form.model().currentPage(), 2);
    EXPECT_EQ(nav(form), (NavState{true, true, true, true}));
    QTest::mouseClick(form.btnLast, Qt::LeftButton);
    EXPECT_EQ(nav(form), (NavState{true, true, false, false}));
    EXPECT_EQ(form.StatusBar1[0]->text(), QString::fromUtf8("第3頁 / 共3頁"));
    QTest::mouseClick(form.btnPrior, Qt::LeftButton);
    QTest::mouseClick(form.btnFirst, Qt::LeftButton);
    EXPECT_EQ(form.model().currentPage(), 1);

    // The grid button's caption switches between show and hide along with the model's grid flag.
    EXPECT_EQ(form.btnShowGrid->text(), QString::fromUtf8("顯示格線"));
    QTest::mouseClick(form.btnShowGrid, Qt::LeftButton);
    EXPECT_EQ(form.btnShowGrid->text(), QString::fromUtf8("隱藏格線"));
    EXPECT_TRUE(form.model().showGrid());
    form.PaintBox1->grab(); // paints with the grid without trouble

    auto one = recorderWithPages(1);
    // A one-page recording disables all four buttons in the window too.
    korz::TfrmPreview single(*one);
    single.show();
    EXPECT_EQ(nav(single), (NavState{false, false, false, false}));
}

TEST(FrmPreview, PaintBoxShowsThePageAndFollowsLayoutsAndClicks)
{
    auto rec = recorderWithPages(1);
    korz::TfrmPreview form(*rec);
    form.show();
    // Lets the shown window apply its first layout before the box is read.
    QCoreApplication::processEvents();
    const QRect full = form.model().paintBox();
    EXPECT_EQ(full.top(), 15);
    // Full page keeps 15 free above and below inside the scroll area sb, and the paint box widget
    // takes the model's box size.
    EXPECT_EQ(full.height(), form.sb->height() - 30);
    EXPECT_EQ(form.PaintBox1->size(), full.size());

    // The page is drawn: white inside a frame, black text on it.
    const QImage img = form.PaintBox1->grab().toImage();
    // Near the bottom middle the page is white. The search for dark ink scans the top eighth and
    // the left half, starting at x = 2 to step past the frame.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() - 5), QColor(Qt::white));
    bool ink = false;
    for (int y = 0; y < img.height() / 8 && !ink; ++y)
        for (int x = 2; x < img.width() / 2 && !ink; ++x)
            ink = img.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);

    QTest::mouseClick(form.btnPageWidth, Qt::LeftButton);
    // Page width leaves 45 of the window's width unused, as the model's 845 − 45 does.
    EXPECT_EQ(form.PaintBox1->width(), form.width() - 45);
    QTest::mouseClick(form.btnFullPage, Qt::LeftButton);
    EXPECT_EQ(form.PaintBox1->size(), full.size());

    const QSize before = form.PaintBox1->size();
    // A left click on the paint box grows it and a right click shrinks it again; the widget always
    // takes the model's box size.
    QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_GT(form.PaintBox1->width(), before.width());
    QTest::mouseClick(form.PaintBox1, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_LT(form.PaintBox1->width(), form.model().paintBox().width() + 1);
    EXPECT_EQ(form.PaintBox1->size(), form.model().paintBox().size());
}

TEST(FrmPreview, PrintButtonPrintsAndCloseEndsTheModalPreview)
{
    QTemporaryDir dir;
    auto rec = recorderWithPages(2);
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    korz::ScriptedFileDialogs dialogs;
    dialogs.answer(file);
    korz::ScriptedMessageBoxes boxes;
    bool shown = false;
    // Preview runs a modal loop and returns only when the window closes, so the clicks are queued
    // to run inside that loop, where the window is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<korz::TfrmPreview *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = form->isVisible();
        QTest::mouseClick(form->btnPrint, Qt::LeftButton);
        // Printing from the window puts the finished message in panel 1.
        EXPECT_EQ(form->StatusBar1[1]->text(), QString::fromUtf8("列印完畢"));
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
    });
    // Preview returns 0 after Close, and the recorder drops its pointer to the closed window's
    // model.
    EXPECT_EQ(rec->Preview(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rec->preview(), nullptr) << "the recorder forgets the closed preview";
    EXPECT_EQ(korztest::pdfPageCount(file), 2);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("列印完畢"));
}

// Esc closes the preview as 關閉 does (the windows' Esc of their cancel button).
TEST(FrmPreview, EscClosesThePreview)
{
    auto rec = recorderWithPages(1);
    // QPointer becomes null if the window deletes itself, so the checks and the final delete hold
    // either way.
    QPointer<korz::TfrmPreview> form = new korz::TfrmPreview(*rec);
    form->show();
    QTest::keyClick(form->sb, Qt::Key_Escape);
    // Runs pending deferred deletes, so a window that closes by deleting itself is gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!form || !form->isVisible());
    delete form.data();
}
