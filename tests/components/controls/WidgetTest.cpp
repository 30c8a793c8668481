#include "components/controls/Widget.h"
#include "components/controls/WidgetHint.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using korz::CaptionMetrics;
using korz::TWidget;
using korz::TWidgetHint;
using korz::WidgetCaptionHost;

namespace
{

// Counts the presses that get past the caption-bar buttons to the sub-window.
struct PressRecorder : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct WidgetFixture : ::testing::Test {
    void SetUp() override
    {
        area.resize(700, 400);
        form = new QLabel(QStringLiteral("form"));
        sub = area.addSubWindow(form);
        sub->setWindowTitle(QStringLiteral("Quote"));
        // Installed before any button: event filters run newest first, so this
        // one sees only what the buttons pass on.
        sub->installEventFilter(&recorder);
        sub->resize(400, 150);
        area.show();
        sub->show();
    }

    QImage shot() { return sub->grab().toImage(); }

    void press(QPoint p) { QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, p); }
    void release(QPoint p) { QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, p); }

    QMdiArea area;
    QLabel *form = nullptr;
    QMdiSubWindow *sub = nullptr;
    PressRecorder recorder;
};

// The box around the pixels of one colour inside a rectangle.
QRect colourBox(const QImage &img, const QRect &within, const QColor &color)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.pixelColor(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(WidgetOwner, MustBeAForm)
{
    QWidget window;
    auto *label = new QLabel(&window);
    QObject plain;
    for (QObject *owner : {static_cast<QObject *>(label), &plain}) {
        try {
            TWidget w(owner);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "A Widget must be owned by a form");
        }
    }
    EXPECT_TRUE(label->children().isEmpty());
    TWidget onWindow(&window);                    // a window of its own is a form
    EXPECT_TRUE(onWindow.ButtonRect().isEmpty()); // no caption bar to draw in yet
}

TEST(WidgetBounds, Table)
{
    // Caption buttons 18 x 18 at y 3 whose leftmost starts 64 from the right edge.
    CaptionMetrics m;
    m.hasCaption = true;
    m.windowWidth = 300;
    m.buttonsExtent = 64;
    m.frameTop = 1;
    m.buttonWidth = 20;
    m.buttonHeight = 22;
    struct Case {
        int index, gapsBefore, gap;
        QRect rect;
    };
    const Case cases[] = {
        {0, 0, 2, QRect(216, 3, 18, 18)}, // 2 pixels left of the caption buttons
        {1, 2, 2, QRect(196, 3, 18, 18)}, // width - 2 + Gap further left
        {0, 0, 6, QRect(212, 3, 18, 18)}, // Gap is the space at the button's right
        {1, 6, 2, QRect(192, 3, 18, 18)}, {2, 4, 2, QRect(176, 3, 18, 18)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TWidget::Bounds(m, c.index, c.gapsBefore, c.gap), c.rect) << c.index;
    EXPECT_TRUE(TWidget::Bounds(CaptionMetrics{}, 0, 0, 2).isEmpty());
}

TEST_F(WidgetFixture, TwoButtonsLineUpRightToLeftAndFollowTheRightEdge)
{
    TWidget first(form);
    TWidget second(form);
    EXPECT_EQ(first.index(), 0);
    EXPECT_EQ(second.index(), 1);

    const CaptionMetrics m = WidgetCaptionHost::of(sub)->metrics();
    ASSERT_TRUE(m.hasCaption);
    const QRect r0 = first.ButtonRect();
    const QRect r1 = second.ButtonRect();
    // The first sits Gap pixels left of the window's own caption buttons,
    // inside the title bar; the second its width minus 2 plus Gap further left.
    EXPECT_EQ(r0.right() + 1 + first.Gap(), sub->width() - m.buttonsExtent);
    EXPECT_EQ(r0.size(), QSize(m.buttonWidth - 2, m.buttonHeight - 4));
    EXPECT_GE(r0.top(), 0);
    EXPECT_LE(r0.bottom(), sub->contentsMargins().top());
    EXPECT_EQ(r1.translated(r0.width() + first.Gap(), 0), r0);

    sub->resize(500, 150);
    EXPECT_EQ(first.ButtonRect(), r0.translated(100, 0));

    // A wider gap on the first moves both; hidden or not, a button keeps its slot.
    first.setGap(6);
    EXPECT_EQ(first.ButtonRect(), r0.translated(96, 0));
    EXPECT_EQ(second.ButtonRect(), r1.translated(96, 0));
    first.setVisible(false);
    EXPECT_EQ(second.ButtonRect(), r1.translated(96, 0));
}

TEST(WidgetMaximised, NoPlaceWhenTheMenuBarTakesTheCaption)
{
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.menuBar()->addMenu(QStringLiteral("File"));
    main.resize(500, 300);
    auto *form = new QLabel(QStringLiteral("form"));
    QMdiSubWindow *sub = area->addSubWindow(form);
    TWidget w(form);
    main.show();
    sub->show();
    const int fromRight = sub->width() - w.ButtonRect().left();
    ASSERT_FALSE(w.ButtonRect().isEmpty());

    // Maximised, its caption buttons go to the menu bar and it has no title bar.
    sub->showMaximized();
    EXPECT_TRUE(w.ButtonRect().isEmpty());
    int clicks = 0;
    w.OnClick = [&](TWidget *) { ++clicks; };
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(sub->width() - fromRight + 4, 8));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);

    sub->showNormal();
    EXPECT_EQ(sub->width() - w.ButtonRect().left(), fromRight);
}

