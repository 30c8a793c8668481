#include "platform/widgets/FixedRowListView.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

constexpr int kRowHeight = 18;
constexpr int kRows = 100;

QStringList rows(int n, const QString &text = QStringLiteral("row"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << text + QString::number(i);
    return list;
}

const QString kLongLine = QString(300, QLatin1Char('W')) + QStringLiteral("END");

// Rows inserted with their text at once, as the message log's lines come:
// no change of a row's data follows that would measure it again.
class LinesModel : public QAbstractListModel
{
  public:
    explicit LinesModel(const QStringList &lines) : texts(lines) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(texts.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return index.isValid() && role == Qt::DisplayRole ? QVariant(texts[index.row()])
                                                          : QVariant();
    }
    void insert(int at, const QString &text)
    {
        beginInsertRows({}, at, at);
        texts.insert(at, text);
        endInsertRows();
    }
    QStringList texts;
};

// A list of kRows rows whose viewport shows 8 rows whole and 4 pixels of a
// ninth, as a dealer's window seldom holds a whole number of rows.
template <class Model> struct ListOf {
    Model model{rows(kRows)};
    FixedRowListView view{kRowHeight};

    ListOf()
    {
        view.setModel(&model);
        view.resize(200, 150);
        view.show();
        QCoreApplication::processEvents();
        view.setFocus();
    }
    int viewportHeight() const { return view.viewport()->height(); }
    // The row at the top of the view, and whether it is shown from its top.
    int topRow() const { return view.indexAt(QPoint(1, 0)).row(); }
    bool topRowWhole() const { return view.visualRect(view.indexAt(QPoint(1, 0))).top() == 0; }
    void place(int current, int top)
    {
        view.setCurrentIndex(model.index(current, 0));
        view.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
    }
    // Drags a scroll bar's thumb by the mouse, by a distance that is no
    // whole number of rows.
    static void dragThumb(QScrollBar *bar, int by)
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            opt.state |= QStyle::State_Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const QPoint from =
            bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar)
                .center();
        const QPoint to =
            from + (bar->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, (from + to) / 2);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    }
    void wheel(int angle)
    {
        const QPointF at(20, 20);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    // The long line's end lies this far right of the view's right edge.
    int longLineEndPastView() const { return endPastView(kLongLine); }
    int endPastView(const QString &line) const
    {
        return view.fontMetrics().horizontalAdvance(line) - view.horizontalScrollBar()->value() -
               view.viewport()->width();
    }
    // The rows as the screen shows them, and as they are drawn afresh.
    QImage onScreen()
    {
        const QPoint at = view.viewport()->mapTo(&view, QPoint(0, 0));
        return view.screen()
            ->grabWindow(view.winId(), at.x(), at.y(), view.viewport()->width(),
                         view.viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage drawnAfresh() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
using ListOnScreen = ListOf<QStringListModel>;
using LinesOnScreen = ListOf<LinesModel>;

} // namespace

// The list scrolls by whole rows, as a list box of fixed item height: every
// gesture leaves a row whole at the top, the keys move the current row by
// their step and scroll only as far as it needs, and the ranges follow the
// rows as they come, go and are replaced, and a line wider than the view
// can be scrolled to its end and stays there as rows come.
TEST(FixedRowListView, EveryGestureScrollsByWholeRowsAndTheRangesFollowTheRows)
{
    struct Case {
        const char *gesture;
        std::function<void(ListOnScreen &)> before, act;
        int current, top; // -1: not checked
        std::function<void(ListOnScreen &)> check;
    };
    const auto typed = [](Qt::Key key) {
        return [key](ListOnScreen &l) { QTest::keyClick(&l.view, key); };
    };
    const auto none = [](ListOnScreen &) {};
    const int inView = 150 / kRowHeight; // whole rows: 8
    const Case cases[] = {
        {"thumb drag", none,
         [](ListOnScreen &l) { ListOnScreen::dragThumb(l.view.verticalScrollBar(), 25); }, -1, -1,
         [](ListOnScreen &l) { EXPECT_GT(l.topRow(), 0); }},
        {"wheel, half a notch down", none, [](ListOnScreen &l) { l.wheel(-60); }, -1, 1, none},
        {"wheel, a notch up", [](ListOnScreen &l) { l.place(50, 50); },
         [](ListOnScreen &l) { l.wheel(120); }, -1, 50 - QApplication::wheelScrollLines(), none},
        {"Down from the last row in view", [=](ListOnScreen &l) { l.place(inView - 1, 0); },
         typed(Qt::Key_Down), inView, 1, none},
        {"Down within the view", [](ListOnScreen &l) { l.place(3, 0); }, typed(Qt::Key_Down), 4, 0,
         none},
        {"Up from the first row in view", [](ListOnScreen &l) { l.place(20, 20); },
         typed(Qt::Key_Up), 19, 19, none},
        {"PgDn", [](ListOnScreen &l) { l.place(0, 0); }, typed(Qt::Key_PageDown), inView, 1, none},
        {"PgUp", [](ListOnScreen &l) { l.place(50, 50); }, typed(Qt::Key_PageUp), 50 - inView,
         50 - inView, none},
        {"Home", [](ListOnScreen &l) { l.place(50, 45); }, typed(Qt::Key_Home), 0, 0, none},
        {"End", [](ListOnScreen &l) { l.place(0, 0); }, typed(Qt::Key_End), kRows - 1,
         kRows - inView,
         [](ListOnScreen &l) {
             const QRect last = l.view.visualRect(l.model.index(kRows - 1, 0));
             EXPECT_LT(last.bottom(), l.viewportHeight()); // shown whole
             EXPECT_EQ(l.view.indexAt(QPoint(1, last.bottom() + 2)), QModelIndex());
         }},
        {"clear", [](ListOnScreen &l) { l.model.setData(l.model.index(60, 0), kLongLine); },
         [](ListOnScreen &l) {
             QTest::keyClick(&l.view, Qt::Key_End);
             l.model.setStringList({});
         },
         -1, -1,
         [](ListOnScreen &l) {
             EXPECT_EQ(l.view.verticalScrollBar()->maximum(), 0);
             EXPECT_EQ(l.view.horizontalScrollBar()->maximum(), 0);
             EXPECT_EQ(l.view.verticalScrollBar()->value(), 0);
             EXPECT_FALSE(l.view.indexAt(QPoint(1, 1)).isValid());
             // The bars go with what they scrolled, and come with rows again;
             // the screen shows the empty list.
             QCoreApplication::processEvents();
             QCoreApplication::processEvents();
             EXPECT_EQ(l.onScreen(), l.drawnAfresh());
             EXPECT_FALSE(l.view.verticalScrollBar()->isVisible());
             EXPECT_FALSE(l.view.horizontalScrollBar()->isVisible());
             l.model.insertRows(0, kRows);
             l.model.setData(l.model.index(kRows - 1, 0), kLongLine);
             l.view.followLastRow();
             QCoreApplication::processEvents(); // the pass ends
             QCoreApplication::processEvents(); // the bars are laid out
             EXPECT_TRUE(l.view.verticalScrollBar()->isVisible());
             EXPECT_TRUE(l.view.horizontalScrollBar()->isVisible());
         }},
        {"rows removed and replaced",
         [](ListOnScreen &l) { l.model.setData(l.model.index(60, 0), kLongLine); },
         [](ListOnScreen &l) {
             QTest::keyClick(&l.view, Qt::Key_End);
             l.model.removeRows(2, kRows - 3); // the long line goes too
         },
         -1, 0,
         [](ListOnScreen &l) {
             EXPECT_EQ(l.view.verticalScrollBar()->maximum(), 0);
             EXPECT_EQ(l.view.horizontalScrollBar()->maximum(), 0);
             EXPECT_FALSE(l.view.indexAt(QPoint(5, 3 * kRowHeight + 1)).isValid());
             l.model.setStringList(rows(kRows + 1));
             EXPECT_EQ(l.view.verticalScrollBar()->maximum(), kRows + 1 - 8);
         }},
        {"a long line scrolled to its end, then more rows",
         [](ListOnScreen &l) {
             l.model.insertRows(kRows, 1);
             l.model.setData(l.model.index(kRows, 0), kLongLine);
             l.view.followLastRow();
             QCoreApplication::processEvents();
         },
         [](ListOnScreen &l) {
             ListOnScreen::dragThumb(l.view.horizontalScrollBar(), l.view.viewport()->width());
             EXPECT_EQ(l.longLineEndPastView(), 0); // its end at the view's right edge
             l.model.insertRows(kRows + 1, 1);
             l.view.followLastRow();
             QCoreApplication::processEvents();
         },
         kRows + 1, -1,
         [](ListOnScreen &l) {
             EXPECT_EQ(l.longLineEndPastView(), 0);
             // The horizontal bar took a row's room: the newest row is still
             // the last one shown whole.
             EXPECT_EQ(l.topRow(), kRows + 2 - l.viewportHeight() / kRowHeight);
         }},
        {"a long line in a wider font",
         [](ListOnScreen &l) { l.model.setData(l.model.index(kRows - 1, 0), kLongLine); },
         [](ListOnScreen &l) {
             QTest::keyClick(&l.view, Qt::Key_End); // in view: its width counts
             QFont wider = l.view.font();
             wider.setPixelSize(20);
             l.view.setFont(wider);
             ListOnScreen::dragThumb(l.view.horizontalScrollBar(), l.view.viewport()->width());
         },
         -1, -1, [](ListOnScreen &l) { EXPECT_EQ(l.longLineEndPastView(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gesture);
        ListOnScreen l;
        ASSERT_EQ(l.viewportHeight() / kRowHeight, inView);
        ASSERT_NE(l.viewportHeight() % kRowHeight, 0);
        c.before(l);
        c.act(l);
        if (c.current >= 0)
            EXPECT_EQ(l.view.currentIndex().row(), c.current);
        if (c.top >= 0)
            EXPECT_EQ(l.topRow(), c.top);
        EXPECT_TRUE(l.topRowWhole() || l.model.rowCount() == 0);
        c.check(l);
    }
}

namespace
{

// A list model that counts the times its rows' text is asked for.
class CountingModel : public QStringListModel
{
  public:
    mutable int asked = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++asked;
        return QStringListModel::data(index, role);
    }
};

} // namespace

// A list following rows as they come asks for the text only of the rows it
// shows: none while hidden, and of the rows that come between two passes
// only those the view shows once it has followed them; the widest of those
// sets the width. Each row laid out as it came cost the message log 41 % of
// the main thread at 20,000 records a second, also while it was minimised.
// A long line that passed below the view unseen widens it once scrolled to.
TEST(FixedRowListView, OnlyTheRowsInViewAreAskedForTheirText)
{
    CountingModel model;
    FixedRowListView view{kRowHeight};
    view.setModel(&model);
    view.resize(200, 150);
    const auto add = [&](int n, int longAt = -1) {
        for (int i = 0; i < n; ++i) {
            const int row = model.rowCount();
            model.insertRows(row, 1);
            model.setData(model.index(row, 0),
                          i == longAt ? kLongLine : QStringLiteral("row") + QString::number(row));
            view.followLastRow();
        }
    };
    const auto endPastView = [&] {
        return view.fontMetrics().horizontalAdvance(kLongLine) -
               view.horizontalScrollBar()->value() - view.viewport()->width();
    };
    const int many = 1000;

    add(many, many / 2); // hidden: the long line too
    QCoreApplication::processEvents();
    EXPECT_EQ(model.asked, 0);

    view.show();
    QCoreApplication::processEvents();
    EXPECT_LT(model.asked, many / 10);
    EXPECT_EQ(view.currentIndex().row(), many - 1);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0); // the long line not seen

    model.asked = 0;
    add(many, many / 2); // one pass: its long line passes below the view unseen
    QCoreApplication::processEvents();
    EXPECT_LT(model.asked, many / 10);
    EXPECT_EQ(view.currentIndex().row(), 2 * many - 1);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    // The newest row long: in view as it is followed.
    add(1, 0);
    QCoreApplication::processEvents();
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);
    ListOnScreen::dragThumb(view.horizontalScrollBar(), view.viewport()->width());
    EXPECT_EQ(endPastView(), 0);

    // One that passed unseen, scrolled to once the font grew: the width is
    // that of the rows in view in the new font.
    QFont wider = view.font();
    wider.setPixelSize(20);
    view.setFont(wider);
    view.scrollTo(model.index(many + many / 2, 0), QAbstractItemView::PositionAtTop);
    ListOnScreen::dragThumb(view.horizontalScrollBar(), view.viewport()->width());
    EXPECT_EQ(endPastView(), 0);
}

// The content is as wide as the widest line that has been in view, however
// it came there: beside a line of more characters (a full-width character
// takes two columns), while the list was hidden, below the view and then
// scrolled to, inserted among the rows in view, above them (moving one into
// view), or cut by the view's bottom edge; and the screen shows the rows as
// they now lie, drawn in the pass's one repaint.
TEST(FixedRowListView, ALineIsMeasuredOnceInViewAndShownWhereItLies)
{
    const QString fullWidth(40, QChar(0x4E2D));    // 中
    const QString narrower(60, QLatin1Char('x')); // more characters, fewer pixels
    struct Case {
        const char *how;
        QString wide;
        std::function<void(LinesOnScreen &, const QString &)> bring;
    };
    const Case cases[] = {
        {"full width beside a line of more characters", fullWidth,
         [&](LinesOnScreen &l, const QString &wide) {
             l.model.insert(kRows, narrower);
             l.model.insert(kRows + 1, wide);
             l.model.insert(kRows + 2, narrower);
             l.view.followLastRow();
         }},
        {"came while the list was hidden", kLongLine,
         [](LinesOnScreen &l, const QString &wide) {
             l.view.hide();
             l.model.insert(kRows, wide);
             l.view.followLastRow();
             QCoreApplication::processEvents();
             l.view.show();
         }},
        {"passed below the view, then scrolled to", kLongLine,
         [](LinesOnScreen &l, const QString &wide) {
             l.model.insert(50, wide);
             QCoreApplication::processEvents();
             l.view.scrollTo(l.model.index(50, 0), QAbstractItemView::PositionAtTop);
         }},
        {"inserted among the rows in view", kLongLine,
         [](LinesOnScreen &l, const QString &wide) {
             l.place(kRows - 1, kRows - 8);
             QCoreApplication::processEvents();
             l.model.insert(kRows - 5, wide);
         }},
        {"inserted above the view, moving one into it", kLongLine,
         [](LinesOnScreen &l, const QString &wide) {
             l.model.texts[49] = wide; // never in view yet
             l.place(55, 50);
             QCoreApplication::processEvents();
             l.model.insert(0, QStringLiteral("new"));
         }},
        {"cut by the view's bottom edge", kLongLine,
         [](LinesOnScreen &l, const QString &wide) { l.model.insert(8, wide); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        LinesOnScreen l;
        ASSERT_GT(l.view.fontMetrics().horizontalAdvance(fullWidth),
                  l.view.fontMetrics().horizontalAdvance(narrower));
        c.bring(l, c.wide);
        QCoreApplication::processEvents(); // the pass ends
        QCoreApplication::processEvents(); // its repaint
        const QImage shown = l.onScreen();
        ASSERT_EQ(shown.size(), l.view.viewport()->size());
        EXPECT_EQ(shown, l.drawnAfresh());
        ListOnScreen::dragThumb(l.view.horizontalScrollBar(), l.view.viewport()->width());
        EXPECT_EQ(l.endPastView(c.wide), 0);
    }
}
