/*
 * Overrides hooks of the coloured grid. A left click on another data cell ends the open edit and,
 * like a loss of focus, sets leavePending_. LeaveRuns reads that flag once, so the leave step can
 * run after the editor is hidden. The button faces and the comma-separated export share no state.
 */
#include "components/rosegrid/TRCGrid.h"

#include "components/rosegrid/TRxInplaceEdit.h"
#include "components/sortgrid/SortGridCsv.h"

#include <QPixmap>

namespace korz
{

TRCGrid::TRCGrid(QWidget *parent) : TRoseColoredGrid(parent)
{
    numericMinus_ = true;
    cancelOnEditorFocusLoss_ = true;
}

void TRCGrid::BeforeGridMouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    TRxInplaceEdit *ed = RxEditor();
    // The old cell's edit is validated before the current cell moves.
    if (Button != mbLeft || c < FixedCols() || r < FixedRows() || !mouseAfterEdit_ || !ed ||
        !ed->Placed())
        return;
    leavePending_ = true;
    EndEdit();
}

void TRCGrid::EditEndingOnExit()
{
    leavePending_ = true;
}

bool TRCGrid::LeaveRuns()
{
    TRxInplaceEdit *ed = RxEditor();
    // The pending flag counts only while MouseAfterEdit is on, and it is cleared here, so one
    // click or loss of focus lets one leave step through.
    if (!(ed && ed->Placed()) && !(leavePending_ && mouseAfterEdit_))
        return false;
    leavePending_ = false;
    return true;
}

const QPixmap &TRCGrid::ButtonPicture(bool Pressed) const
{
    // The board's faces: a bluish raised and pressed button.
    static const QPixmap up =
        ButtonFace(QColor(236, 242, 252), QColor(186, 202, 228), Qt::white, QColor(70, 84, 110));
    // Both faces are built on first use and shared by every TRCGrid.
    static const QPixmap down =
        ButtonFace(QColor(150, 170, 200), QColor(206, 218, 236), QColor(70, 84, 110), Qt::white);
    return Pressed ? down : up;
}

bool TRCGrid::SaveToCSV(const QString &FileName)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ColCount(); ++c) {
            // The first CR and the first LF go (a cell ending in one line break).
            std::string text = Cells(c, r);
            // Example: "a\r\nb\r\n" becomes "ab\r\n", since later breaks stay.
            if (auto at = text.find('\r'); at != std::string::npos)
                text.erase(at, 1);
            if (auto at = text.find('\n'); at != std::string::npos)
                text.erase(at, 1);
            row.push_back(std::move(text));
        }
        rows.push_back(std::move(row));
    }
    return SaveCsvFile(FileName, SortGridCsvText(rows));
}

} // namespace korz
