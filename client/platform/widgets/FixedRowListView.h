#pragma once
// A one-column list whose rows all have one height and start at the left
// edge: a row's place is its number times the height, so a list of half a
// million rows takes a new row at the cost of a list of ten, where QListView
// lays every row out again. Rows are drawn by the item delegate, only those
// in view, from the row's left edge; the content is as wide as the widest
// row's text in the list's font among the rows that were in view.
//
// A row's width is weighed only when the row can be seen: rows that come
// while the list is hidden or minimised, or pass below the view unseen, cost
// nothing, and of the rows that come into view at once (a pass's new rows
// as the list follows them) only the one of the most columns is laid out in
// the font.
//
// It scrolls by whole rows, as a list box of fixed item height does: the
// vertical scroll bar counts rows, so no gesture leaves part of a row at the
// top. Rows that come cost nothing but their place until the pass of the
// event loop ends: then the scroll bars count them and those in view are
// drawn, once a pass. A list that follows rows as they come (followLastRow)
// costs the main thread one selection and one scroll per pass at most, none
// while it cannot be seen, and never a question to the display server.
#include <QAbstractItemView>
#include <QTimer>
#include <vector>

namespace korz
{

class FixedRowListView : public QAbstractItemView
{
    Q_OBJECT
  public:
    explicit FixedRowListView(int rowHeight, QWidget *parent = nullptr);

    int rowHeight() const { return rowHeight_; }

    // The last row becomes the current one and is scrolled into view once
    // the events at hand are handled, while the list can be seen; a list
    // that cannot be seen does it as it comes into view.
    void followLastRow();

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void verticalScrollbarValueChanged(int value) override;
    void horizontalScrollbarValueChanged(int value) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    int rows() const;
    QModelIndex indexOfRow(int row) const;
    // The rows the viewport shows whole, at least one.
    int rowsInView() const;
    // The row at a height of the viewport, not limited to the rows there are.
    int rowAtY(int y) const;
    int rowWidth() const;
    // The content's width and the rows weighed forgotten (a new font,
    // rows gone).
    void forgetWidths();
    // The rows in view not weighed yet widen the content to the widest of
    // them, while the list can be seen.
    void measureRowsInView();
    void updateScrollRanges();
    void showLastRow();
    // What waits for the end of the pass is done then, while the list can
    // be seen; a list that cannot be seen does it as it comes into view.
    void atPassEnd();
    void endPass();

    const int rowHeight_;
    int contentWidth_ = 0;
    // Per row: weighed since it came, changed or the font changed.
    std::vector<bool> measured_;
    // The last row waits to be followed, and the scroll ranges to count the
    // rows that came: at the end of this pass, or when the list comes into
    // view.
    bool followPending_ = false;
    bool rangesPending_ = false;
    // The first row inserted in view this pass, to be drawn; -1 when none.
    int insertedFrom_ = -1;
    QTimer passEnd_;
};

} // namespace korz
