#include "platform/widgets/FixedRowListView.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <utility>

namespace korz
{

FixedRowListView::FixedRowListView(int rowHeight, QWidget *parent)
    : QAbstractItemView(parent), rowHeight_(std::max(1, rowHeight))
{
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    passEnd_.setSingleShot(true);
    passEnd_.setInterval(0);
    connect(&passEnd_, &QTimer::timeout, this, [this] { endPass(); });
    // Qt's scroll area lays its bars out again in an event of its own
    // whenever a range moves, raising both (a repaint of all they cover);
    // the rows' range moves every pass, so that is done here only when a
    // bar comes or goes (updateScrollRanges).
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        disconnect(bar, SIGNAL(rangeChanged(int, int)), this, nullptr);
}

void FixedRowListView::endPass()
{
    // The rows from the first inserted in view down move or are new.
    if (insertedFrom_ >= 0) {
        const int top = insertedFrom_ * rowHeight_ - verticalOffset();
        insertedFrom_ = -1;
        if (top < viewport()->height())
            viewport()->update(0, std::max(0, top), viewport()->width(), viewport()->height());
    }
    if (followPending_ && isVisible())
        showLastRow();
    // After the scroll, which may have brought a wider row into view.
    if (rangesPending_)
        updateScrollRanges();
}

void FixedRowListView::atPassEnd()
{
    if (isVisible() && !passEnd_.isActive())
        passEnd_.start();
}

void FixedRowListView::followLastRow()
{
    followPending_ = true;
    atPassEnd();
}

void FixedRowListView::showLastRow()
{
    followPending_ = false;
    const QModelIndex last = indexOfRow(rows() - 1);
    if (!last.isValid())
        return;
    setCurrentIndex(last);
    scrollTo(last);
}

void FixedRowListView::showEvent(QShowEvent *event)
{
    QAbstractItemView::showEvent(event);
    measureRowsInView();
    // Rows that came while the list could not be seen are counted and
    // followed now, in the list's new size, once its layout is done.
    if (followPending_ || rangesPending_)
        atPassEnd();
}

void FixedRowListView::changeEvent(QEvent *event)
{
    // The rows are as wide as their text in the new font.
    if (event->type() == QEvent::FontChange) {
        forgetWidths();
        measureRowsInView();
        updateScrollRanges();
    }
    QAbstractItemView::changeEvent(event);
}

void FixedRowListView::setModel(QAbstractItemModel *model)
{
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    forgetWidths();
    if (!model)
        return;
    // Rows going shorten and narrow the content: the scroll ranges follow.
    const auto removed = [this] {
        forgetWidths();
        measureRowsInView();
        updateScrollRanges();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, removed);
    connect(model, &QAbstractItemModel::rowsMoved, this, removed);
}

void FixedRowListView::reset()
{
    QAbstractItemView::reset();
    forgetWidths();
    measureRowsInView();
    updateScrollRanges();
}

int FixedRowListView::rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex FixedRowListView::indexOfRow(int row) const
{
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

int FixedRowListView::rowsInView() const
{
    return std::max(1, viewport()->height() / rowHeight_);
}

int FixedRowListView::rowAtY(int y) const
{
    const int contentY = y + verticalOffset();
    return contentY < 0 ? -1 : contentY / rowHeight_;
}

int FixedRowListView::rowWidth() const
{
    return std::max(contentWidth_, viewport()->width());
}

namespace
{
// A text's width in columns, by which the widest of a few rows is told
// without laying them out: a character of the wide scripts (the Chinese
// ones, the full-width forms) takes two.
qsizetype columnsOf(const QString &text)
{
    qsizetype columns = 0;
    for (const QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}
} // namespace

void FixedRowListView::forgetWidths()
{
    contentWidth_ = 0;
    measured_.assign(size_t(std::max(0, rows())), false);
}

void FixedRowListView::measureRowsInView()
{
    if (!isVisible() || !model())
        return;
    const int count = rows();
    if (measured_.size() != size_t(count))
        measured_.resize(size_t(count), false);
    const int first = std::max(0, rowAtY(0));
    const int last = std::min(count - 1, rowAtY(viewport()->height() - 1));
    qsizetype widestColumns = -1;
    QString widest;
    for (int row = first; row <= last; ++row) {
        if (measured_[size_t(row)])
            continue;
        measured_[size_t(row)] = true;
        QString text = indexOfRow(row).data().toString();
        const qsizetype columns = columnsOf(text);
        if (columns > widestColumns) {
            widestColumns = columns;
            widest = std::move(text);
        }
    }
    if (widestColumns < 0)
        return;
    const int width = fontMetrics().horizontalAdvance(widest);
    if (width > contentWidth_) {
        contentWidth_ = width;
        rangesPending_ = true;
        atPassEnd();
    }
}

QRect FixedRowListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    return {-horizontalOffset(), index.row() * rowHeight_ - verticalOffset(), rowWidth(),
            rowHeight_};
}

void FixedRowListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    // The bar must count the rows there are, or the value is cut short.
    if (rangesPending_)
        updateScrollRanges();
    // In rows: the scroll bar counts them. The horizontal place is the
    // user's: a long line he scrolled along stays where he put it.
    const int row = index.row();
    const int shown = rowsInView();
    int top = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    }
    verticalScrollBar()->setValue(top);
}

