#pragma once
// A one-column list whose rows all have one height and start at the left
// edge: a row's place is its number times the height, so a list of half a
// million rows takes a new row at the cost of a list of ten, where QListView
// lays every row out again. Rows are drawn by the item delegate, only those
// in view; the content is as wide as the widest row it was given.
#include <QAbstractItemView>

namespace korz
{

class FixedRowListView : public QAbstractItemView
{
    Q_OBJECT
  public:
    explicit FixedRowListView(int rowHeight, QWidget *parent = nullptr);

    int rowHeight() const { return rowHeight_; }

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
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    int rows() const;
    QModelIndex indexOfRow(int row) const;
    // The row at a height of the viewport, not limited to the rows there are.
    int rowAtY(int y) const;
    int rowWidth() const;
    void widenFor(int first, int last);
    void updateScrollRanges();

    const int rowHeight_;
    int contentWidth_ = 0;
};

} // namespace korz
