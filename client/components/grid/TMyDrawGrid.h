#pragma once
// The base grid with the draw grid's events: each raised only when assigned.
#include "components/grid/TMyCustomGrid.h"

namespace korz
{

class TMyDrawGrid : public TMyCustomGrid
{
    Q_OBJECT

  public:
    explicit TMyDrawGrid(QWidget *parent = nullptr);

    std::function<void(TMyCustomGrid *, int ACol, int ARow, const TRect &, TGridDrawState)>
        OnDrawCell;
    // CanSelect comes in True; False keeps the current cell where it is.
    std::function<void(TMyCustomGrid *, int ACol, int ARow, bool &CanSelect)> OnSelectCell;
    std::function<void(TMyCustomGrid *)> OnTopLeftChanged;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, QString &Value)> OnGetEditText;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, const QString &Value)> OnSetEditText;
    std::function<void(TMyCustomGrid *, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(TMyCustomGrid *, int FromIndex, int ToIndex)> OnRowMoved;

  protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
};

} // namespace korz