// A minimised window's short title bar shows its title: the button is not
// drawn over it and takes no click; restored, it is back in its place.
TEST_F(WidgetFixture, NoButtonOnAMinimisedWindow)
{
    TWidget w(form);
    w.setFontColor(QColor(255, 0, 0));
    w.setGlyph(QLatin1Char('A'));
    w.setFont(QFont(QStringLiteral("DejaVu Sans")));
    int clicks = 0;
    w.OnClick = [&](TWidget *) { ++clicks; };
    const QRect normal = w.ButtonRect();
    ASSERT_FALSE(normal.isEmpty());

    sub->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.ButtonRect().isEmpty());
    const int title = sub->contentsMargins().top();
    EXPECT_TRUE(colourBox(shot(), QRect(0, 0, sub->width(), title), QColor(255, 0, 0)).isEmpty());
    // Where the title's text begins, which a button at the old place would cover.
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier,
                      QPoint(std::min(normal.center().x(), sub->width() / 3), title / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);

    sub->showNormal();
    EXPECT_EQ(w.ButtonRect(), normal);
}

TEST_F(WidgetFixture, ClickOnlyWhenReleasedOnTheButton)
{
    TWidget w(form);
    int clicks = 0;
    w.OnClick = [&](TWidget *sender) {
        EXPECT_EQ(sender, &w);
        ++clicks;
    };
    const QRect r = w.ButtonRect();
    const QPoint outside = r.center() - QPoint(r.width() * 2, 0);

    // Pressed, moved off, released outside: no click.
    press(r.center());
    EXPECT_TRUE(w.Pressed());
    EXPECT_TRUE(w.Tracking());
    mouse(sub, QEvent::MouseMove, outside, Qt::LeftButton);
    EXPECT_FALSE(w.Pressed());
    release(outside);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(w.Tracking());

    // Off and back on again, released on the button: one click, after the
    // mouse handling has returned.
    press(r.center());
    mouse(sub, QEvent::MouseMove, outside, Qt::LeftButton);
    mouse(sub, QEvent::MouseMove, r.topLeft(), Qt::LeftButton);
    EXPECT_TRUE(w.Pressed());
    release(r.topLeft());
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    // A double click (press, release, double click, release) is two clicks;
    // none of the presses reached the sub-window.
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(sub, Qt::LeftButton, Qt::NoModifier, r.center());
    release(r.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(recorder.presses, 0);

    // Elsewhere on the caption bar the sub-window gets the press.
    press(outside);
    release(outside);
    EXPECT_EQ(recorder.presses, 1);
}

TEST_F(WidgetFixture, DisabledButtonSwallowsTheClick)
{
    TWidget w(form);
    int clicks = 0;
    w.OnClick = [&](TWidget *) { ++clicks; };
    w.setEnabled(false);
    const QPoint at = w.ButtonRect().center();
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(w.Pressed());
    EXPECT_EQ(recorder.presses, 0);
    w.Click(); // run from code it does nothing either
    EXPECT_EQ(clicks, 0);

    w.setEnabled(true);
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetFixture, DownDrawsPushedAndMovesTheGlyph)
{
    TWidget w(form);
    w.setFontColor(korz::clRed); // the forms' number: red in the low byte
    const QRect r = w.ButtonRect();
    const QRect up = colourBox(shot(), r, QColor(255, 0, 0));
    ASSERT_FALSE(up.isEmpty());
    w.setDown(true);
    const QImage down = shot();
    EXPECT_EQ(colourBox(down, r, QColor(255, 0, 0)), up.translated(1, 1));
    w.setDown(false);
    EXPECT_EQ(colourBox(shot(), r, QColor(255, 0, 0)), up);

    // Disabled: the glyph turns grey.
    w.setEnabled(false);
    EXPECT_TRUE(colourBox(shot(), r, QColor(255, 0, 0)).isEmpty());
}

TEST_F(WidgetFixture, ImageIsDrawnWithoutItsTransparentColour)
{
    TWidget w(form);
    QPixmap pix(8, 8);
    pix.fill(Qt::white); // bottom-left pixel: the transparent colour
    {
        QPainter p(&pix);
        p.fillRect(2, 2, 4, 4, QColor(0, 0, 255));
    }
    w.setImage(pix);
    const QRect r = w.ButtonRect();
    const QImage img = shot();
    EXPECT_FALSE(colourBox(img, r, QColor(0, 0, 255)).isEmpty());
    EXPECT_TRUE(colourBox(img, r.adjusted(2, 2, -2, -2), QColor(255, 255, 255)).isEmpty());
}

TEST_F(WidgetFixture, PopupMenuInsteadOfOnClick)
{
    TWidget w(form);
    QMenu menu;
    menu.addAction(QStringLiteral("A"));
    int clicks = 0;
    w.OnClick = [&](TWidget *) { ++clicks; };
    w.setPopupMenu(&menu);
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, w.ButtonRect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(menu.isVisible());
    const QRect r = w.ButtonRect();
    EXPECT_EQ(menu.pos(), sub->mapToGlobal(QPoint(r.left(), r.top() + r.height())));
    menu.hide();
}

TEST_F(WidgetFixture, MovingTheFormToAnotherSubWindowKeepsTheButtonWorking)
{
    TWidget w(form);
    int clicks = 0;
    w.OnClick = [&](TWidget *) { ++clicks; };
    const QPoint oldAt = w.ButtonRect().center();

    QMdiSubWindow *old = sub;
    old->setWidget(nullptr);
    EXPECT_TRUE(w.ButtonRect().isEmpty());
    QMdiSubWindow *again = area.addSubWindow(form);
    again->resize(300, 120);
    again->show();
    EXPECT_EQ(w.captionWindow(), again);
    ASSERT_FALSE(w.ButtonRect().isEmpty());

    QTest::mouseClick(old, Qt::LeftButton, Qt::NoModifier, oldAt);
    QTest::mouseClick(again, Qt::LeftButton, Qt::NoModifier, w.ButtonRect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(recorder.presses, 1); // the press on the old window was its own
    delete old;
}

TEST_F(WidgetFixture, HintWaitsShowsAndStops)
{
    TWidget w(form);
    w.setHint(QStringLiteral("自動調整高度"));
    const QPoint on = w.ButtonRect().center();
    const QPoint off = on - QPoint(100, 0);

    mouse(sub, QEvent::MouseMove, on, Qt::NoButton);
    EXPECT_TRUE(w.hint()->idle()); // ShowHint is off
    w.setShowHint(true);
    mouse(sub, QEvent::MouseMove, on, Qt::NoButton);
    EXPECT_EQ(w.hint()->state(), TWidgetHint::State::Waiting);
    EXPECT_EQ(w.hint()->timer()->interval(), TWidgetHint::kHintPause);

    w.hint()->timerTick();
    ASSERT_EQ(w.hint()->state(), TWidgetHint::State::Shown);
    ASSERT_NE(w.hint()->window(), nullptr);
    EXPECT_TRUE(w.hint()->window()->isVisible());
    EXPECT_EQ(w.hint()->window()->text(), QStringLiteral("自動調整高度"));
    EXPECT_EQ(w.hint()->window()->pos().x(), sub->mapToGlobal(on).x());
    EXPECT_GT(w.hint()->window()->pos().y(), sub->mapToGlobal(on).y());
    EXPECT_EQ(w.hint()->timer()->interval(), TWidgetHint::kHintHidePause);

    // Hidden after the hide pause, and not shown again while the mouse stays.
    w.hint()->timerTick();
    EXPECT_FALSE(w.hint()->window()->isVisible());
    mouse(sub, QEvent::MouseMove, on, Qt::NoButton);
    EXPECT_EQ(w.hint()->state(), TWidgetHint::State::Expired);

    mouse(sub, QEvent::MouseMove, off, Qt::NoButton);
    EXPECT_TRUE(w.hint()->idle());
    mouse(sub, QEvent::MouseMove, on, Qt::NoButton);
    w.hint()->timerTick();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(sub, &leave);
    EXPECT_TRUE(w.hint()->idle());
    EXPECT_FALSE(w.hint()->window()->isVisible());
    EXPECT_FALSE(w.hint()->timer()->isActive());
}

TEST(WidgetOnForm, AttachesWhenTheFormEntersTheMdiArea)
{
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    korz::Form::setMdiArea(&area);
    {
        auto *form = new korz::Form(korz::Form::Style::MDIChild);
        form->setCaption(QStringLiteral("FRA"));
        TWidget *w = new TWidget(form);
        EXPECT_TRUE(w->ButtonRect().isEmpty());
        form->Show();
        ASSERT_NE(w->captionWindow(), nullptr);
        EXPECT_FALSE(w->ButtonRect().isEmpty());
        int clicks = 0;
        w->OnClick = [&](TWidget *) { ++clicks; };
        QTest::mouseClick(w->captionWindow(), Qt::LeftButton, Qt::NoModifier,
                          w->ButtonRect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 1);
        delete form;
    }
    korz::Form::setMdiArea(nullptr);
    QCoreApplication::processEvents();
}