QModelIndex FixedRowListView::indexAt(const QPoint &point) const
{
    const int row = rowAtY(point.y());
    if (row < 0 || row >= rows() || point.x() < 0 || point.x() + horizontalOffset() >= rowWidth())
        return {};
    return indexOfRow(row);
}

QModelIndex FixedRowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int page = rowsInView();
    int to = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MovePageUp:
        to = row - page;
        break;
    case MovePageDown:
        to = row + page;
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return indexOfRow(std::clamp(to, 0, count - 1));
}

int FixedRowListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int FixedRowListView::verticalOffset() const
{
    return verticalScrollBar()->value() * rowHeight_;
}

bool FixedRowListView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void FixedRowListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect r = rect.normalized();
    const int count = rows();
    const int first = std::max(0, rowAtY(r.top()));
    const int last = std::min(count - 1, rowAtY(r.bottom()));
    QItemSelection selection;
    if (first <= last)
        selection.select(indexOfRow(first), indexOfRow(last));
    selectionModel()->select(selection, command);
}

QRegion FixedRowListView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Only what is in view: a selection may span more rows than a rectangle
    // can hold in pixels.
    const int firstShown = std::max(0, rowAtY(0));
    const int lastShown = rowAtY(viewport()->height());
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex())
            continue;
        const int first = std::max(range.top(), firstShown);
        const int last = std::min(range.bottom(), lastShown);
        if (first <= last)
            region += QRect(0, first * rowHeight_ - verticalOffset(), viewport()->width(),
                            (last - first + 1) * rowHeight_);
    }
    return region;
}

void FixedRowListView::updateScrollRanges()
{
    rangesPending_ = false;
    const QSize area = viewport()->size();
    const int shown = rowsInView();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const bool scrolled = v->maximum() > 0, along = h->maximum() > 0;
    v->setSingleStep(1);
    v->setPageStep(shown);
    v->setRange(0, std::max(0, rows() - shown));
    h->setSingleStep(rowHeight_);
    h->setPageStep(area.width());
    h->setRange(0, std::max(0, contentWidth_ - area.width()));
    if (scrolled != (v->maximum() > 0) || along != (h->maximum() > 0))
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void FixedRowListView::updateGeometries()
{
    measureRowsInView();
    updateScrollRanges();
    QAbstractItemView::updateGeometries();
}

void FixedRowListView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight_);
    if (dy != 0)
        measureRowsInView();
}

// Qt's view asks the display server where the pointer is whenever a scroll
// bar moves, to follow the row under it: on X a round trip the thread waits
// for, once for every line of a list that follows its rows. These rows show
// nothing for the pointer.
void FixedRowListView::verticalScrollbarValueChanged(int) {}

void FixedRowListView::horizontalScrollbarValueChanged(int) {}

void FixedRowListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    if (parent == rootIndex()) {
        if (size_t(start) <= measured_.size())
            measured_.insert(measured_.begin() + start, size_t(end - start + 1), false);
        // The bars count the rows once a pass, not once a row: a new range
        // is a repaint of the bar, and a pass takes hundreds of rows.
        rangesPending_ = true;
        // Those in view are drawn at the pass's end too, in the one repaint
        // of the rows the list follows.
        if (start * rowHeight_ - verticalOffset() < viewport()->height()) {
            measureRowsInView();
            insertedFrom_ = insertedFrom_ < 0 ? start : std::min(insertedFrom_, start);
        }
        atPassEnd();
    }
    // Not the item view's own: it starts a timer a row while the list is
    // hidden, to fetch more rows of a model that has them all here, and
    // places editors the list never opens.
}

void FixedRowListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QList<int> &roles)
{
    if (topLeft.isValid() && topLeft.parent() == rootIndex()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            if (size_t(row) < measured_.size())
                measured_[size_t(row)] = false;
        measureRowsInView();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void FixedRowListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State plain = option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QRect area = event->rect();
    const QBrush base = viewport()->palette().brush(viewport()->backgroundRole());
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows() - 1, rowAtY(area.bottom()));
    // The viewport draws no background of its own: a fill of the whole view
    // a pass is split among Qt's painting threads, which the pass then waits
    // for. Each row is filled here, and what lies below the last.
    const int below = (last + 1) * rowHeight_ - verticalOffset();
    if (below <= area.bottom())
        painter.fillRect(QRect(area.left(), std::max(below, area.top()), area.width(),
                               area.bottom() + 1 - std::max(below, area.top())),
                         base);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = indexOfRow(row);
        option.rect = visualRect(index);
        painter.fillRect(option.rect & area, base);
        option.state = plain;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

} // namespace korz
