/*
 * Specializes the rose-coloured grid: a left click on a data cell or the editor's exit marks a
 * pending leave that LeaveRuns consumes, the header buttons get shared bevelled pixmaps, and the
 * cell texts can be written out as CSV. A raised leavePending_ flag is cleared by the first
 * LeaveRuns call that answers true.
 */
#include "TRCGrid.h"

#include "SortGridCsv.h"
#include "TRxInplaceEdit.h"

#include <QPainter>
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
        !ed->isVisible())
        return;
    // Reached only for a left click on a non-fixed cell while the editor is shown and
    // mouseAfterEdit_ is on.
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
    // True while the editor is shown, or when a leave is pending and mouseAfterEdit_ is on; with
    // the editor hidden and mouseAfterEdit_ off, a pending flag stays set and the answer is false.
    if (!(ed && ed->isVisible()) && !(leavePending_ && mouseAfterEdit_))
        return false;
    leavePending_ = false;
    return true;
}

// The board's header button faces (a raised and a pressed face).
static QPixmap rcButtonPicture(bool pressed)
{
    // The raised face shades from light to darker downwards with white top and left edges and dark
    // bottom and right ones; the pressed face reverses both, so it looks sunk.
    QPixmap pm(119, 38);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 38);
    g.setColorAt(0, pressed ? QColor(150, 170, 200) : QColor(236, 242, 252));
    g.setColorAt(0.5, pressed ? QColor(176, 194, 220) : QColor(214, 226, 244));
    g.setColorAt(1, pressed ? QColor(206, 218, 236) : QColor(186, 202, 228));
    p.fillRect(pm.rect(), g);
    p.setPen(pressed ? QColor(70, 84, 110) : QColor(255, 255, 255));
    p.drawLine(0, 0, 118, 0);
    p.drawLine(0, 0, 0, 37);
    p.setPen(pressed ? QColor(255, 255, 255) : QColor(70, 84, 110));
    p.drawLine(0, 37, 118, 37);
    p.drawLine(118, 0, 118, 37);
    return pm;
}

const QPixmap &TRCGrid::ButtonPicture(bool Pressed) const
{
    // Built once, on the first call, and shared by every grid.
    static const QPixmap up = rcButtonPicture(false);
    static const QPixmap down = rcButtonPicture(true);
    return Pressed ? down : up;
}

void TRCGrid::SaveToCSV(const QString &FileName)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ColCount(); ++c) {
            // The first CR and the first LF go (a cell ending in one line break).
            std::string text = Cells(c, r);
            // For "a\r\nb\r\n" the cell becomes "ab\r\n"; the break left over is quoted by
            // SortGridCsvText.
            if (auto at = text.find('\r'); at != std::string::npos)
                text.erase(at, 1);
            if (auto at = text.find('\n'); at != std::string::npos)
                text.erase(at, 1);
            row.push_back(std::move(text));
        }
        rows.push_back(std::move(row));
    }
    SaveCsvFile(FileName, SortGridCsvText(rows));
}

} // namespace korz
