#pragma once
// The base string grid: a draw grid whose cells hold Big5 texts and objects in
// a GridCellStore (see there why Big5), at any index, also past the counts.
#include "components/grid/GridCellStore.h"
#include "components/grid/TMyDrawGrid.h"

#include <string>

namespace korz
{

class TMyStringGrid : public TMyDrawGrid
{
    Q_OBJECT

  public:
    explicit TMyStringGrid(QWidget *parent = nullptr);

    // Big5 bytes of a cell; a write repaints the cell and reloads an editor
    // standing on it.
    const std::string &Cells(int ACol, int ARow) const { return store_.Text(ACol, ARow); }
    virtual void SetCells(int ACol, int ARow, const std::string &Value);
    // The same text as shown (converted at this boundary only).
    QString CellText(int ACol, int ARow) const;
    void SetCellText(int ACol, int ARow, const QString &Value);
    // The window's object of a cell; never freed by the grid.
    void *Objects(int ACol, int ARow) const { return store_.Object(ACol, ARow); }
    void SetObjects(int ACol, int ARow, void *Value) { store_.SetObject(ACol, ARow, Value); }
    GridCellStore &Store() { return store_; }
    // Shows a table without copying it (see GridCellStore::ShowRows); nullptr
    // lets it go.
    void ShowRows(const GridCellStore::Rows *rows);
    // Between these, written cells are not repainted one by one: the grid
    // repaints once at the end when a cell changed (a window filling many
    // rows at once).
    void BeginCellUpdate() { ++cellUpdate_; }
    void EndCellUpdate();
    const GridCellStore &Store() const { return store_; }

    // A deleted line's texts go with it: they do not come back when the grid
    // grows again.
    void DeleteColumn(int col) override;
    void DeleteRow(int row) override;

  protected:
    // Default drawing: the text at 2, 2 inside the cell, then OnDrawCell.
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;

  private:
    GridCellStore store_;
    // The bytes the editor was loaded from: an edit that ends on the same
    // text gives back these bytes, not their round trip through Unicode.
    int originCol_ = -1;
    int originRow_ = -1;
    std::string originBytes_;
    bool settingEditText_ = false;
    int cellUpdate_ = 0;
    bool cellChangedMeanwhile_ = false;
};

} // namespace korz
