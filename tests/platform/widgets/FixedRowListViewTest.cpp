#include "platform/widgets/FixedRowListView.h"

#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

QStringList rows(int n, const QString &text = QStringLiteral("row"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << text + QString::number(i);
    return list;
}

} // namespace

// The scroll ranges follow the rows as they come, go and are replaced: the
// last row ends at the bottom of the range, a row wider than the view can be
// scrolled to its end, and nothing lies past the last row.
TEST(FixedRowListView, ScrollRangesFollowTheRowsAndTheKeysMoveThroughThem)
{
    QStringListModel model(rows(1000));
    FixedRowListView view(18);
    view.setModel(&model);
    view.resize(200, 150);
    view.show();
    QCoreApplication::processEvents();
    const int height = view.viewport()->height();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1000 * 18 - height);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    const QModelIndex last = model.index(999, 0);
    EXPECT_EQ(view.currentIndex(), last);
    EXPECT_EQ(view.visualRect(last).bottom(), height - 1);
    EXPECT_EQ(view.indexAt(QPoint(5, height - 1)), last);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.currentIndex().row(), 999 - height / 18);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    model.insertRows(1000, 1);
    model.setData(model.index(1000, 0), QString(300, QLatin1Char('W')));
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1001 * 18 - view.viewport()->height());
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    model.removeRows(2, 999);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view.indexAt(QPoint(5, 2 * 18 + 1)).isValid());

    model.setStringList(rows(3)); // a reset measures its rows afresh
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.indexAt(QPoint(5, 2 * 18 + 1)), model.index(2, 0));
}
