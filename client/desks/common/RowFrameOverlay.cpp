/*
 * Paints a red frame two pixels thick around one row of a grid, from a transparent child of the
 * grid's viewport. The owner's callback names the row at every paint, frameRect turns it into the
 * span of that row's visible cells, and a filter on the viewport keeps the overlay the viewport's
 * size.
 */
#include "desks/common/RowFrameOverlay.h"

#include "components/grid/TMyCustomGrid.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace korz
{

RowFrameOverlay::RowFrameOverlay(TMyCustomGrid *grid, std::function<int()> row)
    : QWidget(grid->viewport()), grid_(grid), row_(std::move(row))
{
    // Clicks pass through to the grid beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(grid->viewport()->rect());
    grid->viewport()->installEventFilter(this);
    raise();
    show();
}

QRect RowFrameOverlay::frameRect() const
{
    // Without a callback row 0 is tried, and it is framed only if the grid has no fixed rows.
    const int row = row_ ? row_() : 0;
    if (row < grid_->FixedRows() || row >= grid_->RowCount())
        return QRect();
    int left = -1, right = -1, top = 0, bottom = 0;
    for (int c = 0; c < grid_->ColCount(); ++c) {
        if (grid_->ColWidths(c) <= 0)
            continue;
        const TRect r = grid_->CellRect(c, row);
        if (r.IsEmpty())
            continue;
        if (left < 0 || r.Left < left)
            left = r.Left;
        right = std::max(right, r.Right);
        top = r.Top;
        bottom = r.Bottom;
    }
    if (left < 0 || right <= left || bottom <= top)
        return QRect();
    // Cells spanning 10 to 90 give corners 10 and 89, since the cells' right and bottom are taken
    // as one past their last pixel.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void RowFrameOverlay::paintEvent(QPaintEvent *)
{
    const QRect outer = frameRect();
    if (outer.isEmpty())
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::red, 1));
    p.setBrush(Qt::NoBrush);
    // QPainter draws a rectangle one pixel wider and higher than its size.
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    p.drawRect(outer.adjusted(1, 1, -2, -2));
}

bool RowFrameOverlay::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == grid_->viewport() && e->type() == QEvent::Resize)
        setGeometry(grid_->viewport()->rect());
    return QWidget::eventFilter(watched, e);
}

} // namespace korz
