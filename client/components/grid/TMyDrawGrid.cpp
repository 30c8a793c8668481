/*
 * Forwards each overridable hook of the base grid to the matching std::function event, so a window
 * can handle drawing, selection, editing and moves without a subclass. When an event is
 * unassigned, the hook gives the result it starts with: the cell can be selected, and the edit
 * text is empty.
 */
#include "components/grid/TMyDrawGrid.h"

namespace korz
{

TMyDrawGrid::TMyDrawGrid(QWidget *parent) : TMyCustomGrid(parent) {}

void TMyDrawGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TMyDrawGrid::SelectCell(int ACol, int ARow)
{
    // Starts true, so a handler only has to clear it to keep the current cell.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

void TMyDrawGrid::TopLeftChanged()
{
    // The base runs first, so a handler sees the new top-left.
    TMyCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

QString TMyDrawGrid::GetEditText(int ACol, int ARow)
{
    // Stays empty when no handler fills it.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TMyDrawGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TMyDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TMyDrawGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

} // namespace korz
