#pragma once
// The column grid with its cells: a text (Big5 bytes) and an object per cell
// at any index, also past the counts, so that a grid never shown serves as a
// plain table. Cells move with their rows and columns; the in-place editor
// follows the column's settings (plain, ellipsis button, pick list).
#include "components/grid/GridCellStore.h"
#include "components/nugrid/TCustomNuGrid.h"

#include <string>
#include <vector>

namespace korz
{

class TNuGridInplaceEdit;

class TNuGrid : public TCustomNuGrid
{
    Q_OBJECT
    friend class TNuGridInplaceEdit;

  public:
    explicit TNuGrid(QWidget *parent = nullptr);
    ~TNuGrid() override;

    // The empty text for a cell never written, whatever the indexes.
    const std::string &Cells(int ACol, int ARow) const { return store_.Text(ACol, ARow); }
    // Stores the text, repaints the cell and reloads an editor standing on it
    // (unless the write comes from that editor).
    void SetCells(int ACol, int ARow, const std::string &Value);
    // The same text as shown (converted at this boundary only).
    QString CellText(int ACol, int ARow) const;
    void SetCellText(int ACol, int ARow, const QString &Value);
    void *Objects(int ACol, int ARow) const { return store_.Object(ACol, ARow); }
    void SetObjects(int ACol, int ARow, void *Value);
    // Empties every cell; the counts stay.
    void ClearCells();
    // The texts of a column (a row) over the grid's rows (columns).
    std::vector<std::string> Cols(int ACol) const;
    std::vector<std::string> Rows(int ARow) const;
    void ClearCol(int ACol);
    void ClearRow(int ARow);

    // Suspends cell repaints; the whole grid repaints at the end when a cell
    // changed meanwhile.
    void BeginCellUpdate() { ++cellUpdate_; }
    void EndCellUpdate();

    void DeleteColumn(int col) override;
    void DeleteRow(int row) override;

    TNuGridInplaceEdit *Editor() const;

    // ---- editor events ----------------------------------------------------------------
    // Value comes in empty.
    std::function<void(TMyCustomGrid *, int ACol, int ARow, QString &Value)> OnGetEditMask;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, const QString &Value)> OnSetEditText;
    std::function<void(TMyCustomGrid *)> OnEditButtonClick;
    // The sender is the in-place editor (Enter in the editor).
    std::function<void(QObject *Sender, int ACol, int ARow)> OnCellReturned;

  protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    TInplaceEdit *CreateEditor() override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    int GetEditLimit() override;

  private:
    void cellChanged(int ACol, int ARow);

    GridCellStore store_;
    int cellUpdate_ = 0;
    bool cellChangedMeanwhile_ = false;
    int editUpdate_ = 0;
    // The bytes the editor was loaded from, so that an unchanged edit gives
    // back the same bytes and not their round trip through Unicode.
    int originCol_ = -1;
    int originRow_ = -1;
    std::string originBytes_;
};

} // namespace korz
